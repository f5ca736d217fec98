#include "regwizard/Utility.h"

#include "regwizard/PelregError.h"
#include "regwizard/WizardUi.h"
#include "platform/os/files.h"
#include "platform/os/volumes.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace pelreg {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

struct TableText {
    uint32_t id;
    const char* text;
};

// The wizard's string table (texts the code shows or formats itself).
constexpr TableText kStrings[] = {
    {7, "First Name"},
    {8, "Last/Surname"},
    {9, "Cancel operation..."},
    {10, "Unable to complete operation."},
    {11, "Contacting Pelloran..."},
    {12, "Sending information to Pelloran..."},
    {13, "Working..."},
    {14, "Address"},
    {15, "Receiving information from Pelloran..."},
    {16, "Operation complete."},
    {17, "Hanging Up..."},
    {18, "City/Town"},
    {19, "State/Province"},
    {20, "Zip/Postal Code"},
    {21, "Trying communications port COM%d"},
    {22, "Found modem on communications port COM%d"},
    {23, "Unable to locate a modem."},
    {24, "Testing COM%d at %d baud"},
    {25, "Unable to find a speed for your modem."},
    {26, "Tested COM%d at %d baud"},
    {27, "Registration from %s is not currently available"},
    {28, "Windows 95"},
    {29, "%s %d.%d"},
    {30, "Unknown"},
    {31, "Windows"},
    {32, "Windows NT"},
    {33, "Unknown"},
    {34, "8086/88"},
    {35, "80186/88"},
    {36, "80286"},
    {37, "80386"},
    {38, "80486"},
    {39, "Pentium"},
    {40, "PentiumPro"},
    {41, "P%d"},
    {42, "MHz"},
    {43, "%d Mb"},
    {44, "%d Mb"},
    {45, "%d by %d pixels"},
    {46, "Monochrome"},
    {47, "True Color"},
    {48, "%ld Colors"},
    {49, "Yes"},
    {50, "None"},
    {51, "Yes"},
    {52, "None"},
    {54, "Can't get registration parameters for selected country."},
    {55, "Can't load the international information library (NATDATxx.DLL)"},
    {56, "Registration Dept. %s"},
};

} // namespace

std::string& AddBackslash(std::string& path) {
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path;
}

std::string& RemoveBackslash(std::string& path, bool keepRoot) {
    if (!path.empty() && path.back() == '/') {
        path.pop_back();
        // The root keeps its separator: "/" alone names a folder, "" does not.
        if (keepRoot && path.empty())
            path = "/";
    }
    return path;
}

std::string& JoinPath(std::string& out, std::string_view folder, std::string_view name) {
    std::string joined(folder);
    AddBackslash(joined);
    joined += name;
    out = std::move(joined);
    return out;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string out;
    JoinPath(out, folder, name);
    return out;
}

void SplitFolderAndName(std::string_view path, std::string* folder, std::string* name) {
    const size_t slash = path.rfind('/');
    const size_t split = slash == std::string_view::npos ? 0 : slash + 1;
    if (folder)
        *folder = std::string(path.substr(0, split));
    if (name)
        *name = std::string(path.substr(split));
}

bool NormalizePath(std::string& path, bool trailingSeparator) {
    std::string work = path;
    std::string result;
    if (work.empty() || work.front() != '/') {
        // A relative path starts from the current folder.
        std::string current(PATH_MAX, '\0');
        if (::getcwd(current.data(), current.size()))
            current.resize(std::char_traits<char>::length(current.c_str()));
        else
            current = "/";
        work = current + "/" + work;
    }
    size_t at = 0;
    while (at <= work.size()) {
        size_t end = work.find('/', at);
        if (end == std::string::npos)
            end = work.size();
        const std::string_view component(work.data() + at, end - at);
        at = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            // Never above the root: a ".." with nothing left to take away is ignored.
            const size_t slash = result.rfind('/');
            if (slash != std::string::npos)
                result.erase(slash);
            continue;
        }
        result += '/';
        result += component;
    }
    if (result.empty() || trailingSeparator)
        result += '/';
    path = std::move(result);
    return true;
}

