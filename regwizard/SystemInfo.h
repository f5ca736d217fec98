#pragma once
// The machine measurements of the System Information step and the compact code string sent with a
// registration. Measurements come through an interface so that the code can be checked against
// known values; LinuxSystemProbe answers them from this machine.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace pelreg {

class CCpuinfDll;

struct OsVersion {
    int platform = 0;  // 1: the old consumer line, 2: the NT line, anything else: another system
    int major = 0;
    int minor = 0;
    std::string name;  // another system's own name; "Unknown" when empty
};

struct DiskSummary {
    double fixedBytes = 0;
    bool cdRom = false;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
};

// Any method may throw: that measurement counts as failed.
class ISystemProbe {
public:
    virtual ~ISystemProbe() = default;
    virtual OsVersion GetOsVersion() = 0;
    virtual int GetCpuType() = 0;       // -1 unknown
    virtual int GetCpuSpeed() = 0;      // MHz, 0 unknown
    // The processor's model name as the system reports it; empty: the type's own name is shown.
    virtual std::string GetCpuName() { return {}; }
    virtual uint64_t GetRamBytes() = 0;
    virtual DiskSummary GetDisks() = 0;
    virtual ScreenSize GetScreenSize() = 0;  // 0 by 0 without a display
    virtual int GetColourBits() = 0;         // 0 without a display
    virtual bool TestSoundCard() = 0;
};

// Field order: operating system, processor, memory, hard disk, screen, colours, CD-ROM, sound card
// (controls 1031, 1032, 1034, 1035, 1036, 1037, 1038, 1039).
struct SystemInfoReport {
    std::array<std::string, 8> fields;
    std::string code;  // empty when any measurement failed
    bool ok = true;
};

SystemInfoReport MeasureSystem(ISystemProbe& probe);

// What /proc/cpuinfo says of the first processor.
struct ProcessorDescription {
    std::string vendor;     // "vendor_id", e.g. GenuineIntel, AuthenticAMD; empty off x86
    int family = -1;        // "cpu family"; -1 when not given (not an x86 processor)
    std::string modelName;  // "model name" (or the first of the names other architectures use), runs of blanks made one
};
ProcessorDescription ParseCpuInfo(std::string_view text);

uint32_t RamMegabytes(uint64_t bytes);

// This machine: uname, /proc/cpuinfo, sysinfo, statvfs over the mounted block devices, /sys/block, the X display
// and ALSA (both loaded on demand, absent ones answer "none"), the processor library.
class LinuxSystemProbe : public ISystemProbe {
public:
    // cpuinf may be null: processor unknown.
    explicit LinuxSystemProbe(CCpuinfDll* cpuinf) : cpuinf_(cpuinf) {}
    OsVersion GetOsVersion() override;
    int GetCpuType() override;
    int GetCpuSpeed() override;
    std::string GetCpuName() override;  // from /proc/cpuinfo
    uint64_t GetRamBytes() override;
    DiskSummary GetDisks() override;
    ScreenSize GetScreenSize() override;
    int GetColourBits() override;
    bool TestSoundCard() override;

private:
    CCpuinfDll* cpuinf_;
};

} // namespace pelreg
