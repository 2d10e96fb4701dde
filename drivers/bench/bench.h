// The simulated bench as the stand-in driver libraries see it: the adapters of the three kinds with their
// identity and state, the handles each library has handed out, and the receive side of every adapter on
// the bus. There is one bench in the process, inside libcanbench.so; a driver call holds an Access for
// its whole duration, which locks the bench and reads bench.conf on the first use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "drivers/bench/traffic.h"

#define CANBENCH_API __attribute__((visibility("default")))

namespace canbench {

enum class Kind { canusb = 0, ifcan = 1, kvaser = 2 };
inline constexpr int kKinds = 3;

struct Adapter {
    Kind kind = Kind::canusb;
    // Identity.
    std::string serial_text;  // CANUSB serial number
    std::string version;      // CANUSB version text
    uint32_t port = 0;        // Interface port number
    uint32_t info[9] = {};    // Interface port information
    std::string name;         // Kvaser channel name
    uint64_t card_serial = 0, upc = 0, firmware = 0;
    uint32_t card_number = 0, channel_on_card = 0;
    int64_t stamp_start = 0;  // time stamp at the moment it goes on the bus, in the kind's unit
    std::size_t queue = 0;    // receive queue capacity, frames
    std::shared_ptr<const Bus> bus;
    // State.
    uint32_t faults = 0;
    int32_t bit_rate = 0;  // bit/s
    uint32_t mode = 0;     // CANUSB open flags, Interface mode, Kvaser output mode
    bool listen_only = false;
    uint32_t config[7] = {};  // Interface configuration record
    int init_holder = -1;     // Kvaser handle that holds init access
    int open = 0, on_bus = 0;
    uint64_t opens = 0, closes = 0, reads = 0, delivered = 0, overruns = 0;
};

struct Handle {
    int adapter = -1;  // index among the adapters of its kind
    uint32_t flags = 0;
    std::unique_ptr<Session> session;  // while on the bus
};

enum class ReadResult { frame, none, error };

class CANBENCH_API Bench {
  public:
    std::vector<Adapter>& Adapters(Kind kind) { return adapters_[static_cast<int>(kind)]; }
    Adapter* FindAdapter(Kind kind, int index);

    // Hands out the lowest free handle from first on, for the adapter; -1 when none is left.
    int Open(Kind kind, int adapter, int first);
    Handle* FindHandle(Kind kind, int handle);
    Adapter& AdapterOf(Kind kind, const Handle& handle) { return Adapters(kind)[handle.adapter]; }
    void Close(Kind kind, int handle);
    // The receive side starts anew with the traffic of the adapter's bus from its beginning.
    void GoOnBus(Kind kind, int handle, bool replace_oldest = false);
    void GoOffBus(Kind kind, int handle);
    // Reads one frame of an open handle (counting the call when count_call), applying the read faults.
    ReadResult Read(Kind kind, int handle, Frame& frame, bool count_call = true);
    // What the receive side of an open handle has lost to its full queue since the previous call,
    // and whether the queue is full now. Not counted as a read.
    uint64_t TakeLosses(Kind kind, int handle, bool& full);

    void Journal(std::string entry);

    bool kvaser_initialized = false;
    std::size_t canusb_next = 0;  // position of the CANUSB adapter list

    // Filled by the loader.
    std::vector<Adapter> adapters_[kKinds];
    std::vector<std::shared_ptr<const Bus>> buses_;
    int pace_ = 0;  // 0 paced, 1 fast
    std::vector<std::string> problems_;
    std::deque<std::string> journal_;

  private:
    std::map<int, Handle> handles_[kKinds];
};

// Holds the bench locked; loads it on the first use.
class CANBENCH_API Access {
  public:
    Access();
    ~Access();
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;

    Bench& operator*() const { return *bench_; }
    Bench* operator->() const { return bench_; }

  private:
    std::unique_lock<std::mutex> lock_;
    Bench* bench_;
};

// Text helpers the libraries share for their journal entries.
CANBENCH_API std::string Hex32(uint32_t value);
CANBENCH_API std::string Quoted(const char* text);

}  // namespace canbench
