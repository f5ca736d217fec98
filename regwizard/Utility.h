#pragma once
// General helpers of the wizard: paths (with "/" as the separator), text trimming, formatting and
// number checks. They hold no state.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace pelreg {

// Paths. The names keep the wizard's historical vocabulary; the separator is "/" on this platform.
std::string& AddBackslash(std::string& path);
std::string& RemoveBackslash(std::string& path, bool keepRoot);
std::string& JoinPath(std::string& out, std::string_view folder, std::string_view name);
std::string JoinPath(std::string_view folder, std::string_view name);
// Folder keeps its trailing separator; either output may be null.
void SplitFolderAndName(std::string_view path, std::string* folder, std::string* name);
bool DirectoryExists(const std::string& path);
bool FileExists(const std::string& path);
// Creates every missing folder along an absolute path with the given mode.
bool CreateDirectoryPath(const std::string& path, unsigned mode);

// Text.
bool TrimText(std::string& text, bool trimLeft, bool trimRight);
bool IsIntInRange(std::string_view text, int32_t min, int32_t max);
bool IsUIntInRange(std::string_view text, uint32_t min, uint32_t max);
bool IsDoubleInRange(std::string_view text, double min, double max);
void FormatDouble(double value, int decimals, std::string& out);

// One value for FormatText: a number for "%d", a text or a string-table id for "%s".
struct StringId {
    uint32_t id;
};
class FormatArg {
public:
    FormatArg(int32_t number) : number_(number) {}
    FormatArg(const char* text) : text_(text ? text : "") {}
    FormatArg(std::string text) : text_(std::move(text)) {}
    FormatArg(std::string_view text) : text_(text) {}
    FormatArg(StringId id) : stringId_(id.id), isStringId_(true) {}
    int32_t Number() const { return number_; }
    std::string Text() const;

private:
    int32_t number_ = 0;
    std::string text_;
    uint32_t stringId_ = 0;
    bool isStringId_ = false;
};

// "%d" and "%s" take the next value, "%" and any other character gives that character, a final
// "%" is dropped. The format is only ever a literal or a string-table text, never expanded input.
std::string& FormatText(std::string& out, std::string_view format, std::initializer_list<FormatArg> values);
std::string& FormatText(std::string& out, StringId format, std::initializer_list<FormatArg> values);

// String table of the wizard's texts; throws PelregError for an id that has none.
std::string& LoadStringOrThrow(uint32_t id, std::string& out);
// The text of an id, or an empty text.
std::string LoadString(uint32_t id);

// Case-insensitive ASCII comparison, as the old profile and macro code matched names.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

} // namespace pelreg