bool GetPathRoot(std::string& root, const std::string& path) {
    std::string normal = path;
    NormalizePath(normal, true);
    if (const auto mount = vorn::os::volumeRoot(normal))
        root = mount->string();
    else
        root = normal;
    return !root.empty();
}

std::string& MakePath(std::string& out, std::string_view drive, std::string_view directory, std::string_view name,
                      std::string_view extension) {
    std::string made(drive);
    made += directory;
    AddBackslash(made);
    made += name;
    if (!extension.empty()) {
        if (extension.front() != '.')
            made += '.';
        made += extension;
    }
    out = std::move(made);
    return out;
}

void SplitPath(std::string_view path, std::string* drive, std::string* directory, std::string* title,
               std::string* extension) {
    for (std::string* part : {drive, directory, title, extension})
        if (part)
            part->clear();
    // No drive letters or server shares here: the directory starts at the beginning.
    const size_t slash = path.rfind('/');
    const size_t directoryEnd = slash == std::string_view::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot < directoryEnd)
        dot = path.size();
    if (directory)
        *directory = std::string(path.substr(0, directoryEnd));
    if (title)
        *title = std::string(path.substr(directoryEnd, dot - directoryEnd));
    if (extension)
        *extension = std::string(path.substr(dot));
}

bool CFileSearch::FindFirst(const std::string& pattern, uint32_t attributes) {
    if (open_)
        return false;
    noMoreFiles_ = false;
    excluded_ = kAttributeHidden | kAttributeSystem | kAttributeDirectory;
    excluded_ &= ~(attributes & (kAttributeDirectory | kAttributeHidden | kAttributeSystem | kAttributeReadOnly));
    std::string folder;
    SplitFolderAndName(pattern, &folder, &pattern_);
    if (folder.empty())
        folder = ".";
    NormalizePath(folder, true);
    const auto folderEntry = vorn::os::statEntry(folder);
    if (!folderEntry || !folderEntry->isDirectory)
        return false;
    folder_ = folder;
    entries_ = vorn::os::listDirectory(folder_);
    next_ = 0;
    open_ = true;
    if (Advance())
        return true;
    Close();
    noMoreFiles_ = true;
    return false;
}

bool CFileSearch::FindNext() {
    if (!open_)
        return false;
    return Advance();
}

bool CFileSearch::Advance() {
    while (next_ < entries_.size()) {
        const vorn::os::DirectoryEntry& entry = entries_[next_++];
        if (!vorn::os::wildcardMatch(pattern_, entry.name))
            continue;
        uint32_t bits = 0;
        if (entry.readOnly)
            bits |= kAttributeReadOnly;
        if (!entry.name.empty() && entry.name.front() == '.')
            bits |= kAttributeHidden;
        if (entry.isSpecial)
            bits |= kAttributeSystem;
        if (entry.isDirectory)
            bits |= kAttributeDirectory;
        if (bits & excluded_)
            continue;
        name_ = entry.name;
        attributes_ = bits;
        return true;
    }
    return false;
}

void CFileSearch::Close() {
    open_ = false;
    entries_.clear();
    next_ = 0;
}

bool CReentryGuard::TryEnter() {
    if (!flag_ || *flag_ != 0)
        return false;
    *flag_ = 1;
    held_ = 1;
    return true;
}

void CReentryGuard::Leave() {
    if (held_ && flag_)
        *flag_ = 0;
    held_ = 0;
}

bool DirectoryExists(const std::string& path) {
    if (path.empty())
        return false;
    std::string folder = path;
    NormalizePath(folder, true);
    CFileSearch search;
    return search.FindFirst(folder + "*.*", 0) || search.EndedWithNoMoreFiles();
}

bool FileExists(const std::string& path) {
    if (path.empty())
        return false;
    std::string file = path;
    NormalizePath(file, false);
    // The name is matched as a pattern; a name that itself holds a wild card is not a plain file.
    std::string name;
    SplitFolderAndName(file, nullptr, &name);
    if (name.find_first_of("*?") != std::string::npos)
        return false;
    CFileSearch search;
    return search.FindFirst(file, 0);
}

