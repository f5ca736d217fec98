#include "regwizard/IniFile.h"

#include "regwizard/Utility.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace pelreg {
namespace {

struct IniText {
    std::vector<std::string> lines;
    bool crlf = false;
    bool exists = false;
    mode_t mode = 0644;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string SystemError(int error) { return std::strerror(error); }

// The whole file, or nothing when it is missing; an unreadable or oversized file is an error, told
// in words a user can act on when a reason is asked for.
std::optional<IniText> Load(const std::string& path, std::string* reason = nullptr) {
    IniText ini;
    auto fail = [&](std::string why) -> std::optional<IniText> {
        if (reason)
            *reason = std::move(why);
        return std::nullopt;
    };
    // Non-blocking, so that a FIFO in place of the file cannot hang the wizard; a regular file reads
    // the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? std::optional<IniText>(ini) : fail(SystemError(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(SystemError(error));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("it is not an ordinary file");
    }
    if (static_cast<uint64_t>(st.st_size) > CIniFile::kMaxFileBytes) {
        ::close(fd);
        return fail("the file is larger than the 1 MB a settings file may have");
    }
    std::string data;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return fail(SystemError(error));
        }
        if (got == 0)
            break;
        data.append(buffer, static_cast<size_t>(got));
        if (data.size() > CIniFile::kMaxFileBytes) {
            ::close(fd);
            return fail("the file is larger than the 1 MB a settings file may have");
        }
    }
    ::close(fd);
    ini.exists = true;
    ini.mode = st.st_mode & 07777;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            if (ini.lines.empty())
                ini.crlf = true;
        }
        ini.lines.push_back(std::move(line));
        start = end + 1;
    }
    return ini;
}

std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const size_t close = line.find(']');
    if (close != std::string_view::npos)
        line = line.substr(0, close);
    return Trim(line);
}

std::optional<std::string_view> KeyName(std::string_view line) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(0, eq));
}

// Index of the first header of the section, or npos.
size_t FindSection(const IniText& ini, std::string_view section) {
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        const auto name = SectionName(ini.lines[i]);
        if (name && EqualsNoCase(*name, Trim(section)))
            return i;
    }
    return std::string::npos;
}

size_t SectionEnd(const IniText& ini, size_t header) {
    size_t i = header + 1;
    while (i < ini.lines.size() && !SectionName(ini.lines[i]))
        ++i;
    return i;
}

size_t FindKey(const IniText& ini, size_t header, std::string_view key) {
    const size_t end = SectionEnd(ini, header);
    for (size_t i = header + 1; i < end; ++i) {
        const auto name = KeyName(ini.lines[i]);
        if (name && EqualsNoCase(*name, Trim(key)))
            return i;
    }
    return std::string::npos;
}

