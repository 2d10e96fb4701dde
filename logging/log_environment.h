// What the log writer uses of the program around it while it writes files: the message pump, the
// status box for its failure reports, the clock of the hour stamp and the program folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "logging/log_text.h"
#include "platform/message_pump.h"
#include "platform/text_box.h"

namespace logging {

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

struct LogEnvironment {
    // Pumped once per taken file number and once before a workbook is saved; none: no pump.
    platform::MessagePump* pump = nullptr;
    // TB_Status: failed files, carried frames and sub-folder fallbacks are reported here.
    platform::TextBox* status = nullptr;
    // The clock of the hour stamp and the date texts; none: the system clock.
    const Clock* clock = nullptr;
    // The program folder of folder mode 0; empty: the folder of the running program.
    std::filesystem::path program_folder;
    // How the bytes of a comma-separated file reach the disk; empty: write(2).
    WriteAllFunction write_all;
};

}  // namespace logging
