/*
 * Creates or empties the file at its final path, and unlinks it on destruction unless Keep has
 * succeeded.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/workbook/shared.h"

namespace platform::workbook::detail {

SaveResult SystemFailure(std::string_view what, int err) {
    return {false, std::string(what) + ": " + std::strerror(err), err};
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    opened_ = fd_ >= 0;
    if (!opened_) {
        open_failure_ = SystemFailure(path, errno);
    }
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    // Tests opened_, not fd_, which CloseFd may already have reset to -1.
    if (opened_ && !kept_) {
        ::unlink(path_.c_str());
    }
}

bool OutputFile::CloseFd() {
    const int fd = fd_;
    // Cleared before close, so the destructor never closes the number twice; a repeated call
    // returns true.
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
}

bool OutputFile::Keep(SaveResult& failure) {
    if (!CloseFd()) {
        failure = SystemFailure(path_, errno);
        return false;
    }
    kept_ = true;
    return true;
}

}  // namespace platform::workbook::detail