std::optional<std::string> Lookup(const std::string& path, std::string_view section, std::string_view key) {
    if (path.empty() || Trim(key).empty())
        return std::nullopt;
    const auto ini = Load(path);
    if (!ini)
        return std::nullopt;
    const size_t header = FindSection(*ini, section);
    if (header == std::string::npos)
        return std::nullopt;
    const size_t line = FindKey(*ini, header, key);
    if (line == std::string::npos)
        return std::nullopt;
    const std::string& text = ini->lines[line];
    std::string_view value = Trim(std::string_view(text).substr(text.find('=') + 1));
    if (value.size() > 1 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool Save(const std::string& path, const IniText& ini, bool isPrivate, std::string& reason) {
    std::string folder;
    std::string name;
    SplitFolderAndName(path, &folder, &name);
    if (folder.empty())
        folder = "./";
    if (isPrivate && !DirectoryExists(folder) && !CreateDirectoryPath(folder, 0700)) {
        reason = "its folder cannot be made (" + SystemError(errno) + ")";
        return false;
    }
    std::string data;
    for (const std::string& line : ini.lines) {
        data += line;
        data += ini.crlf ? "\r\n" : "\n";
    }
    std::string temp = folder + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        reason = SystemError(errno);
        return false;
    }
    const mode_t mode = isPrivate ? 0600 : (ini.exists ? ini.mode : 0644);
    int error = 0;
    if (::fchmod(fd, mode) != 0)
        error = errno;
    size_t done = 0;
    while (error == 0 && done < data.size()) {
        const ssize_t put = ::write(fd, data.data() + done, data.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            error = errno;
        else if (put == 0)
            error = EIO;
        else
            done += static_cast<size_t>(put);
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        reason = SystemError(error);
        return false;
    }
    return true;
}

} // namespace

std::string CIniFile::GetString(std::string_view section, std::string_view key, const char* defaultValue,
                                size_t maxLength) const {
    std::string value;
    if (auto found = Lookup(path_, section, key))
        value = std::move(*found);
    else
        value = defaultValue ? defaultValue : "";
    if (value.size() > maxLength)
        value.resize(maxLength);
    return value;
}

int32_t CIniFile::GetInt(std::string_view section, std::string_view key, int32_t defaultValue) const {
    const std::string text = GetString(section, key, "");
    if (text.empty())
        return defaultValue;
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    uint32_t base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        value = value * base + digit;  // wraps in 32 bits, as the old conversion did
    }
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

bool CIniFile::WriteString(std::string_view section, const char* key, const char* value) {
    lastError_.clear();
    if (path_.empty()) {
        lastError_ = "no file is named";
        return false;
    }
    if (Trim(section).empty() || HasLineBreak(section) ||
        (key && (HasLineBreak(key) || Trim(key).empty() || std::string_view(key).find('=') != std::string_view::npos)) ||
        (value && HasLineBreak(value))) {
        lastError_ = "the text cannot be kept in a settings file";
        return false;
    }
    auto loaded = Load(path_, &lastError_);
    if (!loaded)
        return false;
    IniText& ini = *loaded;
    const size_t header = FindSection(ini, section);
    if (!key) {
        if (header == std::string::npos)
            return true;
        ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(header),
                        ini.lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(ini, header)));
        return Save(path_, ini, private_, lastError_);
    }
    if (header == std::string::npos) {
        if (!value)
            return true;
        if (!ini.lines.empty() && !Trim(ini.lines.back()).empty())
            ini.lines.emplace_back();
        ini.lines.push_back("[" + std::string(Trim(section)) + "]");
        ini.lines.push_back(std::string(Trim(key)) + "=" + value);
        return Save(path_, ini, private_, lastError_);
    }
    const size_t line = FindKey(ini, header, key);
    if (line != std::string::npos) {
        if (!value) {
            ini.lines.erase(ini.lines.begin() + static_cast<std::ptrdiff_t>(line));
        } else {
            const std::string existingKey(*KeyName(ini.lines[line]));
            ini.lines[line] = existingKey + "=" + value;
        }
        return Save(path_, ini, private_, lastError_);
    }
    if (!value)
        return true;
    // A new key goes after the last non-blank line of its section, before the blank line that
    // separates it from the next one.
    size_t insert = SectionEnd(ini, header);
    while (insert > header + 1 && Trim(ini.lines[insert - 1]).empty())
        --insert;
    ini.lines.insert(ini.lines.begin() + static_cast<std::ptrdiff_t>(insert), std::string(Trim(key)) + "=" + value);
    return Save(path_, ini, private_, lastError_);
}

bool CIniFile::WriteInt(std::string_view section, std::string_view key, int32_t value) {
    const std::string keyText(key);
    return WriteString(section, keyText.c_str(), std::to_string(value).c_str());
}

bool CIniFile::DeleteKey(std::string_view section, std::string_view key) {
    const std::string keyText(key);
    return WriteString(section, keyText.c_str(), nullptr);
}

bool CIniFile::DeleteSection(std::string_view section) { return WriteString(section, nullptr, nullptr); }

std::vector<std::string> CIniFile::GetSectionNames() const {
    std::vector<std::string> names;
    if (path_.empty())
        return names;
    const auto ini = Load(path_);
    if (!ini)
        return names;
    for (const std::string& line : ini->lines) {
        const auto name = SectionName(line);
        if (!name)
            continue;
        bool seen = false;
        for (const std::string& known : names)
            seen = seen || EqualsNoCase(known, *name);
        if (!seen)
            names.emplace_back(*name);
    }
    return names;
}

} // namespace pelreg
