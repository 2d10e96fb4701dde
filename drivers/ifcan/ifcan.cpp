// The Interface CAN driver library over the simulated bench.
#include "drivers/include/ifcan.h"

#include <cstring>
#include <string>

#include "drivers/bench/bench.h"
#include "drivers/bench/bench_control.h"

// Implements the exported Interface CAN calls on the shared bench. A port is opened by name with
// default settings, may be configured while it is off the bus, and receives only after
// CanActivate. The adapter keeps the raw configuration for reading back, next to the mode,
// listen-only flag and bit rate derived from it, so these have to change together.
// CanReceiveMessage fetches frames in batches, and CanGetEvent reports a full queue and losses.
// Receiving and event queries are not journaled unless the bench does so itself.
#define IFCAN_EXPORT extern "C" __attribute__((visibility("default")))

using namespace ifcan;
using canbench::Access;
using canbench::Kind;

namespace {

constexpr Kind kKind = Kind::ifcan;
// A flag in the top bit of ulMode that is combined with the actual mode, so it is masked out
// before modes are compared.
constexpr uint32_t kFifoSendMode = 0x80000000u;
constexpr uint32_t kBaudRateBtr = 0x80000000u;

// Bit rate of a bit-rate code, 0 for an unknown code.
int32_t RateOf(uint32_t code) {
    // Only these codes are known; a plain number of bit/s is not accepted as such. The rates
    // behind the rounded names are exact to 1 bit/s, such as 95238 for 95_2k.
    static const struct {
        uint32_t code;
        int32_t rate;
    } kRates[] = {{CAN_BAUDRATE_33_3k, 33333}, {CAN_BAUDRATE_50k, 50000},   {CAN_BAUDRATE_83_3k, 83333},
                  {CAN_BAUDRATE_95_2k, 95238}, {CAN_BAUDRATE_100k, 100000}, {CAN_BAUDRATE_125k, 125000},
                  {CAN_BAUDRATE_250k, 250000}, {CAN_BAUDRATE_500k, 500000}, {CAN_BAUDRATE_1M, 1000000}};
    for (const auto& r : kRates) {
        if (r.code == code) {
            return r.rate;
        }
    }
    return 0;
}

int32_t Logged(canbench::Bench& bench, std::string call, int32_t status) {
    // Success is written as a plain 0 and any other status in hexadecimal.
    bench.Journal(
        call + " -> " +
        (status == IFCAN_ERROR_SUCCESS ? std::string("0") : canbench::Hex32(static_cast<uint32_t>(status))));
    return status;
}

// Separate from Logged because handles are journaled in decimal, so a failed open reads "-> -1".
int32_t LoggedHandle(canbench::Bench& bench, std::string call, int32_t handle) {
    bench.Journal(call + " -> " + std::to_string(handle));
    return handle;
}

std::string Call(const char* name, int32_t handle) {
    return std::string(name) + "(" + std::to_string(handle) + ")";
}

// The port number of "IFCAN<n>", 0 when the name is not of that form.
uint32_t PortOf(const char* name) {
    if (name == nullptr || std::strncmp(name, "IFCAN", 5) != 0) {
        return 0;
    }
    const char* digits = name + 5;
    // The number must start with 1 to 9, which refuses a bare "IFCAN" as well as "IFCAN0" and
    // "IFCAN01".
    if (digits[0] < '1' || digits[0] > '9') {
        return 0;
    }
    uint32_t port = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        // The fourth character after the prefix is refused even if it is a digit, so port stays at
        // 999 or below and cannot overflow.
        if (*p < '0' || *p > '9' || p - digits >= 3) {
            return 0;
        }
        // For "IFCAN12" port goes from 0 to 1 and then to 12.
        port = port * 10 + static_cast<uint32_t>(*p - '0');
    }
    // "IFCAN255" gives 255, while "IFCAN256" gives 0 like a malformed name.
    return port <= 255 ? port : 0;
}

}  // namespace

IFCAN_EXPORT int32_t CanOpenPort(const char* port_name) {
    Access bench;
    const std::string call = "CanOpenPort(" + canbench::Quoted(port_name) + ")";
    const uint32_t port = PortOf(port_name);
    auto& adapters = bench->Adapters(kKind);
    // Port 0 keeps the loop from starting, so a malformed name ends in -1, the same as a port that
    // no adapter has.
    for (std::size_t i = 0; port != 0 && i < adapters.size(); ++i) {
        canbench::Adapter& adapter = adapters[i];
        if (adapter.port != port) {
            continue;
        }
        // The port has been found, so a busy or failing adapter ends the search instead of letting
        // it go on to another.
        if (adapter.open > 0 || (adapter.faults & BENCH_FAULT_OPEN) != 0) {
            break;
        }
        const int handle = bench->Open(kKind, static_cast<int>(i), 1);
        if (handle < 1) {
            break;
        }
        // A freshly opened port: normal mode at 500 kbit/s, every identifier passes.
        const IfcanConfig initial{CAN_NORMAL_MODE,  CAN_SINGLE_FILTER, 0, 0xFFFFFFFFu, CAN_TRIGGER_1, 0,
                                  CAN_BAUDRATE_500k};
        // The raw bytes are what CanGetConfig returns. The fields below repeat the same settings
        // for the bench and must agree with them.
        std::memcpy(adapter.config, &initial, sizeof initial);
        adapter.mode = CAN_NORMAL_MODE;
        adapter.listen_only = false;
        adapter.bit_rate = RateOf(CAN_BAUDRATE_500k);
        return LoggedHandle(*bench, call, handle);
    }
    return LoggedHandle(*bench, call, -1);
}

