#pragma once
// The filesystem a path lives on: where that volume is mounted, its allocation unit and what kind
// of medium holds it. The wizard's disk queries ask these; free space stays in files.h, behind its
// injectable function.
#include "platform/os/pathResolver.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace vorn::os {

namespace fs = std::filesystem;

// The mount point of the volume holding `path`, or of its nearest existing ancestor (a path that
// does not exist yet lies on the volume its folder would be made on); nullopt for a relative path.
std::optional<fs::path> volumeRoot(const fs::path& path);

// The volume's allocation unit in bytes (what a one-byte file takes at least); nullopt when the
// volume cannot be asked.
std::optional<uint64_t> allocationUnitBytes(const fs::path& path);

// The kind of medium: network for NFS and SMB shares, CD-ROM for ISO 9660 and UDF, RAM disk for
// tmpfs and ramfs, removable when the block device says so, otherwise fixed; None when the path
// does not exist.
DriveKind volumeKind(const fs::path& path);

} // namespace vorn::os
