/*
 * Reads whole files up to a limit and replaces files through a temporary neighbour and a rename.
 * The writer and the cleanup build names from the same prefix and suffix length, so a change to
 * the name pattern must keep them in step.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform {
Fd::~Fd() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool Fd::Close() {
    const int fd = fd_;
    // Forgetting the descriptor before closing keeps the destructor from closing the same number
    // again, which might by then belong to another file.
    fd_ = -1;
    return ::close(fd) == 0;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                // A write that returns 0 does not set errno, so a value is put there for callers
                // that report it.
                errno = EIO;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, size_t max_bytes) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    std::string data;
    char buf[65536];
    while (data.size() < max_bytes) {
        // The last read is cut to what the limit leaves: with a limit of 100000, the reads ask for
        // at most 65536 and then 34464 bytes.
        const size_t want = std::min(sizeof buf, max_bytes - data.size());
        const ssize_t n = ::read(fd.get(), buf, want);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A read error discards what was gathered so far, so a caller never takes a partial
            // read for the content.
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        data.append(buf, static_cast<size_t>(n));
    }
    return data;
}

namespace {

// A temporary file of WriteFileAtomically(folder/target) is named ".<target>.tesmaro-save-" and
// six letters or digits as mkstemp picks them: hidden, and with a marker that no one gives a file of
// their own, so that only these are taken for what a killed save left.
constexpr std::string_view kTemporaryMarker = ".tesmaro-save-";
constexpr std::string_view kTemporaryPicked = "XXXXXX";

std::string TemporaryPrefixOf(std::string_view target) {
    return "." + std::string(target) + std::string(kTemporaryMarker);
}

// For the target "a.txt" the prefix has 20 characters, so only names of exactly 26 match, the last
// six being ASCII letters or digits.
bool IsTemporaryNameOf(std::string_view name, std::string_view target) {
    const std::string prefix = TemporaryPrefixOf(target);
    if (name.size() != prefix.size() + kTemporaryPicked.size() || !name.starts_with(prefix)) {
        return false;
    }
    const std::string_view picked = name.substr(prefix.size());
    return std::all_of(picked.begin(), picked.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

}  // namespace

WriteOutcome WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    // The temporary file lies in the target's own folder because rename cannot cross file systems.
    // mkstemp replaces the six X characters in place, so tmp holds the real name afterwards.
    std::string tmp =
        (path.parent_path() / (TemporaryPrefixOf(path.filename().string()) + std::string(kTemporaryPicked)))
            .string();
    Fd fd(::mkstemp(tmp.data()));
    if (fd.get() < 0) {
        return {errno};
    }
    ::fchmod(fd.get(), 0644);
    int error = 0;
    // The flush comes before the rename, so the new name is not given to content that has not
    // reached the disk.
    if (!WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
        error = errno;
    }
    // The descriptor is closed even after a failure, but the first error is the one kept.
    if (!fd.Close() && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    // The error was saved beforehand, so unlink may change errno without affecting the result.
    if (error != 0) {
        ::unlink(tmp.c_str());
    }
    return {error};
}

void RemoveUnfinishedWrites(const std::filesystem::path& path) {
    const std::string target = path.filename().string();
    std::error_code ec;
    // Iteration uses error codes, so an unreadable folder ends the loop quietly.
    for (std::filesystem::directory_iterator it(path.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code ignored;
        // symlink_status does not follow links, so a symbolic link with a matching name is left
        // alone.
        if (IsTemporaryNameOf(it->path().filename().string(), target) &&
            it->symlink_status(ignored).type() == std::filesystem::file_type::regular) {
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

}  // namespace platform
