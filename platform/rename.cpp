/*
 * Tries up to three ways of renaming in turn, going on to the next only when the error suggests
 * the current one is unsupported.
 */
#include "platform/rename.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    int err = errno;
    if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) {
        return err;  // refused, not unknown to the file system
    }
    // A taken name makes link fail with EEXIST, which is returned below.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    err = errno;
    if (err != EPERM && err != ENOSYS && err != EOPNOTSUPP) {
        return err;  // EPERM: a file system without links
    }
    const int claim = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (claim < 0) {
        return errno;
    }
    ::close(claim);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        // Saved before the unlink that removes the empty claimed file, since that call may
        // overwrite errno.
        err = errno;
        ::unlink(to.c_str());
        return err;
    }
    return 0;
}

}  // namespace platform
