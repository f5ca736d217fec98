#include "regwizard/SystemInfo.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace pelreg {
namespace {

class FakeProbe : public ISystemProbe {
public:
    OsVersion os{1, 4, 0, ""};
    int cpuType = 5;
    int cpuSpeed = 133;
    uint64_t ramBytes = 16ull << 20;
    DiskSummary disks{1024.0 * 1048576.0, true};
    ScreenSize screen{800, 600};
    int colourBits = 8;
    bool sound = true;
    bool failDisks = false;

    OsVersion GetOsVersion() override { return os; }
    int GetCpuType() override { return cpuType; }
    int GetCpuSpeed() override { return cpuSpeed; }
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

} // namespace
} // namespace pelreg
