/*
 * Holds the single simulated bench of the process and lets driver calls and test controls work on
 * it one at a time. Constructing an Access takes the mutex and, if no bench exists, builds one
 * from bench.conf; the bench pointer it hands out is good only while that Access lives. A handle
 * comes from Open, gets a Session in GoOnBus, yields frames through Read and loses both in Close,
 * while the adapter's counters follow each step. A configuration that cannot be read still gives a
 * bench, one without adapters whose problem list tells why.
 */
#include "drivers/bench/bench.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "drivers/bench/bench_control.h"
#include "drivers/bench/config.h"

// C linkage keeps the plain names that a test can look up, and the attribute exports them even if
// the library is built with hidden visibility.
#define BENCH_EXPORT extern "C" __attribute__((visibility("default")))

namespace canbench {

namespace {

constexpr std::size_t kMaxJournal = 4096;
// Counted per kind over all its adapters, because Open compares it with the handle table of the
// kind.
constexpr std::size_t kMaxHandles = 1024;

// The one bench of the process: the simulated hardware the three driver libraries share.
struct Instance {
    // Guards both fields below. It is not recursive, so a thread that holds an Access must not
    // create a second one or call an exported function that locks.
    std::mutex mutex;
    std::unique_ptr<Bench> bench;  // null until the first use, and after a reset
    // -1 leaves the choice to the configuration, 0 forces paced and 1 forces fast delivery. It
    // sits outside Bench so that replacing the bench does not lose it.
    int fast = -1;                 // bench_set_fast
};

Instance& TheInstance() {
    static Instance instance;
    return instance;
}

// Asks the dynamic linker which file contains bench_reset, which gives the folder of this library
// and not that of the host program. If the lookup fails the path is empty, and bench.conf is then
// sought in the current directory.
std::filesystem::path LibraryFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&bench_reset), &info) != 0 && info.dli_fname != nullptr) {
        return std::filesystem::path(info.dli_fname).parent_path();
    }
    return {};
}

std::unique_ptr<Bench> LoadText(std::string_view text, const std::string& label,
                                const std::filesystem::path& base) {
    auto bench = std::make_unique<Bench>();
    Problems problems;
    try {
        LoadConfig(text, label, base, *bench, problems);
    } catch (const std::exception& e) {
        // Out of memory for its logs, say: the host program goes on without the bench.
        bench = std::make_unique<Bench>();
        problems.Add(label, 0, std::string("cannot be loaded (") + e.what() + "); no adapter is attached");
    }
    // Done after the try block because the handler swaps in a new, empty bench; the problems
    // gathered before the exception are kept as well.
    bench->problems_ = problems.List();
    return bench;
}

