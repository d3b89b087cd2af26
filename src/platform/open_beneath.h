// Opening a file by a relative name beneath a folder without following any symbolic link on
// the way: names that come from outside (a script's capture file) must not lead out of the
// program folder, neither by ".." nor through a linked folder or file. Where the kernel has
// openat2 it resolves the folders itself (RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS); elsewhere
// they are walked one by one, each opened with O_NOFOLLOW | O_DIRECTORY. The last name is
// opened with O_NOFOLLOW in either case.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace korvane {

// How the folders of the name are resolved: by the kernel where it can (falling back to the
// walk when the kernel has no openat2), or always by the walk (for tests of the walk).
enum class BeneathResolution { Kernel, Walk };

// The folder that holds the last name of `relative`, beneath `folder`, opened as O_PATH for
// openat, fstatat and unlinkat; that last name goes to `leaf`. `folder` itself is opened as
// given (a link to it is the user's own choice); every folder step of `relative` must be a
// real folder. Refused with EXDEV: an empty or absolute name, or one with a ".." step; with
// EISDIR: a name that ends in a folder ("logs/", "logs/."). A link on the way gives ELOOP.
// Returns the descriptor, or -1 with errno.
int OpenFolderBeneath(const std::string& folder, std::string_view relative, std::string& leaf,
                      BeneathResolution resolution = BeneathResolution::Kernel);

// Opens `relative` beneath `folder` as OpenFolderBeneath resolves it, with open's `flags` and
// `mode` (O_NOFOLLOW and O_CLOEXEC are added). Returns the descriptor, or -1 with errno.
int OpenBeneath(const std::string& folder, std::string_view relative, int flags, mode_t mode,
                BeneathResolution resolution = BeneathResolution::Kernel);

}  // namespace korvane
