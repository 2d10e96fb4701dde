// The CANUSB driver library over the simulated bench.
#include "drivers/include/canusbdrv.h"

#include <cstring>
#include <string>

#include "drivers/bench/bench.h"
#include "drivers/bench/bench_control.h"

// Implements the exported CANUSB calls on the shared bench. An application can list serial numbers
// through a cursor kept in the bench, then opens an adapter, which sets its rate and flags and
// puts it on the bus in the same call. From then on it reads frames one at a time, and learns of a
// full queue or lost frames from the status call. An adapter is opened by one handle at a time.
// Reads and status queries are not journaled.
#define CANUSB_EXPORT extern "C" __attribute__((visibility("default")))

using namespace canusbdrv;
using canbench::Access;
using canbench::Kind;

namespace {

constexpr Kind kKind = Kind::canusb;

// kbit/s texts of canusb_Open.
int32_t RateOf(const char* text) {
    // The text must match exactly: "500" gives 500000, while "0500" and "500k" give 0, as a null
    // pointer does.
    static const struct {
        const char* text;
        int32_t rate;
    } kRates[] = {{"1000", 1000000}, {"800", 800000}, {"500", 500000}, {"250", 250000}, {"125", 125000},
                  {"100", 100000},   {"50", 50000},   {"20", 20000},   {"10", 10000}};
    if (text == nullptr) {
        return 0;
    }
    for (const auto& r : kRates) {
        if (std::strcmp(text, r.text) == 0) {
            return r.rate;
        }
    }
    return 0;
}

// Writes the serial number of adapter index; the result as canusb_getFirstAdapter gives it.
int WriteSerial(canbench::Bench& bench, std::size_t index, char* serial, int size) {
    const auto& adapters = bench.Adapters(kKind);
    if (serial == nullptr || size <= 0) {
        return ERROR_CANUSB_INVALID_PARAM;
    }
    // The end of the list is 0, not an error, and the cursor stays where it is, so further calls
    // for the next adapter give 0 again.
    if (index >= adapters.size()) {
        return 0;
    }
    const std::string& text = adapters[index].serial_text;
    // Needs room for the terminating zero: a serial number of 8 characters takes a size of 9. On
    // failure the cursor does not move, so the same adapter can be asked for again with a larger
    // buffer.
    if (text.size() + 1 > static_cast<std::size_t>(size)) {
        return ERROR_CANUSB_INVALID_PARAM;
    }
    std::memcpy(serial, text.c_str(), text.size() + 1);
    bench.canusb_next = index + 1;
    // The result is the number of adapters, not the position: with three adapters, three
    // successful calls each give 3 and the fourth gives 0.
    return static_cast<int>(adapters.size());
}

int Logged(canbench::Bench& bench, std::string call, int result) {
    bench.Journal(call + " -> " + std::to_string(result));
    return result;
}

}  // namespace

CANUSB_EXPORT int canusb_getFirstAdapter(char* serial, int size) {
    Access bench;
    // Reset before the attempt, so that even if this call fails on its buffer,
    // canusb_getNextAdapter starts with the first adapter.
    bench->canusb_next = 0;
    const int result = WriteSerial(*bench, 0, serial, size);
    return Logged(*bench, "canusb_getFirstAdapter(" + std::to_string(size) + ")", result);
}

CANUSB_EXPORT int canusb_getNextAdapter(char* serial, int size) {
    Access bench;
    // The cursor belongs to the bench, not to the caller, so two listings running at once would
    // advance the same one.
    const int result = WriteSerial(*bench, bench->canusb_next, serial, size);
    return Logged(*bench, "canusb_getNextAdapter(" + std::to_string(size) + ")", result);
}

// The acceptance code and mask appear only in the journal; the choice of adapter and its settings
// do not depend on them.
CANUSB_EXPORT CANUSB_HANDLE canusb_Open(const char* serial, const char* bitrate, uint32_t acceptance_code,
                                        uint32_t acceptance_mask, uint32_t flags) {
    Access bench;
    const std::string call = "canusb_Open(" + canbench::Quoted(serial) + ", " + canbench::Quoted(bitrate) +
                             ", " + canbench::Hex32(acceptance_code) + ", " +
                             canbench::Hex32(acceptance_mask) + ", " + std::to_string(flags) + ")";
    const int32_t rate = RateOf(bitrate);
    if (rate == 0) {
        return Logged(*bench, call, ERROR_CANUSB_INVALID_PARAM);
    }
    auto& adapters = bench->Adapters(kKind);
    int index = -1;
    // A given serial number selects its adapter even when that one is busy, and the check after
    // the loop then refuses the call instead of trying another. Without one, busy or failing
    // adapters are passed over: if adapter 0 is open, adapter 1 is taken.
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        // Without a serial number: the first adapter that can be opened.
        const bool wanted = serial == nullptr || serial[0] == '\0'
                                ? adapters[i].open == 0 && (adapters[i].faults & BENCH_FAULT_OPEN) == 0
                                : adapters[i].serial_text == serial;
        if (wanted) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        return Logged(*bench, call, ERROR_CANUSB_OPEN_SUBSYSTEM);
    }
    canbench::Adapter& adapter = adapters[static_cast<std::size_t>(index)];
    if (adapter.open > 0 || (adapter.faults & BENCH_FAULT_OPEN) != 0) {
        return Logged(*bench, call, ERROR_CANUSB_OPEN_SUBSYSTEM);
    }
    const int handle = bench->Open(kKind, index, 1);
    // Valid handles start at 1 here.
    if (handle < 1) {
        return Logged(*bench, call, ERROR_CANUSB_OPEN_SUBSYSTEM);
    }
    // Rate and flags are stored before GoOnBus, so they are in place when the adapter starts to
    // receive. canusb_Read later looks in mode for the timestamp flag.
    adapter.bit_rate = rate;
    adapter.mode = flags;
    adapter.listen_only = false;
    bench->GoOnBus(kKind, handle, (flags & CANUSB_FLAG_QUEUE_REPLACE) != 0);
    return Logged(*bench, call, handle);
}

