/*
 * Writes go to a uniquely named file beside the target, which Commit renames over the target in
 * one step; without a successful Commit the destructor unlinks it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/workbook/shared.h"

namespace platform::workbook::detail {

SaveResult SystemFailure(std::string_view what, int err) {
    return {false, std::string(what) + ": " + std::strerror(err), err};
}

// The suffix keeps both names in one directory, as rename cannot cross file systems.
TempFile::TempFile(const std::string& path) : target_(path), name_(path + ".XXXXXX") {
    fd_ = ::mkstemp(name_.data());
    if (fd_ < 0) {
        open_failure_ = SystemFailure(path, errno);
        // Leaves the destructor nothing to unlink.
        name_.clear();
        return;
    }
    ::fchmod(fd_, 0644);
}

TempFile::~TempFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!committed_ && !name_.empty()) {
        ::unlink(name_.c_str());
    }
}

bool TempFile::CloseFd() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

bool TempFile::Commit(SaveResult& failure) {
    // Closing before the rename lets a late write error leave the target untouched.
    if (!CloseFd()) {
        failure = SystemFailure(name_, errno);
        return false;
    }
    if (::rename(name_.c_str(), target_.c_str()) != 0) {
        failure = SystemFailure(target_, errno);
        return false;
    }
    committed_ = true;
    return true;
}

}  // namespace platform::workbook::detail