std::unique_ptr<Bench> LoadDefault() {
    const std::filesystem::path folder = LibraryFolder();
    const std::filesystem::path file = folder / "bench.conf";
    std::ifstream in(file, std::ios::binary);
    std::string text;
    if (in) {
        // One byte beyond the limit is enough to recognise an oversized file without reading the
        // rest of it.
        text.resize(kMaxConfigBytes + 1);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // A file shorter than the buffer ends with both the fail and the end-of-file bits set, which
    // is the normal case. A file that did not open has no end-of-file bit and is reported here.
    if (!in && !in.eof()) {
        Problems problems;
        problems.Add(file.string(), 0, "cannot read the bench; no adapter is attached");
        auto bench = std::make_unique<Bench>();
        bench->problems_ = problems.List();
        return bench;
    }
    if (text.size() > kMaxConfigBytes) {
        Problems problems;
        problems.Add(file.string(), 0, "larger than 1 MiB; no adapter is attached");
        auto bench = std::make_unique<Bench>();
        bench->problems_ = problems.List();
        return bench;
    }
    return LoadText(text, file.string(), folder);
}

// Returns the full length even when the copy is cut, so a caller can size its buffer: "hello" with
// size 4 stores "hel" and a NUL and returns 5. A null buffer or size 0 only measures.
int CopyText(const std::string& text, char* buffer, std::size_t size) {
    if (buffer != nullptr && size > 0) {
        const std::size_t n = std::min(text.size(), size - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(text.size());
}

}  // namespace

// The lock is taken before the bench is looked at, so two first users cannot both load it; the
// second waits until the logs are read.
Access::Access() : lock_(TheInstance().mutex) {
    Instance& instance = TheInstance();
    if (!instance.bench) {
        instance.bench = LoadDefault();
    }
    bench_ = instance.bench.get();
}

Access::~Access() = default;

Adapter* Bench::FindAdapter(Kind kind, int index) {
    std::vector<Adapter>& list = Adapters(kind);
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        return nullptr;
    }
    return &list[static_cast<std::size_t>(index)];
}

int Bench::Open(Kind kind, int adapter, int first) {
    std::map<int, Handle>& table = handles_[static_cast<int>(kind)];
    Adapter* a = FindAdapter(kind, adapter);
    if (a == nullptr || table.size() >= kMaxHandles) {
        return -1;
    }
    int handle = first;
    // Walks the sorted keys while they are consecutive and stops at the first gap: with handles 1,
    // 2 and 4 open and first = 1, the result is 3. Closed handle numbers are therefore given out
    // again.
    for (auto it = table.lower_bound(first); it != table.end() && it->first == handle; ++it) {
        ++handle;
    }
    table[handle].adapter = adapter;
    ++a->open;
    ++a->opens;
    return handle;
}

Handle* Bench::FindHandle(Kind kind, int handle) {
    std::map<int, Handle>& table = handles_[static_cast<int>(kind)];
    const auto it = table.find(handle);
    return it == table.end() ? nullptr : &it->second;
}

// An unknown handle is ignored and not counted as a close. GoOffBus has to run while the entry
// still exists, since it finds the session through it, and the erase comes last because it
// destroys what h points to.
void Bench::Close(Kind kind, int handle) {
    Handle* h = FindHandle(kind, handle);
    if (h == nullptr) {
        return;
    }
    GoOffBus(kind, handle);
    Adapter& a = AdapterOf(kind, *h);
    --a.open;
    ++a.closes;
    // Without this the adapter would go on naming a closed handle as holder, and Open may give the
    // same number to someone else.
    if (a.init_holder == handle) {
        a.init_holder = -1;
    }
    handles_[static_cast<int>(kind)].erase(handle);
}

void Bench::GoOnBus(Kind kind, int handle, bool replace_oldest) {
    Handle* h = FindHandle(kind, handle);
    // A handle already on the bus keeps its running session, so a repeated call neither restarts
    // the traffic nor counts twice in on_bus.
    if (h == nullptr || h->session) {
        return;
    }
    Adapter& a = AdapterOf(kind, *h);
    const int forced = TheInstance().fast;
    // The forced value wins, then the pace of the bus if it is 0 or more, then the global one:
    // forced -1, bus pace 0 and global pace 1 give paced delivery. The session keeps this choice
    // until the handle goes off the bus.
    const bool fast = forced >= 0 ? forced == 1 : (a.bus && a.bus->pace >= 0 ? a.bus->pace == 1 : pace_ == 1);
    // The same adapter gets the same seed each time, so its random data can be repeated; Interface
    // adapter 2 gets 1 * 1000 + 2 + 1 = 1003. The loader's limits stay below 1000 adapters a kind,
    // which keeps the seeds distinct.
    const uint32_t seed = static_cast<uint32_t>(static_cast<int>(kind) * 1000 + h->adapter + 1);
    h->session = std::make_unique<Session>(a.bus, a.queue, fast, replace_oldest, seed);
    ++a.on_bus;
}

void Bench::GoOffBus(Kind kind, int handle) {
    Handle* h = FindHandle(kind, handle);
    if (h == nullptr || !h->session) {
        return;
    }
    h->session.reset();
    --AdapterOf(kind, *h).on_bus;
}

namespace {

// Whether an adapter on the bus receives its bus's traffic.
bool Hears(Kind kind, const Adapter& a) {
    if (!a.bus || a.bit_rate <= 0) {
        return false;
    }
    if (kind == Kind::kvaser && a.mode == 0) {
        return false;  // output mode "off": the transceiver is switched off
    }
    const int64_t difference = static_cast<int64_t>(a.bit_rate) - a.bus->rate;
    // Accepts a deviation of up to 1 % of the bus rate: at 500000 bit/s an adapter set to 495000
    // still hears (5000 * 100 = 500000), one set to 494999 does not.
    return (difference < 0 ? -difference : difference) * 100 <= a.bus->rate;
}

}  // namespace

ReadResult Bench::Read(Kind kind, int handle, Frame& frame, bool count_call) {
    Handle* h = FindHandle(kind, handle);
    if (h == nullptr) {
        return ReadResult::error;
    }
    Adapter& a = AdapterOf(kind, *h);
    if (count_call) {
        ++a.reads;
    }
    if (!h->session) {
        return ReadResult::none;
    }
    // Runs before the faults are applied, so traffic goes on arriving and the queue can overflow
    // while reads fail. Neither fault pops a frame; what is queued is still there when the fault
    // is cleared.
    a.overruns += h->session->Advance(Hears(kind, a));
    if ((a.faults & BENCH_FAULT_READ) != 0) {
        return ReadResult::error;
    }
    if ((a.faults & BENCH_FAULT_MUTE) != 0 || !h->session->Pop(frame)) {
        return ReadResult::none;
    }
    ++a.delivered;
    return ReadResult::frame;
}

uint64_t Bench::TakeLosses(Kind kind, int handle, bool& full) {
    full = false;
    Handle* h = FindHandle(kind, handle);
    if (h == nullptr || !h->session) {
        return 0;
    }
    Adapter& a = AdapterOf(kind, *h);
    // Catches up with the traffic first, so that the fullness and the loss count describe this
    // moment. Overruns found here are added to the adapter's total just as in Read.
    a.overruns += h->session->Advance(Hears(kind, a));
    full = h->session->Full();
    return h->session->TakeLost();
}

void Bench::Journal(std::string entry) {
    journal_.push_back(std::move(entry));
    if (journal_.size() > kMaxJournal) {
        journal_.pop_front();
    }
}

std::string Hex32(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// A null pointer gives NULL without quotes, which tells it from an empty string. At most 64
// characters are kept, and bytes outside printable ASCII become '?'.
std::string Quoted(const char* text) {
    if (text == nullptr) {
        return "NULL";
    }
    std::string out = "\"";
    for (std::size_t i = 0; text[i] != '\0' && i < 64; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    out.push_back('"');
    return out;
}

}  // namespace canbench

using canbench::Access;
using canbench::Adapter;
using canbench::Kind;

namespace {

// The public constants start at 1 and Kind at 0, so a plain cast would pick the wrong kind.
bool KindOf(int kind, Kind& out) {
    switch (kind) {
        case BENCH_CANUSB:
            out = Kind::canusb;
            return true;
        case BENCH_IFCAN:
            out = Kind::ifcan;
            return true;
        case BENCH_KVASER:
            out = Kind::kvaser;
            return true;
        default:
            return false;
    }
}

}  // namespace

// The new bench is built before the lock is taken, so driver calls go on with the old one while
// files are read. The old bench is destroyed after the inner block, with the mutex already
// released. A null text counts as an empty one.
BENCH_EXPORT int bench_load_text(const char* text, const char* base_dir) {
    const std::filesystem::path base =
        base_dir != nullptr ? std::filesystem::path(base_dir) : canbench::LibraryFolder();
    auto bench =
        canbench::LoadText(text != nullptr ? std::string_view(text) : std::string_view(), "bench text", base);
    const int problems = static_cast<int>(bench->problems_.size());
    canbench::Instance& instance = canbench::TheInstance();
    std::unique_ptr<canbench::Bench> old;
    {
        std::lock_guard<std::mutex> lock(instance.mutex);
        old = std::move(instance.bench);
        instance.bench = std::move(bench);
    }
    return problems;
}

BENCH_EXPORT void bench_reset(void) {
    canbench::Instance& instance = canbench::TheInstance();
    // Declared before the lock so that it is destroyed after it: the mutex is free again by the
    // time the old bench is torn down.
    std::unique_ptr<canbench::Bench> old;
    std::lock_guard<std::mutex> lock(instance.mutex);
    old = std::move(instance.bench);
}

BENCH_EXPORT int bench_problem_count(void) {
    Access bench;
    return static_cast<int>(bench->problems_.size());
}

BENCH_EXPORT int bench_problem(int index, char* buffer, std::size_t size) {
    Access bench;
    if (index < 0 || static_cast<std::size_t>(index) >= bench->problems_.size()) {
        return -1;
    }
    return canbench::CopyText(bench->problems_[static_cast<std::size_t>(index)], buffer, size);
}

BENCH_EXPORT int bench_adapter_count(int kind) {
    Kind k;
    if (!KindOf(kind, k)) {
        return 0;
    }
    Access bench;
    return static_cast<int>(bench->Adapters(k).size());
}

BENCH_EXPORT int bench_set_faults(int kind, int index, uint32_t faults) {
    Kind k;
    if (!KindOf(kind, k)) {
        return -1;
    }
    Access bench;
    Adapter* a = bench->FindAdapter(k, index);
    if (a == nullptr) {
        return -1;
    }
    a->faults = faults;
    return 0;
}

// Nothing is written to the record when the result is -1. On success it is cleared first, which
// leaves reserved at 0.
BENCH_EXPORT int bench_get_state(int kind, int index, bench_adapter_state* state) {
    Kind k;
    if (!KindOf(kind, k) || state == nullptr) {
        return -1;
    }
    Access bench;
    const Adapter* a = bench->FindAdapter(k, index);
    if (a == nullptr) {
        return -1;
    }
    *state = bench_adapter_state{};
    state->open = a->open;
    state->on_bus = a->on_bus;
    state->bit_rate = a->bit_rate;
    state->bus_rate = a->bus ? a->bus->rate : 0;
    state->listen_only = a->listen_only ? 1 : 0;
    state->mode = a->mode;
    state->faults = a->faults;
    state->opens = a->opens;
    state->closes = a->closes;
    state->reads = a->reads;
    state->delivered = a->delivered;
    state->overruns = a->overruns;
    return 0;
}

// Locks the mutex directly and not through an Access, so setting the delivery does not load
// bench.conf.
BENCH_EXPORT void bench_set_fast(int fast) {
    canbench::Instance& instance = canbench::TheInstance();
    std::lock_guard<std::mutex> lock(instance.mutex);
    instance.fast = fast < 0 ? -1 : (fast != 0 ? 1 : 0);
}

BENCH_EXPORT int bench_journal_count(void) {
    Access bench;
    return static_cast<int>(bench->journal_.size());
}

BENCH_EXPORT int bench_journal_entry(int index, char* buffer, std::size_t size) {
    Access bench;
    if (index < 0 || static_cast<std::size_t>(index) >= bench->journal_.size()) {
        return -1;
    }
    return canbench::CopyText(bench->journal_[static_cast<std::size_t>(index)], buffer, size);
}

BENCH_EXPORT void bench_journal_clear(void) {
    Access bench;
    bench->journal_.clear();
}
