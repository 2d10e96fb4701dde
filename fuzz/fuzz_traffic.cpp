// A candump frame log as the bench reads it, named by a log line of a bench configuration: any file
// loads without a crash; each of its lines gives a frame or a problem that names the line; the frames
// are those the lines say, in order, their times counting from 0 and never going back; and every
// frame that an adapter on the bus receives from it, once through and looping, is a CAN frame
// (at most 8 data bytes, none in a remote frame, an identifier of 11 or 29 bits by its kind).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "drivers/bench/config.h"
#include "fuzz/can_frame_check.h"
#include "fuzz/fuzz_support.h"

namespace {

using fuzzsupport::Check;

constexpr const char* kLogName = "traffic.log";
constexpr int64_t kShortestRound = 1000;  // the bench's shortest round of a looping log

bool SameFrame(const canbench::Frame& a, const canbench::Frame& b) {
    return a.id == b.id && a.extended == b.extended && a.remote == b.remote && a.dlc == b.dlc &&
           std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

// What the lines of the file say, each line on its own: the frames with their times from the first
// frame's (a time before the line above taken as that one's), and the numbers of the lines refused.
struct Expected {
    std::vector<canbench::Frame> frames;
    std::vector<size_t> refused;
};

Expected FromLines(std::string_view text) {
    Expected e;
    bool have_origin = false;
    int64_t origin = 0;
    int64_t previous = 0;
    size_t number = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (line.size() > canbench::kMaxLineLength) {
            e.refused.push_back(number);
            continue;
        }
        if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
            continue;
        }
        int64_t t = 0;
        canbench::Frame frame;
        std::string error;
        if (!canbench::ParseLogLine(line, t, frame, error)) {
            Check(!error.empty(), "a refused line says why");
            e.refused.push_back(number);
            continue;
        }
        if (!have_origin) {
            origin = t;
            have_origin = true;
        }
        previous = std::max(previous, t - origin);
        frame.time_us = previous;
        e.frames.push_back(frame);
    }
    return e;
}

// The line numbers of the problems about the file, apart from the times taken from the line above.
std::vector<size_t> RefusedLines(const canbench::Problems& problems, const std::string& file) {
    std::vector<size_t> lines;
    const std::string prefix = file + ":";
    for (const std::string& p : problems.List()) {
        if (p.compare(0, prefix.size(), prefix) != 0 || p.find("earlier than the line before") != p.npos) {
            continue;
        }
        lines.push_back(std::strtoull(p.c_str() + prefix.size(), nullptr, 10));
    }
    return lines;
}

// Blank lines before the input, so that its lines meet the ends of the reader's 4096-byte blocks
// at any place, with inputs shorter than a block.
std::string Padding(const uint8_t* data, size_t size) {
    size_t left = (size * 37 + (size > 0 ? data[0] * 16u : 0u)) % 4096;
    std::string pad;
    while (left > 0) {
        const size_t blanks = std::min<size_t>(left - 1, 1000);
        pad.append(blanks, ' ');
        pad += '\n';
        left -= blanks + 1;
    }
    return pad;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes = Padding(data, size) + std::string(reinterpret_cast<const char*>(data), size);
    const std::string_view text = bytes;
    const std::filesystem::path file = fuzzsupport::WorkFolder() / kLogName;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;

    canbench::Bench bench;
    canbench::Problems problems;
    const std::string conf = std::string("bus b rate=500\nlog b ") + kLogName + " loop\n";
    canbench::LoadConfig(conf, "bench.conf", fuzzsupport::WorkFolder(), bench, problems);
    Check(bench.buses_.size() == 1 && bench.buses_[0]->logs.size() == 1, "a frame log that exists is read");
    const canbench::FrameLog& log = *bench.buses_[0]->logs[0];

    const Expected expected = FromLines(text);
    // Past kMaxProblems the problems are no longer listed one by one.
    const std::vector<size_t> refused = RefusedLines(problems, file.string());
    if (problems.List().size() < canbench::kMaxProblems) {
        Check(refused == expected.refused, "each refused line is said with its number");
    } else {
        Check(refused.size() <= expected.refused.size() &&
                  std::equal(refused.begin(), refused.end(), expected.refused.begin()),
              "each refused line is said with its number");
    }
    Check(log.frames.size() == expected.frames.size(), "each line that reads as a frame gives one");
    for (size_t i = 0; i < log.frames.size(); ++i) {
        Check(SameFrame(log.frames[i], expected.frames[i]) &&
                  log.frames[i].time_us == expected.frames[i].time_us,
              "the frames are those of the lines, in order, their times from 0 never going back");
    }

    // An adapter on the bus, read as fast as it goes: two rounds of the log and a frame of the third.
    const size_t n = log.frames.size();
    const int64_t round = n == 0 ? 0 : std::max(log.frames.back().time_us, kShortestRound);
    canbench::Session session(bench.buses_[0], 4, true, false, 1);
    int64_t last = 0;
    for (size_t k = 0; k < 2 * n + (n > 0 ? 1 : 0); ++k) {
        session.Advance(true);
        canbench::Frame frame;
        Check(session.Pop(frame), "an adapter on the bus receives the log's frames");
        Check(fuzzcheck::WellFormed(frame) && frame.time_us >= last,
              "a received frame is a CAN frame, in time order");
        const canbench::Frame& logged = log.frames[k % n];
        Check(
            SameFrame(frame, logged) && frame.time_us == logged.time_us + static_cast<int64_t>(k / n) * round,
            "a looping log repeats its frames round after round");
        last = frame.time_us;
    }
    if (n == 0) {
        session.Advance(true);
        canbench::Frame frame;
        Check(!session.Pop(frame), "a log without frames gives none");
    }
    return 0;
}