IFCAN_EXPORT int32_t CanGetPortInformation(int32_t handle, IfcanPortInformation* info) {
    Access bench;
    const std::string call = Call("CanGetPortInformation", handle);
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        return Logged(*bench, call, IFCAN_ERROR_INVALID_HANDLE);
    }
    if (info == nullptr) {
        return Logged(*bench, call, IFCAN_ERROR_INVALID_PARAMETER);
    }
    const canbench::Adapter& adapter = bench->AdapterOf(kKind, *h);
    if ((adapter.faults & BENCH_FAULT_INFO) != 0) {
        return Logged(*bench, call, IFCAN_ERROR_USBIO_FAILED);
    }
    // The adapter holds this structure as raw bytes, and the copy takes its length from the
    // target, so the sizes must be equal.
    static_assert(sizeof adapter.info == sizeof *info);
    std::memcpy(info, adapter.info, sizeof *info);
    return Logged(*bench, call, IFCAN_ERROR_SUCCESS);
}

IFCAN_EXPORT int32_t CanGetConfig(int32_t handle, IfcanConfig* config) {
    Access bench;
    const std::string call = Call("CanGetConfig", handle);
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        return Logged(*bench, call, IFCAN_ERROR_INVALID_HANDLE);
    }
    if (config == nullptr) {
        return Logged(*bench, call, IFCAN_ERROR_INVALID_PARAMETER);
    }
    const canbench::Adapter& adapter = bench->AdapterOf(kKind, *h);
    // This fault bit concerns reading the configuration; CanSetConfig tests BENCH_FAULT_SETUP
    // instead.
    if ((adapter.faults & BENCH_FAULT_CONFIG) != 0) {
        return Logged(*bench, call, IFCAN_ERROR_USBIO_FAILED);
    }
    static_assert(sizeof adapter.config == sizeof *config);
    std::memcpy(config, adapter.config, sizeof *config);
    return Logged(*bench, call, IFCAN_ERROR_SUCCESS);
}

IFCAN_EXPORT int32_t CanSetConfig(int32_t handle, const IfcanConfig* config) {
    Access bench;
    std::string call = Call("CanSetConfig", handle);
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        return Logged(*bench, call, IFCAN_ERROR_INVALID_HANDLE);
    }
    if (config == nullptr) {
        return Logged(*bench, call, IFCAN_ERROR_INVALID_PARAMETER);
    }
    // Drops the closing parenthesis to add the new values: "CanSetConfig(1)" becomes
    // "CanSetConfig(1, mode ..., rate ...)". This has to follow the null check, and it comes
    // before the other checks so that their refusals show the values too.
    call.pop_back();
    call +=
        ", mode " + std::to_string(config->ulMode) + ", rate " + canbench::Hex32(config->ulBaudRate) + ")";
    canbench::Adapter& adapter = bench->AdapterOf(kKind, *h);
    // A handle with a session is on the bus, and its settings cannot be changed until it has left
    // it.
    if (h->session) {
        return Logged(*bench, call, IFCAN_ERROR_NOT_READY);
    }
    if ((adapter.faults & BENCH_FAULT_SETUP) != 0) {
        return Logged(*bench, call, IFCAN_ERROR_USBIO_FAILED);
    }
    const uint32_t mode = config->ulMode & ~kFifoSendMode;
    if (mode != CAN_NORMAL_MODE && mode != CAN_LISTEN_ONLY_MODE) {
        return Logged(*bench, call, IFCAN_ERROR_INVALID_PARAMETER);
    }
    // Tested before the table lookup, which would otherwise report such a value as an invalid
    // parameter rather than as not supported.
    if ((config->ulBaudRate & kBaudRateBtr) != 0) {
        return Logged(*bench, call, IFCAN_ERROR_NOT_SUPPORTED);
    }
    const int32_t rate = RateOf(config->ulBaudRate);
    if (rate == 0) {
        return Logged(*bench, call, IFCAN_ERROR_INVALID_PARAMETER);
    }
    // All checks are done by now, so a refused call leaves the previous configuration whole.
    std::memcpy(adapter.config, config, sizeof *config);
    // Keeps the value as given, including the send mode flag, whereas listen_only is taken from
    // the masked mode.
    adapter.mode = config->ulMode;
    adapter.listen_only = mode == CAN_LISTEN_ONLY_MODE;
    adapter.bit_rate = rate;
    return Logged(*bench, call, IFCAN_ERROR_SUCCESS);
}