bool CreateDirectoryPath(const std::string& path, unsigned mode) {
    if (path.empty())
        return false;
    std::string walk = path;
    NormalizePath(walk, true);
    for (size_t pos = walk.find('/', 1); pos != std::string::npos; pos = walk.find('/', pos + 1)) {
        const std::string level = walk.substr(0, pos);
        if (DirectoryExists(level))
            continue;
        if (::mkdir(level.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return false;
        if (!DirectoryExists(level))
            return false;
    }
    return true;
}

bool IsDirectoryWritable(const std::string& path) {
    std::string probe = path;
    NormalizePath(probe, true);
    // A name of our own making (never a file someone else left there), created exclusively.
    probe += "$$$$$$$$.$$$XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

namespace {

// The root of the volume a path lives on, ready for a drive query.
std::string VolumeRootOf(const std::string& path) {
    std::string root;
    GetPathRoot(root, path);
    return AddBackslash(root);
}

int64_t ClampBytes(uint64_t bytes) { return bytes > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(bytes); }

} // namespace

int64_t GetPathFreeBytes(const std::string& path) { return GetDriveFreeBytes(VolumeRootOf(path)); }

int64_t GetDriveFreeBytes(const std::string& root) {
    const auto bytes = vorn::os::freeSpaceBytes(root);
    return bytes ? ClampBytes(*bytes) : -1;
}

int64_t GetPathClusterBytes(const std::string& path) { return GetDriveClusterBytes(VolumeRootOf(path)); }

int64_t GetDriveClusterBytes(const std::string& root) {
    const auto bytes = vorn::os::allocationUnitBytes(root);
    return bytes ? ClampBytes(*bytes) : -1;
}

vorn::os::DriveKind GetDriveTypeOf(const std::string& root) { return vorn::os::volumeKind(root); }

bool TrimText(std::string& text, bool trimLeft, bool trimRight) {
    if (trimRight) {
        while (!text.empty() && IsBlank(text.back()))
            text.pop_back();
    }
    if (trimLeft) {
        size_t first = 0;
        while (first < text.size() && IsBlank(text[first]))
            ++first;
        text.erase(0, first);
    }
    return !text.empty();
}

bool IsIntInRange(std::string_view text, int32_t min, int32_t max) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i < text.size() && text[i] == '+')
        ++i;
    int64_t value = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        if (value > 2147483647)
            return false;
        ++i;
        ++digits;
    }
    if (digits == 0)
        return false;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i != text.size())
        return false;
    if (negative)
        value = -value;
    return value >= min && value <= max;
}

bool IsUIntInRange(std::string_view text, uint32_t min, uint32_t max) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    uint32_t value = 0;
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        const uint32_t next = value * 10u + static_cast<uint32_t>(text[i] - '0');
        if (next / 10u != value)
            return false;
        value = next;
        ++i;
        ++digits;
    }
    if (digits == 0)
        return false;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return i == text.size() && value >= min && value <= max;
}

bool IsDoubleInRange(std::string_view text, double min, double max) {
    size_t i = 0;
    auto digitsRun = [&]() {
        size_t n = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++n;
        }
        return n;
    };
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    const size_t numberStart = i;
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    size_t mantissa = digitsRun();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digitsRun();
    }
    if (mantissa == 0)
        return false;
    const size_t mantissaEnd = i;
    if (i < text.size() && (text[i] == 'd' || text[i] == 'D' || text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && text[i] == '-')
            ++i;
        if (i < text.size() && text[i] == '+')
            ++i;
        digitsRun();
    }
    const size_t numberEnd = i;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    if (i != text.size())
        return false;
    // strtod knows neither "-+", the "d" exponent nor an empty exponent: give it a cleaned copy.
    std::string clean;
    for (size_t k = numberStart; k < numberEnd; ++k) {
        const char c = text[k];
        if (c == '+' && k > numberStart && text[k - 1] == '-')
            continue;
        clean += (c == 'd' || c == 'D') ? 'e' : c;
    }
    if (numberEnd > mantissaEnd) {
        const char last = clean.back();
        if (last < '0' || last > '9')
            clean.erase(mantissaEnd - numberStart);
    }
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(clean.c_str(), &end);
    if (end == clean.c_str() || std::isnan(value))
        return false;
    return value >= min && value <= max;
}

