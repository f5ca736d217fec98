#include "regwizard/SystemInfo.h"

#include "regwizard/HelperDll.h"
#include "regwizard/ProcessorFamily.h"

#include "TestSupport.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <stdexcept>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pelreg {
namespace {

class FakeProbe : public ISystemProbe {
public:
    OsVersion os{1, 4, 0, ""};
    int cpuType = 5;
    int cpuSpeed = 133;
    std::string cpuName;
    uint64_t ramBytes = 16ull << 20;
    DiskSummary disks{1024.0 * 1048576.0, true};
    ScreenSize screen{800, 600};
    int colourBits = 8;
    bool sound = true;
    bool failDisks = false;

    OsVersion GetOsVersion() override { return os; }
    int GetCpuType() override { return cpuType; }
    int GetCpuSpeed() override { return cpuSpeed; }
    std::string GetCpuName() override { return cpuName; }
    uint64_t GetRamBytes() override { return ramBytes; }
    DiskSummary GetDisks() override {
        if (failDisks)
            throw std::runtime_error("drive query failed");
        return disks;
    }
    ScreenSize GetScreenSize() override { return screen; }
    int GetColourBits() override { return colourBits; }
    bool TestSoundCard() override { return sound; }
};

TEST(SystemInformation, WorkedExample) {
    FakeProbe probe;
    const SystemInfoReport report = MeasureSystem(probe);
    EXPECT_TRUE(report.ok);
    const std::array<std::string, 8> fields = {"Windows 95", "Pentium 133MHz", "16 Mb", "1024 Mb",
                                               "800 by 600 pixels", "256 Colors", "Yes", "Yes"};
    EXPECT_EQ(report.fields, fields);
    EXPECT_EQ(report.code, "A" "W0400" "05" "0085" "0010" "0400" "0320" "0258" "0008" "Y" "Y");
    EXPECT_EQ(report.code.size(), 34u);
}

TEST(SystemInformation, FieldAndCodeVariants) {
    struct Case {
        const char* what;
        void (*change)(FakeProbe&);
        size_t field;
        const char* shown;
        size_t codeAt;
        const char* codePart;
    } cases[] = {
        {"NT 4.0", [](FakeProbe& p) { p.os = {2, 4, 0, ""}; }, 0, "Windows NT 4.0", 0, "AN0400"},
        {"consumer 4.10", [](FakeProbe& p) { p.os = {1, 4, 10, ""}; }, 0, "Windows 4.10", 0, "AW040a"},
        {"NT 5.0 is another platform", [](FakeProbe& p) { p.os = {2, 5, 0, ""}; }, 0, "Windows NT 5.0", 0, "AN0500"},
        {"other system", [](FakeProbe& p) { p.os = {3, 6, 1, "Linux"}; }, 0, "Linux 6.1", 0, "AU0601"},
        {"unnamed other system", [](FakeProbe& p) { p.os = {0, 1, 2, ""}; }, 0, "Unknown 1.2", 0, "AU0102"},
        {"unknown processor", [](FakeProbe& p) { p.cpuType = -1; p.cpuSpeed = 0; }, 1, "Unknown", 6, "0/0000"},
        {"486", [](FakeProbe& p) { p.cpuType = 4; p.cpuSpeed = 66; }, 1, "80486 66MHz", 6, "040042"},
        {"PentiumPro", [](FakeProbe& p) { p.cpuType = 6; }, 1, "PentiumPro 133MHz", 6, "060085"},
        {"later family", [](FakeProbe& p) { p.cpuType = 25; p.cpuSpeed = 3600; }, 1, "P25 3600MHz", 6, "0I0e10"},
        {"memory rounds up", [](FakeProbe& p) { p.ramBytes = (8ull << 20) + 1; }, 2, "9 Mb", 12, "0009"},
        {"16-bit colour", [](FakeProbe& p) { p.colourBits = 16; }, 5, "65536 Colors", 28, "0010"},
        {"32-bit colour", [](FakeProbe& p) { p.colourBits = 32; }, 5, "True Color", 28, "0020"},
        {"monochrome", [](FakeProbe& p) { p.colourBits = 1; }, 5, "Monochrome", 28, "0001"},
        {"no display", [](FakeProbe& p) { p.screen = {0, 0}; p.colourBits = 0; }, 5, "1 Colors", 20, "000000000000"},
        {"no CD-ROM", [](FakeProbe& p) { p.disks.cdRom = false; }, 6, "None", 32, "NY"},
        {"no sound", [](FakeProbe& p) { p.sound = false; }, 7, "None", 32, "YN"},
    };
    for (const Case& c : cases) {
        FakeProbe probe;
        c.change(probe);
        const SystemInfoReport report = MeasureSystem(probe);
        EXPECT_EQ(report.fields[c.field], c.shown) << c.what;
        EXPECT_EQ(report.code.substr(c.codeAt, std::string(c.codePart).size()), c.codePart) << c.what << ": " << report.code;
    }
}

TEST(SystemInformation, WideFieldsMoveWhatFollows) {
    FakeProbe probe;
    probe.disks.fixedBytes = 70000.0 * 1048576.0;
    const SystemInfoReport report = MeasureSystem(probe);
    EXPECT_EQ(report.fields[3], "70000 Mb");
    EXPECT_EQ(report.code, "A" "W0400" "05" "0085" "0010" "11170" "0320" "0258" "0008" "Y" "Y");
    EXPECT_EQ(report.code.size(), 35u);
}

TEST(SystemInformation, AFailedMeasurementEmptiesTheCodeOnly) {
    FakeProbe probe;
    probe.failDisks = true;
    const SystemInfoReport report = MeasureSystem(probe);
    EXPECT_FALSE(report.ok);
    EXPECT_EQ(report.code, "");
    EXPECT_EQ(report.fields[0], "Windows 95");
    EXPECT_EQ(report.fields[3], "");
    EXPECT_EQ(report.fields[4], "800 by 600 pixels");
    EXPECT_EQ(report.fields[7], "Yes");
}

std::string CpuInfoSample(const std::string& name) {
    std::ifstream in(std::string(VORN_SOURCE_DIR) + "/tests/regwizard/cpuinfo/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Samples of /proc/cpuinfo from processors of both x86 makers, old and new, and one without an x86
// family: the generation they count as, and the processor field and code with a measured speed.
TEST(SystemInformation, ProcessorOfCapturedCpuInfoSamples) {
    struct Case {
        const char* file;
        const char* vendor;
        int family;
        int type;
        const char* shown;     // with 2096 MHz measured
        const char* codePart;  // from position 6
    } cases[] = {
        {"amd-zen5.txt", "AuthenticAMD", 26, 6, "AMD Ryzen 9 9950X 16-Core Processor 2096MHz", "060830"},
        {"amd-zen4.txt", "AuthenticAMD", 25, 6, "AMD EPYC 9654 96-Core Processor 2096MHz", "060830"},
        {"amd-zen2.txt", "AuthenticAMD", 23, 6, "AMD Ryzen 7 3700X 8-Core Processor 2096MHz", "060830"},
        {"amd-k8.txt", "AuthenticAMD", 15, 6, "AMD Athlon(tm) 64 Processor 3200+ 2096MHz", "060830"},
        {"amd-k6.txt", "AuthenticAMD", 5, 5, "AMD-K6(tm) 3D processor 2096MHz", "050830"},
        {"intel-core.txt", "GenuineIntel", 6, 6, "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz 2096MHz", "060830"},
        {"intel-xeon-padded.txt", "GenuineIntel", 6, 6, "Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GHz 2096MHz", "060830"},
        {"intel-netburst.txt", "GenuineIntel", 15, 6, "Intel(R) Pentium(R) 4 CPU 2.80GHz 2096MHz", "060830"},
        {"hygon.txt", "HygonGenuine", 24, 6, "Hygon C86 3185 8-core Processor 2096MHz", "060830"},
        {"arm64.txt", "", -1, -1, "Unknown 2096MHz", "0/0830"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = CpuInfoSample(c.file);
        ASSERT_FALSE(text.empty());
        const ProcessorDescription cpu = ParseCpuInfo(text);
        EXPECT_EQ(cpu.vendor, c.vendor);
        EXPECT_EQ(cpu.family, c.family);
        FakeProbe probe;
        probe.cpuType = ProcessorTypeForFamily(cpu.family);
        EXPECT_EQ(probe.cpuType, c.type);
        probe.cpuName = cpu.modelName;
        probe.cpuSpeed = 2096;
        const SystemInfoReport report = MeasureSystem(probe);
        EXPECT_EQ(report.fields[1], c.shown);
        EXPECT_EQ(report.code.substr(6, 6), c.codePart);
        EXPECT_EQ(report.code.size(), 34u);
    }
}

TEST(SystemInformation, FamiliesMapOntoTheGenerationsOfTheCode) {
    // CPUID leaf 1 signatures: base family 15 adds the extended family.
    EXPECT_EQ(X86FamilyFromSignature(0x00B40F40), 26);  // extended family 11
    EXPECT_EQ(X86FamilyFromSignature(0x000906EA), 6);
    EXPECT_EQ(X86FamilyFromSignature(0x00000F29), 15);
    EXPECT_EQ(X86FamilyFromSignature(0x00000543), 5);
    const std::pair<int, int> families[] = {{-1, -1}, {0, 3}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 6}, {15, 6}, {26, 6}, {270, 6}};
    for (const auto& [family, type] : families)
        EXPECT_EQ(ProcessorTypeForFamily(family), type) << family;
}

#if defined(__x86_64__) || defined(__i386__)
// The processor library reads CPUID, the name comes from /proc/cpuinfo: on this machine they agree.
TEST(SystemInformation, ThisProcessorAgreesWithItsCpuInfo) {
    const ProcessorDescription cpu = ParseCpuInfo(test::ReadText("/proc/cpuinfo"));
    ASSERT_GE(cpu.family, 0);
    CCpuinfDll cpuinf(test::OutputDir());
    EXPECT_EQ(cpuinf.GetCpuType(), ProcessorTypeForFamily(cpu.family));
    LinuxSystemProbe probe(&cpuinf);
    EXPECT_EQ(probe.GetCpuName(), cpu.modelName);
    EXPECT_FALSE(cpu.modelName.empty());
}
#endif

TEST(SystemInformation, ThisMachineAnswersPlausibly) {
    LinuxSystemProbe probe(nullptr);
    const OsVersion os = probe.GetOsVersion();
    EXPECT_EQ(os.platform, 3);
    EXPECT_FALSE(os.name.empty());
    EXPECT_GT(probe.GetRamBytes(), 0u);
    EXPECT_GE(probe.GetDisks().fixedBytes, 0.0);
    EXPECT_EQ(probe.GetCpuType(), -1);
    EXPECT_EQ(probe.GetCpuSpeed(), 0);
}

// The sound test opens ALSA's default device without blocking and gives the silence a bounded
// time to play: a device that takes it answers yes, one that cannot be opened (held by another
// program, or absent) answers no at once. Each case runs in a child with its own ALSA
// configuration, under an alarm, so that a wait with no end fails the case instead of hanging.
TEST(SystemInformation, TheSoundTestAnswersWithoutWaitingOnTheDevice) {
    if (!::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL))
        GTEST_SKIP() << "no ALSA library";
    struct Case {
        const char* what;
        const char* config;
        int answer;  // 1 played, 0 not
    };
    const Case cases[] = {
        {"a device that takes the sound", "pcm.!default { type null }\n", 1},
        {"a card that is not there", "pcm.!default { type hw card 31 device 0 }\n", 0},
    };
    for (const Case& c : cases) {
        const std::string config = ::testing::TempDir() + "/pelreg-alsa-" + std::to_string(::getpid()) + ".conf";
        std::ofstream(config) << c.config;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(10);
            ::setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
            LinuxSystemProbe probe(nullptr);
            ::_exit(probe.TestSoundCard() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        std::remove(config.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": the test did not end by itself";
        EXPECT_EQ(WEXITSTATUS(status), c.answer) << c.what;
    }
}

} // namespace
} // namespace pelreg
