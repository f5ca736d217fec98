#include "regwizard/SystemInfo.h"

#include "regwizard/HelperDll.h"
#include "regwizard/Utility.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <iterator>
#include <dlfcn.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace pelreg {
namespace {

std::string Hex(const char* format, unsigned value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string OsName(const OsVersion& os) {
    if (os.platform == 1)
        return LoadString(31);
    if (os.platform == 2)
        return LoadString(32);
    return os.name.empty() ? LoadString(30) : os.name;
}

std::string ProcessorName(int type) {
    if (type >= -1 && type <= 6)
        return LoadString(static_cast<uint32_t>(34 + type));
    std::string text;
    return FormatText(text, StringId{41}, {type});
}

// Small system files; a bounded read keeps a strange /proc from growing without end.
std::string ReadSmallFile(const std::string& path, size_t limit) {
    std::string data;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return data;
    char buffer[4096];
    while (data.size() < limit) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            break;
        data.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (data.size() > limit)
        data.resize(limit);
    return data;
}

// Mount tables escape blanks and backslashes as three octal digits.
std::string UnescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
            if (a >= '0' && a <= '7' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
                out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool HasOpticalDrive() {
    DIR* dir = ::opendir("/sys/block");
    if (!dir)
        return false;
    bool found = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // SCSI peripheral type 5 is a CD or DVD drive.
        std::string type = ReadSmallFile("/sys/block/" + name + "/device/type", 16);
        TrimText(type, true, true);
        while (!type.empty() && (type.back() == '\n' || type.back() == '\r'))
            type.pop_back();
        if (name.rfind("sr", 0) == 0 || type == "5") {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

} // namespace

ProcessorDescription ParseCpuInfo(std::string_view text) {
    ProcessorDescription description;
    // Names other architectures give their processors, in order of preference; x86 has "model name".
    static constexpr std::string_view kNameKeys[] = {"model name", "cpu model", "Processor", "cpu"};
    size_t namePreference = std::size(kNameKeys);
    bool inFirst = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string key(line.substr(0, colon));
        std::string value(line.substr(colon + 1));
        TrimText(key, true, true);
        TrimText(value, true, true);
        if (key == "processor") {
            // "processor : 0" opens the first processor's block, the next number ends it; some
            // architectures use "Processor : <name>" in a block of its own.
            const bool number = !value.empty() && value.find_first_not_of("0123456789") == std::string::npos;
            if (number) {
                if (inFirst)
                    break;
                inFirst = true;
                continue;
            }
        }
        if (key == "vendor_id" && description.vendor.empty()) {
            description.vendor = value;
        } else if (key == "cpu family" && description.family < 0) {
            char* after = nullptr;
            const long family = std::strtol(value.c_str(), &after, 10);
            if (after != value.c_str() && *after == '\0' && family >= 0 && family <= 0xFFFF)
                description.family = static_cast<int>(family);
        } else {
            for (size_t i = 0; i < namePreference; ++i) {
                if (key == kNameKeys[i] && !value.empty()) {
                    description.modelName = value;
                    namePreference = i;
                    break;
                }
            }
        }
    }
    // Some makers pad the name with runs of blanks; a field on the screen shows one.
    std::string collapsed;
    for (const char c : description.modelName) {
        const bool blank = c == ' ' || c == '\t';
        if (blank && (collapsed.empty() || collapsed.back() == ' '))
            continue;
        collapsed += static_cast<unsigned char>(c) < 0x20 ? ' ' : (blank ? ' ' : c);
    }
    while (!collapsed.empty() && collapsed.back() == ' ')
        collapsed.pop_back();
    description.modelName = collapsed;
    return description;
}

uint32_t RamMegabytes(uint64_t bytes) { return static_cast<uint32_t>((bytes + 1048575u) / 1048576u); }

SystemInfoReport MeasureSystem(ISystemProbe& probe) {
    SystemInfoReport report;
    std::string code = "A";
    auto step = [&](size_t field, auto&& measure) {
        try {
            measure(report.fields[field], code);
        } catch (...) {
            report.ok = false;
        }
    };
    step(0, [&](std::string& text, std::string& part) {
        const OsVersion os = probe.GetOsVersion();
        if (os.platform == 1 && os.major == 4 && os.minor == 0)
            text = LoadString(28);
        else
            FormatText(text, StringId{29}, {OsName(os), os.major, os.minor});
        const char letter = os.platform == 1 ? 'W' : os.platform == 2 ? 'N' : 'U';
        part += letter + Hex("%02x", static_cast<unsigned>(os.major)) + Hex("%02x", static_cast<unsigned>(os.minor));
    });
    step(1, [&](std::string& text, std::string& part) {
        const int type = probe.GetCpuType();
        const int speed = probe.GetCpuSpeed();
        // Today's processors all count as the last generation the code knows, so the name the
        // system gives says more than the generation's name.
        std::string name;
        try {
            name = probe.GetCpuName();
        } catch (...) {
            name.clear();
        }
        text = name.empty() ? ProcessorName(type) : name;
        if (speed != 0)
            text += " " + std::to_string(speed) + LoadString(42);
        part += '0';
        part += static_cast<char>(48 + type);
        part += Hex("%04x", static_cast<unsigned>(speed));
    });
    step(2, [&](std::string& text, std::string& part) {
        const uint32_t megabytes = RamMegabytes(probe.GetRamBytes());
        FormatText(text, StringId{43}, {static_cast<int32_t>(megabytes)});
        part += Hex("%04x", megabytes);
    });
    bool cdRom = false;
    step(3, [&](std::string& text, std::string& part) {
        const DiskSummary disks = probe.GetDisks();
        cdRom = disks.cdRom;
        const double megabytes = disks.fixedBytes / 1048576.0;
        const uint32_t total = megabytes >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(megabytes);
        FormatText(text, StringId{44}, {static_cast<int32_t>(total)});
        part += Hex("%04x", total);
    });
    step(4, [&](std::string& text, std::string& part) {
        const ScreenSize screen = probe.GetScreenSize();
        FormatText(text, StringId{45}, {screen.width, screen.height});
        part += Hex("%04x", static_cast<unsigned>(screen.width)) + Hex("%04x", static_cast<unsigned>(screen.height));
    });
    step(5, [&](std::string& text, std::string& part) {
        const int bits = probe.GetColourBits();
        if (bits == 1)
            text = LoadString(46);
        else if (bits >= 24)
            text = LoadString(47);
        else {
            // The one table text with a long number: "%ld" is the same 32-bit number here.
            std::string format = LoadString(48);
            const size_t at = format.find("%ld");
            if (at != std::string::npos)
                format.replace(at, 3, "%d");
            FormatText(text, format, {static_cast<int32_t>(1) << (bits > 0 ? bits : 0)});
        }
        part += Hex("%04x", static_cast<unsigned>(bits));
    });
    // The CD-ROM drive was seen by the disk step; a failed disk step leaves it unknown.
    step(6, [&](std::string& text, std::string& part) {
        text = LoadString(cdRom ? 49 : 50);
        part += cdRom ? 'Y' : 'N';
    });
    step(7, [&](std::string& text, std::string& part) {
        const bool played = probe.TestSoundCard();
        text = LoadString(played ? 51 : 52);
        part += played ? 'Y' : 'N';
    });
    report.code = report.ok ? code : std::string();
    return report;
}

OsVersion LinuxSystemProbe::GetOsVersion() {
    OsVersion os;
    os.platform = 3;
    utsname names{};
    if (::uname(&names) != 0)
        return os;
    os.name = names.sysname;
    char* end = nullptr;
    os.major = static_cast<int>(std::strtol(names.release, &end, 10) & 0xFF);
    if (end && *end == '.')
        os.minor = static_cast<int>(std::strtol(end + 1, nullptr, 10) & 0xFF);
    return os;
}

int LinuxSystemProbe::GetCpuType() { return cpuinf_ ? cpuinf_->GetCpuType() : -1; }

int LinuxSystemProbe::GetCpuSpeed() { return cpuinf_ ? cpuinf_->GetCpuSpeed() : 0; }

std::string LinuxSystemProbe::GetCpuName() {
    // The first processor's block comes first; a machine with hundreds of processors need not be
    // read whole.
    return ParseCpuInfo(ReadSmallFile("/proc/cpuinfo", 64u * 1024u)).modelName;
}

uint64_t LinuxSystemProbe::GetRamBytes() {
    struct sysinfo info {};
    if (::sysinfo(&info) != 0)
        return 0;
    return static_cast<uint64_t>(info.totalram) * info.mem_unit;
}

DiskSummary LinuxSystemProbe::GetDisks() {
    DiskSummary summary;
    summary.cdRom = HasOpticalDrive();
    const std::string mounts = ReadSmallFile("/proc/self/mounts", 1u << 20);
    std::set<dev_t> counted;
    size_t start = 0;
    while (start < mounts.size()) {
        size_t end = mounts.find('\n', start);
        if (end == std::string::npos)
            end = mounts.size();
        const std::string line = mounts.substr(start, end - start);
        start = end + 1;
        const size_t space1 = line.find(' ');
        const size_t space2 = space1 == std::string::npos ? std::string::npos : line.find(' ', space1 + 1);
        if (space2 == std::string::npos)
            continue;
        const std::string device = UnescapeMountField(line.substr(0, space1));
        const std::string mountPoint = UnescapeMountField(line.substr(space1 + 1, space2 - space1 - 1));
        if (device.rfind("/dev/", 0) != 0)
            continue;
        struct stat st {};
        if (::stat(device.c_str(), &st) != 0 || !S_ISBLK(st.st_mode) || !counted.insert(st.st_rdev).second)
            continue;
        // As over the old drive letters: a disc in a drive marks a CD-ROM, and only fixed disks
        // count towards the size (not USB sticks or cards).
        const vorn::os::DriveKind kind = GetDriveTypeOf(mountPoint);
        if (kind == vorn::os::DriveKind::CdRom)
            summary.cdRom = true;
        if (kind != vorn::os::DriveKind::Fixed)
            continue;
        struct statvfs vfs {};
        if (::statvfs(mountPoint.c_str(), &vfs) != 0)
            continue;
        summary.fixedBytes += static_cast<double>(vfs.f_blocks) * static_cast<double>(vfs.f_frsize);
    }
    return summary;
}

namespace {

struct XDisplayFacts {
    int width = 0, height = 0, depth = 0;
};

XDisplayFacts QueryXDisplay() {
    XDisplayFacts facts;
    if (!std::getenv("DISPLAY"))
        return facts;
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11)
        return facts;
    using OpenFn = void* (*)(const char*);
    using CloseFn = int (*)(void*);
    using ScreenFn = int (*)(void*);
    using MeasureFn = int (*)(void*, int);
    const auto open = reinterpret_cast<OpenFn>(::dlsym(x11, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseFn>(::dlsym(x11, "XCloseDisplay"));
    const auto screenOf = reinterpret_cast<ScreenFn>(::dlsym(x11, "XDefaultScreen"));
    const auto width = reinterpret_cast<MeasureFn>(::dlsym(x11, "XDisplayWidth"));
    const auto height = reinterpret_cast<MeasureFn>(::dlsym(x11, "XDisplayHeight"));
    const auto depth = reinterpret_cast<MeasureFn>(::dlsym(x11, "XDefaultDepth"));
    if (open && close && screenOf && width && height && depth) {
        if (void* display = open(nullptr)) {
            const int screen = screenOf(display);
            facts.width = width(display, screen);
            facts.height = height(display, screen);
            facts.depth = depth(display, screen);
            close(display);
        }
    }
    // libX11 registers process-wide state; unloading it while others hold it is not safe.
    return facts;
}

} // namespace

ScreenSize LinuxSystemProbe::GetScreenSize() {
    const XDisplayFacts facts = QueryXDisplay();
    return {facts.width, facts.height};
}

int LinuxSystemProbe::GetColourBits() { return QueryXDisplay().depth; }

bool LinuxSystemProbe::TestSoundCard() {
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa)
        return false;
    using OpenFn = int (*)(void**, const char*, int, int);
    using SetParamsFn = int (*)(void*, int, int, unsigned, unsigned, int, unsigned);
    using WriteFn = long (*)(void*, const void*, unsigned long);
    using PcmFn = int (*)(void*);
    const auto open = reinterpret_cast<OpenFn>(::dlsym(alsa, "snd_pcm_open"));
    const auto setParams = reinterpret_cast<SetParamsFn>(::dlsym(alsa, "snd_pcm_set_params"));
    const auto write = reinterpret_cast<WriteFn>(::dlsym(alsa, "snd_pcm_writei"));
    const auto drain = reinterpret_cast<PcmFn>(::dlsym(alsa, "snd_pcm_drain"));
    const auto state = reinterpret_cast<PcmFn>(::dlsym(alsa, "snd_pcm_state"));
    const auto close = reinterpret_cast<PcmFn>(::dlsym(alsa, "snd_pcm_close"));
    bool played = false;
    if (open && setParams && write && drain && state && close) {
        void* pcm = nullptr;
        // Playback stream, opened without blocking: a device another program holds answers
        // busy at once instead of keeping the wizard's only thread waiting, and counts as no
        // sound card answering.
        constexpr int kPlayback = 0, kNonBlocking = 1, kDraining = 5;
        if (open(&pcm, "default", kPlayback, kNonBlocking) == 0 && pcm) {
            // Unsigned 8-bit samples, interleaved writes: a quarter second of silence at
            // 11025 Hz, mono, which fits the half-second buffer asked for in one write.
            constexpr unsigned long kSamples = 2752;
            const std::vector<unsigned char> silence(kSamples, 0x80);
            if (setParams(pcm, 1, 3, 1, 11025, 1, 500000) == 0 &&
                write(pcm, silence.data(), kSamples) == static_cast<long>(kSamples)) {
                // Without blocking the drain only starts; the silence is given a bounded time to
                // play out, and the close drops whatever a stalled device still holds.
                const int drained = drain(pcm);
                played = drained == 0 || drained == -EAGAIN;
                for (int waited = 0; played && waited < 1000 && state(pcm) == kDraining; waited += 10)
                    ::usleep(10 * 1000);
            }
            close(pcm);
        }
    }
    // ALSA keeps its configuration in process-wide caches; unloading the library under them is not
    // safe, so it stays loaded like the X library.
    return played;
}

} // namespace pelreg
