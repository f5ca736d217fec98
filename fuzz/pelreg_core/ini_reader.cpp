// Settings files are edited by hand and by other programs: any bytes must read without a crash, and a
// write must read back as written while the rest of the file survives it.
#include "regwizard/IniFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& ScratchFile() {
    static const std::string path = [] {
        // Memory-backed when available: every write is synced to disc, and a disc would slow the fuzzer down.
        std::string folder = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/pelreg-ini-fuzz-XXXXXX" : "/tmp/pelreg-ini-fuzz-XXXXXX";
        if (!::mkdtemp(folder.data()))
            std::abort();
        static std::string cleanupFolder = folder;
        std::atexit([] {
            ::unlink((cleanupFolder + "/PELREG.INI").c_str());
            ::rmdir(cleanupFolder.c_str());
        });
        return folder + "/PELREG.INI";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > pelreg::CIniFile::kMaxFileBytes)
        return 0;
    const std::string& path = ScratchFile();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return 0;
    if (size)
        std::fwrite(data, 1, size, file);
    std::fclose(file);

    pelreg::CIniFile ini(path);
    (void)ini.GetString("Configuration", "Application", "");
    (void)ini.GetInt("DialingOptions", "DialOne", 1);
    for (const std::string& section : ini.GetSectionNames())
        (void)ini.GetString(section, "Registered", nullptr);

    // Only the first of several equal keys is read, written or deleted, so the delete must bring back
    // the state before the write only where there was a single one.
    const bool hadKey = ini.GetString("Fuzz", "Key", "absent") != "absent" || ini.GetString("Fuzz", "Key", "") != "";
    if (ini.WriteString("Fuzz", "Key", "value")) {
        if (ini.GetString("Fuzz", "Key", "") != "value")
            __builtin_trap();
        if (!ini.DeleteKey("Fuzz", "Key"))
            __builtin_trap();
        if (!hadKey && ini.GetString("Fuzz", "Key", "absent") != "absent")
            __builtin_trap();
    }
    ::unlink(path.c_str());
    return 0;
}
