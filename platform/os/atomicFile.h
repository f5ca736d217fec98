#pragma once
// Replacing a file so that it is never half written. Saves, turn files and settings are
// rewritten whole: the new contents go to a temporary file in the same folder, reach the
// disc, and only then take the old name in one rename. A full disc, a read-only folder or a
// crash at any point leaves the previous file exactly as it was.
#include <cstddef>
#include <filesystem>
#include <functional>

namespace vorn::os {

namespace fs = std::filesystem;

// Replaces (or creates) `path` with `size` bytes of `data`. Answers 0 when the new file is
// in place, else an errno code, and then the old file is untouched: ENOSPC when the folder's
// free space (as freeSpaceBytes reports it) is smaller than the file, EISDIR when `path` is
// a folder itself, or whatever the open, write, flush or rename said. Any other entry at
// `path` (a symbolic link to a file, to a folder or to nothing, a pipe, a device) is replaced
// as an entry by the new file: it is never opened or written through, and what a link points
// to stays as it was.
// The temporary file is named "." + the file's name + a suffix, so that listings by
// extension never show it, and it is removed on every failure this process survives.
int replaceFile(const fs::path& path, const void* data, size_t size);

// Removes what replaceFile left in `folder` when its process died between creating its
// temporary and the rename: files named as its temporaries ("." + name + "." + pid + "-" +
// number + "-" + attempt + ".tmp") whose process is gone. A temporary of another running
// process (two copies of the program may share a folder) is left alone, unless it is older
// than a day, when its number belongs to a later process. This process's own number counts as
// gone: call it before this process replaces files in the folder. Nothing else is touched,
// and links and folders never. Answers the number of files removed.
int removeStaleTemporaries(const fs::path& folder);

// For tests: runs after the new contents are flushed to the temporary file and before the
// rename, with the temporary's path. A test ends the process here to see what a crash
// between write and rename leaves. An empty function removes it.
void setBeforeReplaceRenameHook(std::function<void(const fs::path& temporary)> hook);

} // namespace vorn::os
