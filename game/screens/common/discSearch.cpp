/*
 * Gives the game a disc drive and remembers its letter. configureDiscDrive changes the platform's
 * drive table so that a folder stands in for the CD-ROM; findCdDrive then searches for the marker
 * file and stores the result in cdDriveLetter, from which cdPathCallback builds its prefixes.
 * Until a search has found a disc, the callback gives empty strings.
 */
#include "game/screens/common/discSearch.h"

#include "engine/core/xDebug.h"
#include "engine/core/xcFile.h"
#include "platform/os/pathResolver.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

char cdDriveLetter = 0;
int16_t cdMusicEnabled = 0;

namespace {
constexpr char kDiscDrive = 'D';
} // namespace

std::string configureDiscDrive() {
    const char* own = std::getenv("TAVIK_DRIVE_D");
    if (own != nullptr && own[0] != '\0') return {};
    const auto resolver = vorn::os::currentPathResolver();
    vorn::os::PathRoots roots = resolver->roots();
    std::filesystem::path disc;
    if (const char* chosen = std::getenv("TAVIK_DISC_DIR"); chosen != nullptr && chosen[0] != '\0') disc = chosen;
    else disc = roots.dataDir / "disc";
    // With an error code the test does not throw: a missing or unreadable folder simply counts as
    // no folder.
    std::error_code ec;
    if (!std::filesystem::is_directory(disc, ec)) return {};
    // Drives are indexed from A, so 'D' - 'A' selects entry 3.
    auto& drive = roots.drives[static_cast<size_t>(kDiscDrive - 'A')];
    // A repeated call ends here, answering the folder without installing another resolver.
    if (drive.kind == vorn::os::DriveKind::CdRom && drive.root == disc) return disc.string();
    drive.kind = vorn::os::DriveKind::CdRom;
    drive.root = disc;
    // roots is a local copy, so the new mapping counts only once a resolver built from it is
    // installed.
    vorn::os::setPathResolver(std::make_shared<vorn::os::PathResolver>(roots));
    return disc.string();
}

char findCdDrive() {
    cdDriveLetter = xFindDriveWithFile(kDiscMarkerFile, xk_DRIVE_CDROM);
    // Set even when no disc was found: it records that the search ran, not that it succeeded.
    cdMusicEnabled = 1;
    if (cdDriveLetter != 0) xDebugPrintf(2, "findCdDrive: disc in %c:\n", cdDriveLetter);
    else xDebugPrintf(2, "findCdDrive: no disc\n");
    return cdDriveLetter;
}

std::string cdPathCallback(int32_t kind, const char*) {
    if (cdDriveLetter == 0) return {};
    // The longest result, "D:\Startup\", takes 11 characters and a terminator; the zero fill makes
    // other kinds come out empty.
    char buffer[16] = {};
    if (kind == 2) std::snprintf(buffer, sizeof buffer, "%c:\\", cdDriveLetter);
    else if (kind == 3) std::snprintf(buffer, sizeof buffer, "%c:\\Startup\\", cdDriveLetter);
    return buffer;
}
