// Traffic of the simulated buses: frame logs and generators, played in time order into the bounded
// receive queue of an adapter that is on the bus.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace canbench {

inline constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// One frame on a bus. time_us counts from the moment the receiving adapter went on the bus.
struct Frame {
    int64_t time_us = 0;
    uint32_t id = 0;
    bool extended = false;
    bool remote = false;
    uint8_t dlc = 0;
    uint8_t data[8] = {};
    bool lost_before = false;  // frames were lost to a full queue since the previous frame was read
};

// A frame log, read once; its times count from its first frame.
struct FrameLog {
    std::string file;
    std::vector<Frame> frames;
    bool loop = false;
    int64_t gap_us = 0;  // pause between the last frame and the first of the next round
};

enum class ByteRuleKind : uint8_t { constant, counter, walk, ramp, alternate, random };

// How one data byte of a generated frame changes from frame to frame.
struct ByteRule {
    ByteRuleKind kind = ByteRuleKind::constant;
    uint8_t a = 0;       // constant value; counter: step; walk, ramp: lowest; alternate: first value
    uint8_t b = 0;       // counter: highest value; walk, ramp: highest; alternate: second value
    uint32_t every = 1;  // walk, ramp, alternate: frames between two changes
};

// A periodic frame.
struct Generator {
    uint32_t id = 0;
    bool extended = false;
    bool remote = false;
    uint8_t dlc = 0;
    ByteRule bytes[8] = {};
    int64_t period_us = 0;
    int64_t start_us = 0;
    uint64_t count = 0;  // frames in all; 0 without end
    // Silence: no frame from silent_from_us to silent_to_us (kNever: for good), once, or of every
    // silent_every_us when that is above 0.
    bool silent = false;
    int64_t silent_from_us = 0;
    int64_t silent_to_us = 0;
    int64_t silent_every_us = 0;
};

struct Bus {
    std::string name;
    int32_t rate = 0;  // bit/s
    int pace = -1;     // -1 as the bench says, 0 paced by the clock, 1 as fast as read
    std::vector<std::shared_ptr<const FrameLog>> logs;
    std::vector<Generator> generators;
};

// Plays the traffic of one bus in time order, from time 0.
class Player {
  public:
    Player(std::shared_ptr<const Bus> bus, uint32_t seed);

    // Time of the next frame; kNever when nothing more comes.
    int64_t NextTime() const { return heap_.empty() ? kNever : heap_.front().time; }
    // Takes the next frame; only when NextTime() is not kNever.
    void Next(Frame& frame);

  private:
    struct Source {
        const FrameLog* log = nullptr;
        const Generator* gen = nullptr;
        std::size_t index = 0;    // log: next frame; generator: next slot of its period
        int64_t loop_offset = 0;  // log: start of the current round
        uint64_t emitted = 0;     // generator: frames sent
        uint8_t state[8] = {};    // generator: byte states
        uint32_t random = 1;      // generator: random state
    };
    struct Entry {
        int64_t time;
        uint32_t source;
    };
    int64_t SourceTime(Source& source);
    void Emit(Source& source, Frame& frame);
    void Push(uint32_t source);

    std::shared_ptr<const Bus> bus_;
    std::vector<Source> sources_;
    std::vector<Entry> heap_;
};

// The receive side of one adapter that is on the bus: the traffic since it went on the bus, through a
// bounded queue.
class Session {
  public:
    using Clock = std::chrono::steady_clock;

    // bus may be null (an adapter on no bus hears nothing).
    Session(std::shared_ptr<const Bus> bus, std::size_t capacity, bool fast, bool replace_oldest,
            uint32_t seed);

    // Moves the frames that have passed by now into the queue; hears says whether the adapter receives
    // the bus at all (bit rate, output mode). Returns the number of frames lost to a full queue.
    uint64_t Advance(bool hears);
    // Takes the oldest waiting frame.
    bool Pop(Frame& frame);

    std::size_t Waiting() const { return size_; }
    bool Full() const { return size_ == queue_.size(); }
    // The frames lost to a full queue since the previous call.
    uint64_t TakeLost() {
        const uint64_t lost = lost_since_taken_;
        lost_since_taken_ = 0;
        return lost;
    }

  private:
    bool Push(const Frame& frame);  // false: lost

    std::shared_ptr<const Bus> bus_;
    Player player_;
    std::vector<Frame> queue_;
    std::size_t head_ = 0;
    std::size_t size_ = 0;
    bool fast_;
    bool replace_oldest_;
    bool lost_ = false;
    uint64_t lost_since_taken_ = 0;
    Clock::time_point start_;
};

}  // namespace canbench