void FormatDouble(double value, int decimals, std::string& out) {
    const bool trim = decimals < 0;
    const int places = decimals < 0 ? -decimals : decimals;
    const double unit = 1.0 / std::pow(10.0, places);
    const bool negative = value < 0;
    double v = std::fabs(value) + unit / 2;
    out.clear();
    if (!(v >= unit) || !std::isfinite(v)) {
        out = "0";
        return;
    }
    if (negative)
        out += '-';
    if (v < 1) {
        out += '0';
    } else {
        int integerDigits = 0;
        while (v >= 1) {
            v /= 10;
            ++integerDigits;
        }
        for (int d = 0; d < integerDigits; ++d) {
            v *= 10;
            int digit = static_cast<int>(v);
            if (digit > 9)
                digit = 9;
            out += static_cast<char>('0' + digit);
            v -= digit;
        }
    }
    const size_t lastInteger = out.size();
    for (int d = 0; d < places; ++d) {
        if (d == 0)
            out += '.';
        v *= 10;
        int digit = static_cast<int>(v);
        if (digit > 9)
            digit = 9;
        out += static_cast<char>('0' + digit);
        v -= digit;
    }
    if (trim && places > 0) {
        while (out.size() > lastInteger + 1 && out.back() == '0')
            out.pop_back();
        if (out.size() == lastInteger + 1)
            out.pop_back();
    }
}

std::string FormatArg::Text() const {
    if (isStringId_)
        return LoadString(stringId_);
    return text_;
}

std::string& FormatText(std::string& out, std::string_view format, std::initializer_list<FormatArg> values) {
    std::string result;
    auto next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%') {
            result += c;
            continue;
        }
        if (i + 1 >= format.size())
            break;
        const char spec = format[++i];
        if (spec == 'd') {
            result += std::to_string(next != values.end() ? (next++)->Number() : 0);
        } else if (spec == 's') {
            if (next != values.end())
                result += (next++)->Text();
        } else {
            result += spec;
        }
    }
    out = std::move(result);
    return out;
}

std::string& FormatText(std::string& out, StringId format, std::initializer_list<FormatArg> values) {
    std::string text;
    LoadStringOrThrow(format.id, text);
    return FormatText(out, text, values);
}

int MessageBoxFormat(void* parent, unsigned, uint32_t, std::string_view format, std::initializer_list<FormatArg> values) {
    std::string text;
    FormatText(text, format, values);
    CurrentWizardUi().ShowMessage(text, parent);
    return kResultOk;
}

int MessageBoxFormat(void* parent, unsigned, uint32_t, StringId format, std::initializer_list<FormatArg> values) {
    std::string text;
    FormatText(text, format, values);
    CurrentWizardUi().ShowMessage(text, parent);
    return kResultOk;
}

namespace {

// The system's multiply-divide: rounded half away from zero; -1 for a zero divisor.
int MultiplyDivide(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long divisor = std::llabs(static_cast<long long>(denominator));
    const long long result = (std::llabs(product) + divisor / 2) / divisor;
    return static_cast<int>(((product < 0) != (denominator < 0)) ? -result : result);
}

} // namespace

void FitSizeKeepAspect(int& width, int& height, int boxWidth, int boxHeight) {
    if (width == 0 || height == 0)
        return;
    if (static_cast<int64_t>(width) * boxHeight < static_cast<int64_t>(height) * boxWidth) {
        width = MultiplyDivide(width, boxHeight, height);
        height = boxHeight;
    } else {
        height = MultiplyDivide(height, boxWidth, width);
        width = boxWidth;
    }
}

std::string& LoadStringOrThrow(uint32_t id, std::string& out) {
    for (const TableText& entry : kStrings) {
        if (entry.id == id) {
            out = entry.text;
            return out;
        }
    }
    throw PelregError("missing string-table text " + std::to_string(id));
}

std::string LoadString(uint32_t id) {
    for (const TableText& entry : kStrings) {
        if (entry.id == id)
            return entry.text;
    }
    return {};
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

} // namespace pelreg
