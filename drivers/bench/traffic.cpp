/*
 * Plays the logs and generators of one bus as a single stream of frames in time order and buffers
 * them for a reader. Player holds one heap entry for each source that still has a frame to send;
 * taking the earliest frame advances that source and queues its next time. Session moves due
 * frames from its Player into a fixed-size ring when Advance is called, and Pop takes them out
 * from the other end. Sources hold raw pointers into the bus, which the shared pointer in Player
 * keeps alive.
 */
#include "drivers/bench/traffic.h"

#include <algorithm>
#include <cstring>

namespace canbench {

namespace {

constexpr int64_t kShortestRound = 1000;  // a looping log repeats at most every millisecond

// The standard heap functions keep the largest element in front, so ordering by "later" puts the
// earliest time there. Equal times go to the lower source index, which keeps playback order
// repeatable.
bool HeapAfter(int64_t time_a, uint32_t source_a, int64_t time_b, uint32_t source_b) {
    return time_a != time_b ? time_a > time_b : source_a > source_b;
}

// Xorshift step: a zero state would stay zero forever, so callers must start from a nonzero one.
uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Slot k of a generator's period, or kNever past the end of time.
int64_t SlotTime(const Generator& gen, uint64_t k) {
    // Dividing first keeps the multiplication below from overflowing.
    if (k > static_cast<uint64_t>((kNever - gen.start_us) / gen.period_us)) {
        return kNever;
    }
    return gen.start_us + static_cast<int64_t>(k) * gen.period_us;
}

// The end of the silence that holds t, or -1 when t is not silent.
int64_t SilenceEnd(const Generator& gen, int64_t t) {
    if (!gen.silent) {
        return -1;
    }
    if (gen.silent_every_us <= 0) {
        return t >= gen.silent_from_us && t < gen.silent_to_us ? gen.silent_to_us : -1;
    }
    // The window repeats, with its bounds measured inside each cycle. With every 1000, from 200
    // and to 500, t = 2300 has phase 300 and round 2000, so the silence ends at 2500.
    const int64_t phase = t % gen.silent_every_us;
    if (phase < gen.silent_from_us || phase >= gen.silent_to_us) {
        return -1;
    }
    const int64_t round = t - phase;
    return round > kNever - gen.silent_to_us ? kNever : round + gen.silent_to_us;
}

}  // namespace

Player::Player(std::shared_ptr<const Bus> bus, uint32_t seed) : bus_(std::move(bus)) {
    if (!bus_) {
        return;
    }
    for (const auto& log : bus_->logs) {
        if (log && !log->frames.empty()) {
            Source source;
            source.log = log.get();
            sources_.push_back(source);
        }
    }
    for (const auto& gen : bus_->generators) {
        Source source;
        source.gen = &gen;
        // The source's position is mixed in so that two generators with the same id and seed still
        // start from different states.
        source.random = (gen.id * 2654435761u) ^ (seed * 40503u) ^ static_cast<uint32_t>(sources_.size());
        if (source.random == 0) {
            source.random = 1;
        }
        for (int i = 0; i < 8; ++i) {
            const ByteRule& rule = gen.bytes[i];
            switch (rule.kind) {
                case ByteRuleKind::walk:
                    source.state[i] = static_cast<uint8_t>((rule.a + rule.b) / 2);
                    break;
                case ByteRuleKind::ramp:
                    source.state[i] = rule.a;
                    break;
                default:
                    break;
            }
        }
        sources_.push_back(source);
    }
    heap_.reserve(sources_.size());
    for (uint32_t i = 0; i < sources_.size(); ++i) {
        Push(i);
    }
}

// Gives the time of the source's next frame, or kNever when it is finished. For a generator this
// also moves index past silent slots, while emitted stays put, so skipped slots neither use up
// count nor advance the byte rules.
int64_t Player::SourceTime(Source& source) {
    if (source.log) {
        if (source.index >= source.log->frames.size()) {
            return kNever;
        }
        const int64_t t = source.log->frames[source.index].time_us;
        return source.loop_offset > kNever - t ? kNever : source.loop_offset + t;
    }
    const Generator& gen = *source.gen;
    if (gen.count != 0 && source.emitted >= gen.count) {
        return kNever;
    }
    // Skip the slots that fall into a silence.
    for (;;) {
        const int64_t t = SlotTime(gen, source.index);
        if (t == kNever) {
            return kNever;
        }
        const int64_t end = SilenceEnd(gen, t);
        if (end < 0) {
            return t;
        }
        if (end == kNever) {
            return kNever;
        }
        // Rounds up to the first slot at or after the end of the silence: start 0, period 100 and
        // end 250 give slot 3, at 300. Taking at least index + 1 guarantees progress.
        const int64_t slots = (end - gen.start_us + gen.period_us - 1) / gen.period_us;
        source.index = static_cast<std::size_t>(std::max<int64_t>(slots, source.index + 1));
    }
}

void Player::Push(uint32_t source) {
    const int64_t t = SourceTime(sources_[source]);
    if (t == kNever) {
        return;
    }
    heap_.push_back({t, source});
    std::push_heap(heap_.begin(), heap_.end(), [](const Entry& a, const Entry& b) {
        return HeapAfter(a.time, a.source, b.time, b.source);
    });
}

// Pops without checking for an empty heap, so a caller must first see from NextTime that a frame
// is pending.
void Player::Next(Frame& frame) {
    std::pop_heap(heap_.begin(), heap_.end(), [](const Entry& a, const Entry& b) {
        return HeapAfter(a.time, a.source, b.time, b.source);
    });
    const Entry entry = heap_.back();
    heap_.pop_back();
    Emit(sources_[entry.source], frame);
    // Emit overwrites the whole frame, so the playback time has to be set after it. Push comes
    // last because it needs the index that Emit advanced.
    frame.time_us = entry.time;
    Push(entry.source);
}

void Player::Emit(Source& source, Frame& frame) {
    if (source.log) {
        const FrameLog& log = *source.log;
        frame = log.frames[source.index];
        ++source.index;
        if (source.index >= log.frames.size() && log.loop) {
            // A last frame at 5000 with a gap of 200 shifts the next round by 5200. The minimum
            // keeps a log whose frames all sit at time 0 from repeating without time advancing.
            const int64_t round = std::max(log.frames.back().time_us + log.gap_us, kShortestRound);
            source.index = 0;
            source.loop_offset = source.loop_offset > kNever / 2 ? kNever : source.loop_offset + round;
        }
        return;
    }
    const Generator& gen = *source.gen;
    frame = Frame{};
    frame.id = gen.id;
    frame.extended = gen.extended;
    frame.remote = gen.remote;
    frame.dlc = gen.dlc;
    const uint64_t n = source.emitted;
    for (int i = 0; i < gen.dlc && !gen.remote; ++i) {
        const ByteRule& rule = gen.bytes[i];
        uint8_t& state = source.state[i];
        // With every = 3 the value changes after frames 2, 5, 8 and so on, so each value lasts
        // three frames. Only walk and ramp use this.
        const bool change = rule.every <= 1 || (n + 1) % rule.every == 0;
        switch (rule.kind) {
            case ByteRuleKind::constant:
                frame.data[i] = rule.a;
                break;
            case ByteRuleKind::counter:
                frame.data[i] = state;
                // Here a is the step and b the highest value: a = 1 and b = 15 wrap from 15 to 0.
                // The unsigned sum keeps b = 255 from giving a zero divisor.
                state = static_cast<uint8_t>((static_cast<unsigned>(state) + rule.a) % (rule.b + 1u));
                break;
            case ByteRuleKind::walk:
                frame.data[i] = state;
                if (change) {
                    const uint32_t r = NextRandom(source.random) % 3;
                    if (r == 0 && state > rule.a) {
                        --state;
                    } else if (r == 2 && state < rule.b) {
                        ++state;
                    }
                }
                break;
            case ByteRuleKind::ramp:
                frame.data[i] = state;
                if (change) {
                    state = state >= rule.b ? rule.a : static_cast<uint8_t>(state + 1);
                }
                break;
            case ByteRuleKind::alternate:
                frame.data[i] = (n / std::max<uint32_t>(rule.every, 1)) % 2 == 0 ? rule.a : rule.b;
                break;
            case ByteRuleKind::random:
                frame.data[i] = static_cast<uint8_t>(NextRandom(source.random) >> 7);
                break;
        }
    }
    ++source.emitted;
    ++source.index;
}

// Queue capacity is at least 1, since the ring arithmetic needs a cell to work with. The vector
// never grows; its size is the capacity.
Session::Session(std::shared_ptr<const Bus> bus, std::size_t capacity, bool fast, bool replace_oldest,
                 uint32_t seed)
    : bus_(bus),
      player_(std::move(bus), seed),
      queue_(std::max<std::size_t>(capacity, 1)),
      fast_(fast),
      replace_oldest_(replace_oldest),
      start_(Clock::now()) {}

// Returns false whenever a frame was lost, even if the new one was stored in place of the oldest.
bool Session::Push(const Frame& frame) {
    const size_t capacity = queue_.size();
    const auto slot = [&](size_t offset) {
        const size_t i = head_ + offset;
        return i >= capacity ? i - capacity : i;
    };
    if (size_ == capacity) {
        lost_ = true;
        ++lost_since_taken_;
        if (!replace_oldest_) {
            return false;
        }
        head_ = slot(1);
        // Moving head_ frees the oldest cell, which is now the last slot. With capacity 4 and
        // head_ going from 0 to 1, slot(3) wraps to cell 0.
        queue_[slot(size_ - 1)] = frame;
        return false;
    }
    queue_[slot(size_)] = frame;
    ++size_;
    return true;
}

uint64_t Session::Advance(bool hears) {
    Frame frame;
    if (fast_) {
        // Fast mode ignores the clock and produces one frame only once the queue is empty, so the
        // reader sets the pace and nothing overflows.
        if (hears && size_ == 0 && player_.NextTime() != kNever) {
            player_.Next(frame);
            Push(frame);
        }
        return 0;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_);
    const int64_t now = elapsed.count();
    uint64_t lost = 0;
    while (player_.NextTime() <= now) {
        player_.Next(frame);
        // Due frames are consumed even when nobody hears them, so playback keeps up with the
        // clock; those are not counted as lost.
        if (hears && !Push(frame)) {
            ++lost;
        }
    }
    return lost;
}

bool Session::Pop(Frame& frame) {
    if (size_ == 0) {
        return false;
    }
    frame = queue_[head_];
    head_ = head_ + 1 == queue_.size() ? 0 : head_ + 1;
    --size_;
    // The first frame taken after a loss carries the mark, which is then cleared until another
    // loss.
    frame.lost_before = lost_;
    lost_ = false;
    return true;
}

}  // namespace canbench
