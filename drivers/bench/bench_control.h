// Control of the simulated bench behind the stand-in driver libraries libcanusbdrv.so, libIFCan.so and
// libcanlib32.so, for tests and benchmarks. Exported by libcanbench.so with C linkage; a test links
// libcanbench.so (or binds these functions by name) and shares the one bench with the driver libraries
// that it loads.
//
// Without any call here the bench is read lazily, on the first use, from bench.conf beside
// libcanbench.so (its syntax is described at the top of the shipped drivers/bench.conf).
//
// Adapters are named by kind and index: the index counts the adapters of one kind from 0 in the order of
// their lines in the bench configuration (for Kvaser that is the channel number).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int BENCH_CANUSB = 1;
inline constexpr int BENCH_IFCAN = 2;
inline constexpr int BENCH_KVASER = 3;

// Fault switches of one adapter, as a bit mask. They act from the next driver call on.
inline constexpr uint32_t BENCH_FAULT_OPEN = 1u << 0;    // the adapter does not open
inline constexpr uint32_t BENCH_FAULT_INFO = 1u << 1;    // version, port information, card data fail
inline constexpr uint32_t BENCH_FAULT_NAME = 1u << 2;    // the Kvaser channel name fails
inline constexpr uint32_t BENCH_FAULT_CONFIG = 1u << 3;  // CanGetConfig, canSetBusParams fail
inline constexpr uint32_t BENCH_FAULT_READ = 1u << 4;    // every read returns an error status
inline constexpr uint32_t BENCH_FAULT_MUTE = 1u << 5;    // reads find no frame, forever (stops answering)
inline constexpr uint32_t BENCH_FAULT_CLOSE = 1u << 6;   // the close returns an error status (and closes)
inline constexpr uint32_t BENCH_FAULT_SETUP = 1u << 7;   // CanSetConfig, canSetBusOutputControl fail
inline constexpr uint32_t BENCH_FAULT_BUS_ON = 1u << 8;  // CanActivate, canBusOn fail

// What one adapter has been through since the bench was loaded.
struct bench_adapter_state {
    int32_t open;         // handles open on it now
    int32_t on_bus;       // handles receiving now (CANUSB open, Interface active, Kvaser bus on)
    int32_t bit_rate;     // bit/s it was last set to (open, configuration, bus parameters); 0 never
    int32_t bus_rate;     // bit/s of the bus it is attached to; 0 when on no bus
    int32_t listen_only;  // 1 after the Interface listen-only mode or the Kvaser silent output mode
    uint32_t mode;        // Interface: the mode last set; Kvaser: the output mode last set; CANUSB: flags
    uint32_t faults;      // BENCH_FAULT_ mask
    uint32_t reserved;
    uint64_t opens;      // successful opens
    uint64_t closes;     // successful closes
    uint64_t reads;      // read calls
    uint64_t delivered;  // frames handed out by reads
    uint64_t overruns;   // frames lost because the receive queue was full
};

extern "C" {

// Replaces the bench by one read from text (bench.conf syntax). Relative traffic paths are taken from
// base_dir (nullptr: the folder of libcanbench.so). Every open handle becomes invalid and the problem
// list and the journal start anew. Result: the number of problems reported (0 for a clean text).
int bench_load_text(const char* text, const char* base_dir);

// Drops the current bench; the next use reads bench.conf beside libcanbench.so again.
void bench_reset(void);

// Problems of the current bench ("file:line: text"). bench_problem writes problem index, NUL-terminated
// and cut to size, and returns its full length, or -1 for an index out of range.
int bench_problem_count(void);
int bench_problem(int index, char* buffer, std::size_t size);

// Number of adapters of a kind.
int bench_adapter_count(int kind);

// Sets the fault mask of an adapter. 0, or -1 for an unknown adapter.
int bench_set_faults(int kind, int index, uint32_t faults);

// Copies the state of an adapter. 0, or -1 for an unknown adapter.
int bench_get_state(int kind, int index, bench_adapter_state* state);

// Delivery: 1 every bus delivers its traffic as fast as it is read (the stamps still follow the
// traffic), 0 every bus is paced by the clock, -1 as the bench configuration says (the default). Acts on
// adapters that go on the bus after the call; kept across loads until changed.
void bench_set_fast(int fast);

// Journal of driver calls other than the reads, oldest first, as "function(arguments) -> result", e.g.
// "CanClosePort(-1) -> 0xC0000005". The journal keeps the latest 4096 calls.
int bench_journal_count(void);
int bench_journal_entry(int index, char* buffer, std::size_t size);
void bench_journal_clear(void);

}  // extern "C"