IFCAN_EXPORT int32_t CanActivate(int32_t handle) {
    Access bench;
    const std::string call = Call("CanActivate", handle);
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        return Logged(*bench, call, IFCAN_ERROR_INVALID_HANDLE);
    }
    // The fault is reported as a timeout, and the adapter does not go on the bus.
    if ((bench->AdapterOf(kKind, *h).faults & BENCH_FAULT_BUS_ON) != 0) {
        return Logged(*bench, call, IFCAN_ERROR_USB_TIMEOUT);
    }
    bench->GoOnBus(kKind, handle);
    return Logged(*bench, call, IFCAN_ERROR_SUCCESS);
}

IFCAN_EXPORT int32_t CanDeactivate(int32_t handle) {
    Access bench;
    const std::string call = Call("CanDeactivate", handle);
    if (bench->FindHandle(kKind, handle) == nullptr) {
        return Logged(*bench, call, IFCAN_ERROR_INVALID_HANDLE);
    }
    bench->GoOffBus(kKind, handle);
    return Logged(*bench, call, IFCAN_ERROR_SUCCESS);
}

IFCAN_EXPORT int32_t CanReceiveMessage(int32_t handle, IfcanMessage* messages, int32_t* count) {
    Access bench;
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        return IFCAN_ERROR_INVALID_HANDLE;
    }
    // count is the room in messages on entry and the number of frames delivered on return. The
    // errors up to here leave it unchanged.
    if (messages == nullptr || count == nullptr || *count < 1) {
        return IFCAN_ERROR_INVALID_PARAMETER;
    }
    // Saved before count is cleared; from here on each early return reports 0 or the frames
    // delivered so far.
    const int32_t wanted = *count;
    *count = 0;
    if (!h->session) {
        canbench::Frame unused;
        bench->Read(kKind, handle, unused);  // counts the call
        return IFCAN_ERROR_NOT_READY;
    }
    const canbench::Adapter& adapter = bench->AdapterOf(kKind, *h);
    for (int32_t i = 0; i < wanted; ++i) {
        canbench::Frame f;
        // The last argument is true for the first read of the call only, which lets the bench tell
        // a batch from separate calls.
        const canbench::ReadResult result = bench->Read(kKind, handle, f, i == 0);
        if (result == canbench::ReadResult::error) {
            // Frames already delivered are not given up for a later error: if the third read
            // fails, the call succeeds with a count of 2.
            return i == 0 ? IFCAN_ERROR_USBIO_FAILED : IFCAN_ERROR_SUCCESS;
        }
        if (result == canbench::ReadResult::none) {
            break;
        }
        IfcanMessage& m = messages[i];
        m.ulDataLength = f.dlc;
        m.ulFlags = f.remote ? CAN_MSG_RTR : 0;
        // The extended mark is a bit in the identifier field, while the remote mark is in ulFlags.
        m.ulId = f.id | (f.extended ? CAN_EXT_FRAME : 0);
        std::memcpy(m.data, f.data, sizeof m.data);
        // Microseconds, starting again at 0 on reaching IFCAN_TIMESTAMP_WRAP_US.
        m.ulTimeStamp =
            static_cast<uint32_t>((adapter.stamp_start + f.time_us) % ifcan::IFCAN_TIMESTAMP_WRAP_US);
        *count = i + 1;
    }
    // A partly filled batch is a success: with room for 10 and 3 frames waiting, count is 3. Only
    // a batch without a frame reports an empty buffer.
    return *count > 0 ? IFCAN_ERROR_SUCCESS : IFCAN_ERROR_BUFFER_IS_EMPTY;
}

IFCAN_EXPORT int32_t CanGetEvent(int32_t handle, uint32_t* events) {
    Access bench;
    if (bench->FindHandle(kKind, handle) == nullptr) {
        return IFCAN_ERROR_INVALID_HANDLE;
    }
    if (events == nullptr) {
        return IFCAN_ERROR_INVALID_PARAMETER;
    }
    bool full = false;
    // The number of lost frames is reduced to one event bit. Received messages carry no loss mark,
    // so a caller has to ask here.
    const uint64_t lost = bench->TakeLosses(kKind, handle, full);
    *events = (full ? CAN_EVENT_RXB_FULL : 0) | (lost > 0 ? CAN_EVENT_DETECT_OVERRUN : 0);
    return IFCAN_ERROR_SUCCESS;
}

IFCAN_EXPORT int32_t CanClosePort(int32_t handle) {
    Access bench;
    const std::string call = Call("CanClosePort", handle);
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        // Unlike the other calls on a handle, closing an unknown one reports that it is not open.
        return Logged(*bench, call, IFCAN_ERROR_NOT_OPEN);
    }
    // Looked up before bench->Close, while h is valid. The port is closed even when the fault
    // makes the call return an error.
    const bool fails = (bench->AdapterOf(kKind, *h).faults & BENCH_FAULT_CLOSE) != 0;
    bench->Close(kKind, handle);
    return Logged(*bench, call, fails ? IFCAN_ERROR_USBIO_FAILED : IFCAN_ERROR_SUCCESS);
}
