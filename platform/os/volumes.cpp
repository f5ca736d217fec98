#include "platform/os/volumes.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace vorn::os {
namespace {

// Filesystem magic numbers (linux/magic.h, and the CIFS/SMB2 ones of their drivers).
constexpr unsigned long kNfs = 0x6969;
constexpr unsigned long kSmb = 0x517B;
constexpr unsigned long kCifs = 0xFF534D42;
constexpr unsigned long kSmb2 = 0xFE534D42;
constexpr unsigned long kCoda = 0x73757245;
constexpr unsigned long kAfs = 0x5346414F;
constexpr unsigned long kIso9660 = 0x9660;
constexpr unsigned long kUdf = 0x15013346;
constexpr unsigned long kTmpfs = 0x01021994;
constexpr unsigned long kRamfs = 0x858458F6;

std::optional<fs::path> nearestExisting(const fs::path& path, struct stat& info) {
    if (!path.is_absolute())
        return std::nullopt;
    fs::path at = path.lexically_normal();
    while (::stat(at.c_str(), &info) != 0) {
        if (at == at.root_path())
            return std::nullopt;
        at = at.parent_path();
    }
    return at;
}

bool readsOne(const std::string& file) {
    std::ifstream in(file);
    char c = 0;
    return in.get(c) && c == '1';
}

// A partition's own folder holds no "removable"; its disk's folder (the parent) does.
bool isRemovableDevice(dev_t device) {
    const std::string base = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    return readsOne(base + "/removable") || readsOne(base + "/../removable");
}

} // namespace

std::optional<fs::path> volumeRoot(const fs::path& path) {
    struct stat info {};
    std::optional<fs::path> at = nearestExisting(path, info);
    if (!at)
        return std::nullopt;
    // Climb while the parent is still on the same device: the last folder before the device
    // changes is where the volume is mounted.
    fs::path root = *at;
    while (root != root.root_path()) {
        const fs::path parent = root.parent_path();
        struct stat parentInfo {};
        if (::stat(parent.c_str(), &parentInfo) != 0 || parentInfo.st_dev != info.st_dev)
            break;
        root = parent;
    }
    return root;
}

std::optional<uint64_t> allocationUnitBytes(const fs::path& path) {
    struct statvfs info {};
    if (::statvfs(path.c_str(), &info) != 0)
        return std::nullopt;
    const uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    return unit ? std::optional<uint64_t>(unit) : std::nullopt;
}

DriveKind volumeKind(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return DriveKind::None;
    struct statfs fsInfo {};
    if (::statfs(path.c_str(), &fsInfo) == 0) {
        switch (static_cast<unsigned long>(fsInfo.f_type) & 0xFFFFFFFFul) {
        case kNfs:
        case kSmb:
        case kCifs:
        case kSmb2:
        case kCoda:
        case kAfs: return DriveKind::Network;
        case kIso9660:
        case kUdf: return DriveKind::CdRom;
        case kTmpfs:
        case kRamfs: return DriveKind::RamDisk;
        default: break;
        }
    }
    return isRemovableDevice(info.st_dev) ? DriveKind::Removable : DriveKind::Fixed;
}

} // namespace vorn::os
