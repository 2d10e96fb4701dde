// Reading a bench configuration (bench.conf syntax) and the candump frame logs it names.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/bench/bench.h"
#include "drivers/bench/traffic.h"

namespace canbench {

inline constexpr std::size_t kMaxConfigBytes = 1 << 20;
inline constexpr std::size_t kMaxLineLength = 1024;
inline constexpr std::size_t kMaxLogFrames = 2000000;
inline constexpr std::size_t kMaxProblems = 1000;
inline constexpr std::size_t kDefaultQueue = 4096;

// Problems found while reading, as "file:line: text", each also written to stderr.
class Problems {
  public:
    void Add(const std::string& file, std::size_t line, const std::string& text);
    const std::vector<std::string>& List() const { return list_; }

  private:
    std::vector<std::string> list_;
    std::size_t dropped_ = 0;
};

// Fills bench with the adapters and buses of a configuration text; label names the text in problems,
// base_dir is where relative log paths start.
void LoadConfig(std::string_view text, const std::string& label, const std::filesystem::path& base_dir,
                Bench& bench, Problems& problems);

// Reads a candump log file; nullptr (and a problem) when it cannot be read.
std::shared_ptr<FrameLog> ReadFrameLog(const std::filesystem::path& file, Problems& problems);
// Parses one candump log line; false with the reason when it is malformed.
bool ParseLogLine(std::string_view line, int64_t& time_us, Frame& frame, std::string& error);

}  // namespace canbench
