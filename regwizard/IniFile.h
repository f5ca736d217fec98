#pragma once
// CIniFile: the wizard's settings files in the old private-profile format. Sections and keys match
// without regard to case, keys and values are trimmed, a value in matching quotes loses them, values
// are cut at 259 characters, lines the wizard does not understand are kept as they are, and every
// write replaces the file atomically so a crash never leaves half a file behind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelreg {

class CIniFile {
public:
    static constexpr size_t kMaxValueLength = 259;
    // A settings file beyond this size is not read (defaults) and not rewritten.
    static constexpr size_t kMaxFileBytes = 1u << 20;

    CIniFile() = default;
    explicit CIniFile(std::string path) : path_(std::move(path)) {}

    void SetPath(std::string path) { path_ = std::move(path); }
    const std::string& GetPath() const { return path_; }

    // A private file holds personal details: it is written with mode 0600, and its folder is created
    // with mode 0700 when missing.
    void SetPrivate(bool isPrivate) { private_ = isPrivate; }
    bool IsPrivate() const { return private_; }

    // A null default counts as empty. The value is cut at maxLength characters (the wizard's own
    // settings at kMaxValueLength; data files may allow their fields more).
    std::string GetString(std::string_view section, std::string_view key, const char* defaultValue,
                          size_t maxLength = kMaxValueLength) const;
    int32_t GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const;

    // A null value deletes the key, a null key deletes the section. Texts with CR, LF or NUL are
    // refused (they would forge lines of their own); so is a file that cannot be read back whole.
    // Answers whether the file now says what was asked; when not, LastError says why in words a
    // user can act on (the file is left as it was).
    bool WriteString(std::string_view section, const char* key, const char* value);
    bool WriteInt(std::string_view section, std::string_view key, int32_t value);
    bool DeleteKey(std::string_view section, std::string_view key);
    bool DeleteSection(std::string_view section);

    // The section names in file order (the first spelling of each).
    std::vector<std::string> GetSectionNames() const;

    // Why the last write failed; empty after a write that succeeded.
    const std::string& LastError() const { return lastError_; }

private:
    std::string path_;
    bool private_ = false;
    std::string lastError_;
};

} // namespace pelreg