CANUSB_EXPORT int canusb_VersionInfo(CANUSB_HANDLE handle, char* version) {
    Access bench;
    const std::string call = "canusb_VersionInfo(" + std::to_string(handle) + ")";
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        return Logged(*bench, call, ERROR_CANUSB_NOT_OPEN);
    }
    if (version == nullptr) {
        return Logged(*bench, call, ERROR_CANUSB_INVALID_PARAM);
    }
    const canbench::Adapter& adapter = bench->AdapterOf(kKind, *h);
    if ((adapter.faults & BENCH_FAULT_INFO) != 0) {
        return Logged(*bench, call, ERROR_CANUSB_COMMAND_SUBSYSTEM);
    }
    // The call takes no buffer size, so the caller must provide CANUSB_VERSION_SIZE bytes. A
    // longer version text is cut to leave room for the terminating zero.
    const std::size_t n = std::min(adapter.version.size(), CANUSB_VERSION_SIZE - 1);
    std::memcpy(version, adapter.version.data(), n);
    version[n] = '\0';
    return Logged(*bench, call, ERROR_CANUSB_OK);
}

CANUSB_EXPORT int canusb_Read(CANUSB_HANDLE handle, canusb_frame* frame) {
    Access bench;
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        return ERROR_CANUSB_NOT_OPEN;
    }
    if (frame == nullptr) {
        return ERROR_CANUSB_INVALID_PARAM;
    }
    canbench::Frame f;
    switch (bench->Read(kKind, handle, f)) {
        case canbench::ReadResult::error:
            return ERROR_CANUSB_COMMAND_SUBSYSTEM;
        case canbench::ReadResult::none:
            return ERROR_CANUSB_NO_MESSAGE;
        case canbench::ReadResult::frame:
            break;
    }
    const canbench::Adapter& adapter = bench->AdapterOf(kKind, *h);
    frame->id = f.id;
    // Without the timestamp flag at opening the field is 0. With it, the time is in whole
    // milliseconds and starts again at 0 on reaching CANUSB_TIMESTAMP_WRAP_MS; a time_us of 4999
    // adds 4.
    frame->timestamp = (adapter.mode & CANUSB_FLAG_TIMESTAMP) != 0
                           ? static_cast<uint32_t>((adapter.stamp_start + f.time_us / 1000) %
                                                   canusbdrv::CANUSB_TIMESTAMP_WRAP_MS)
                           : 0;
    frame->flags = static_cast<uint8_t>((f.extended ? CANMSG_EXTENDED : 0) | (f.remote ? canMSG_RTR : 0));
    frame->len = f.dlc;
    // Copies the full array whatever len says, so only the first len bytes are meaningful.
    std::memcpy(frame->data, f.data, sizeof frame->data);
    return ERROR_CANUSB_OK;
}

CANUSB_EXPORT int canusb_Status(CANUSB_HANDLE handle) {
    Access bench;
    if (bench->FindHandle(kKind, handle) == nullptr) {
        return ERROR_CANUSB_NOT_OPEN;
    }
    bool full = false;
    // canusb_Read does not pass on the loss mark of a frame, so this is where a caller learns of
    // losses, as a yes or no and not as a number.
    const uint64_t lost = bench->TakeLosses(kKind, handle, full);
    return (full ? CANSTATUS_RECEIVE_FIFO_FULL : 0) | (lost > 0 ? CANSTATUS_DATA_OVERRUN : 0);
}

CANUSB_EXPORT int canusb_Close(CANUSB_HANDLE handle) {
    Access bench;
    const std::string call = "canusb_Close(" + std::to_string(handle) + ")";
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        return Logged(*bench, call, ERROR_CANUSB_NOT_OPEN);
    }
    // The fault is looked up while h is still valid. The handle is closed even when an error is
    // returned.
    const bool fails = (bench->AdapterOf(kKind, *h).faults & BENCH_FAULT_CLOSE) != 0;
    bench->Close(kKind, handle);
    return Logged(*bench, call, fails ? ERROR_CANUSB_COMMAND_SUBSYSTEM : ERROR_CANUSB_OK);
}
