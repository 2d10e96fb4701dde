// What the log writer uses of the program around it: the message pump and the status box of the
// user-interface thread, the clock of the hour stamp, the program folder, and how the writer thread
// puts a file on the disk.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "logging/log_text.h"
#include "platform/message_pump.h"

namespace logging {

// What the log output has to say in the status box, by kind: a newer notice of a kind replaces the
// older one, the notices of the other kinds stay.
enum class NoticeKind {
    Dropped,       // the frames dropped because too many failed files waited, in total
    FileFailed,    // a log file that could not be written, and the frames that wait for the next one
    CarriedSaved,  // frames of failed files written after all
    LogFolder,     // the chosen log folder is missing: the desktop takes its place
    SubFolder,     // the comment sub-folder cannot be made or named: the base folder takes its place
};
inline constexpr size_t kNoticeKinds = 5;

struct Notice {
    NoticeKind kind;
    std::string text;
    bool operator==(const Notice&) const = default;
};

// TB_Status as the log output uses it, always on the user-interface thread.
class LogStatus {
  public:
    virtual ~LogStatus() = default;
    virtual void Say(const Notice& notice) = 0;
    // The user-interface thread waits for the log writer, which has files_behind files still to
    // write; 0: the wait is over.
    virtual void Waiting(size_t files_behind) = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    virtual LocalTime Now() const = 0;
};

// The local time of the system.
class SystemClock final : public Clock {
  public:
    LocalTime Now() const override;
};

// Writes all bytes to an open file descriptor; false with errno set when it could not.
using WriteAllFunction = std::function<bool(int fd, std::string_view bytes)>;
// Called with the path of a log file's unfinished file just made, before its contents are written.
using FileHook = std::function<void(const std::string& path)>;

struct LogEnvironment {
    // Pumped now and then while the user-interface thread waits for the writer thread; none: no pump.
    platform::MessagePump* pump = nullptr;
    // TB_Status: failed files, carried and dropped frames, folder fallbacks and waits for the log
    // writer are said here; none: they are not said.
    LogStatus* status = nullptr;
    // The clock of the hour stamp and the date texts; none: the system clock.
    const Clock* clock = nullptr;
    // The program folder of folder mode 0; empty: the folder of the running program.
    std::filesystem::path program_folder;
    // Both run on the writer thread. How the bytes of a comma-separated file reach the disk; empty:
    // write(2).
    WriteAllFunction write_all;
    // Before the contents of every log file (tests and benchmarks slow the writer here); empty: none.
    FileHook file_hook;
};

// Says a notice in the status box; nothing when there is none.
inline void Report(const LogEnvironment& env, NoticeKind kind, const std::string& text) {
    if (env.status != nullptr) {
        env.status->Say({kind, text});
    }
}

}  // namespace logging
