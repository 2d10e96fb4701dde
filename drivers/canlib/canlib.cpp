// The Kvaser CANlib driver library over the simulated bench.
#include "drivers/include/canlib.h"

#include <cstring>
#include <string>

#include "drivers/bench/bench.h"
#include "drivers/bench/bench_control.h"

// Implements the exported CANlib calls on a shared bench, which each call reaches through an
// Access object of its own. Channel count, opening and channel data need canInitializeLibrary
// first; the other calls need a handle from canOpenChannel. Bit rate, output mode and the holder
// of init access belong to the adapter, so handles open on the same channel share them. A call
// checks its handle or channel, then the adapter's fault bits, and only then changes state or asks
// the bench. Results go into the bench's journal, except those of canRead.
#define CANLIB_EXPORT extern "C" __attribute__((visibility("default")))

using namespace canlib;
using canbench::Access;
using canbench::Kind;

namespace {

constexpr Kind kKind = Kind::kvaser;

// Journals a finished call and passes its result through, so an exit can log and return in one
// statement. canOpenChannel also sends its handle through here.
canStatus Logged(canbench::Bench& bench, std::string call, canStatus status) {
    bench.Journal(call + " -> " + std::to_string(status));
    return status;
}

std::string Call(const char* name, int32_t handle) {
    return std::string(name) + "(" + std::to_string(handle) + ")";
}

// Bit rate of canSetBusParams' freq, 0 when it is not one.
int32_t RateOf(int32_t freq) {
    // The predefined codes are tried first. Any other number counts as a plain rate in bit/s when
    // it lies from 1000 to 1000000, so 33333 comes back unchanged and 999 gives 0.
    switch (freq) {
        case canBITRATE_1M:
            return 1000000;
        case canBITRATE_500K:
            return 500000;
        case canBITRATE_250K:
            return 250000;
        case canBITRATE_125K:
            return 125000;
        case canBITRATE_100K:
            return 100000;
        case canBITRATE_62K:
            // The names of the 62K and 83K codes are rounded; the exact rates are stored.
            return 62500;
        case canBITRATE_50K:
            return 50000;
        case canBITRATE_83K:
            return 83333;
        case canBITRATE_10K:
            return 10000;
        default:
            return freq >= 1000 && freq <= 1000000 ? freq : 0;
    }
}

// The handle's channel when the handle holds init access; else the status that refuses the call.
canStatus InitAccess(canbench::Bench& bench, canHandle handle, canbench::Adapter*& channel) {
    // An unknown handle leaves channel untouched, so a caller may use channel only after checking
    // for canOK.
    const canbench::Handle* h = bench.FindHandle(kKind, handle);
    if (h == nullptr) {
        return canERR_INVHANDLE;
    }
    channel = &bench.AdapterOf(kKind, *h);
    // init_holder is the number of one handle. A second handle on the same channel is valid but
    // still gets canERR_NO_ACCESS.
    return channel->init_holder == handle ? canOK : canERR_NO_ACCESS;
}

// Copies the whole value or nothing. A larger buffer is accepted and its remaining bytes stay as
// they were: a 4-byte value in an 8-byte buffer leaves the last 4 alone.
canStatus Write(void* buffer, std::size_t size, const void* value, std::size_t length) {
    if (size < length) {
        return canERR_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, value, length);
    return canOK;
}

}  // namespace

CANLIB_EXPORT void canInitializeLibrary(void) {
    Access bench;
    bench->kvaser_initialized = true;
    bench->Journal("canInitializeLibrary()");
}

CANLIB_EXPORT canStatus canGetNumberOfChannels(int32_t* channel_count) {
    Access bench;
    const std::string call = "canGetNumberOfChannels()";
    if (!bench->kvaser_initialized) {
        return Logged(*bench, call, canERR_NOTINITIALIZED);
    }
    if (channel_count == nullptr) {
        return Logged(*bench, call, canERR_PARAM);
    }
    *channel_count = static_cast<int32_t>(bench->Adapters(kKind).size());
    // The count is known only now, so this journal entry is built anew with the number inside the
    // parentheses.
    return Logged(*bench, "canGetNumberOfChannels(" + std::to_string(*channel_count) + ")", canOK);
}

CANLIB_EXPORT canHandle canOpenChannel(int32_t channel, int32_t flags) {
    Access bench;
    const std::string call =
        "canOpenChannel(" + std::to_string(channel) + ", " + canbench::Hex32(flags) + ")";
    if (!bench->kvaser_initialized) {
        return Logged(*bench, call, canERR_NOTINITIALIZED);
    }
    canbench::Adapter* a = bench->FindAdapter(kKind, channel);
    if (a == nullptr) {
        return Logged(*bench, call, canERR_NOTFOUND);
    }
    if ((a->faults & BENCH_FAULT_OPEN) != 0) {
        return Logged(*bench, call, canERR_HARDWARE);
    }
    // A negative init_holder means that nobody holds init access. Refusing before bench->Open
    // means that no handle has to be given back.
    if ((flags & canOPEN_REQUIRE_INIT_ACCESS) != 0 && a->init_holder >= 0) {
        return Logged(*bench, call, canERR_NO_ACCESS);
    }
    // Must be read before bench->Open, while it still tells whether the channel was closed until
    // now.
    const bool first = a->open == 0;
    const int handle = bench->Open(kKind, channel, 0);
    // Handle 0 is a valid handle here, so only a negative number means failure.
    if (handle < 0) {
        return Logged(*bench, call, canERR_NOHANDLES);
    }
    // A later handle must not reset these shared settings: if the first one has set 500000 bit/s,
    // a second open would otherwise put the rate back to 0.
    if (first) {
        // The channel starts without bus parameters, in the normal output mode.
        a->bit_rate = 0;
        a->mode = canDRIVER_NORMAL;
        a->listen_only = false;
    }
    // An opener that does not decline init access gets it if it is free. If another handle holds
    // it, the open still succeeds, and only the calls that go through InitAccess are refused
    // later.
    if ((flags & canOPEN_NO_INIT_ACCESS) == 0 && a->init_holder < 0) {
        a->init_holder = handle;
    }
    bench->FindHandle(kKind, handle)->flags = static_cast<uint32_t>(flags);
    return Logged(*bench, call, handle);
}

// Works on a channel number, not a handle, so the channel need not be open.
CANLIB_EXPORT canStatus canGetChannelData(int32_t channel, int32_t item, void* buffer,
                                          std::size_t buffer_size) {
    Access bench;
    const std::string call = "canGetChannelData(" + std::to_string(channel) + ", " + std::to_string(item) +
                             ", " + std::to_string(buffer_size) + ")";
    if (!bench->kvaser_initialized) {
        return Logged(*bench, call, canERR_NOTINITIALIZED);
    }
    const canbench::Adapter* a = bench->FindAdapter(kKind, channel);
    if (a == nullptr) {
        return Logged(*bench, call, canERR_NOTFOUND);
    }
    if (buffer == nullptr) {
        return Logged(*bench, call, canERR_PARAM);
    }
    // This fault covers the numeric items only; the channel name has a fault bit of its own. When
    // it is set, Write is not called and the buffer stays unchanged.
    const bool info_fails = (a->faults & BENCH_FAULT_INFO) != 0;
    switch (item) {
        case canCHANNELDATA_CARD_NUMBER:
        case canCHANNELDATA_CHAN_NO_ON_CARD: {
            const uint32_t value = item == canCHANNELDATA_CARD_NUMBER ? a->card_number : a->channel_on_card;
            return Logged(*bench, call, info_fails ? canERR_HARDWARE : Write(buffer, buffer_size, &value, 4));
        }
        case canCHANNELDATA_CARD_SERIAL_NO:
        case canCHANNELDATA_CARD_FIRMWARE_REV:
        // These three items are 64 bits wide, so a 4-byte buffer gets canERR_BUFFER_TOO_SMALL.
        case canCHANNELDATA_CARD_UPC_NO: {
            const uint64_t value = item == canCHANNELDATA_CARD_SERIAL_NO      ? a->card_serial
                                   : item == canCHANNELDATA_CARD_FIRMWARE_REV ? a->firmware
                                                                              : a->upc;
            return Logged(*bench, call, info_fails ? canERR_HARDWARE : Write(buffer, buffer_size, &value, 8));
        }
        case canCHANNELDATA_CHANNEL_NAME:
            if ((a->faults & BENCH_FAULT_NAME) != 0) {
                return Logged(*bench, call, canERR_HARDWARE);
            }
            // The length includes the terminating zero, and a name is not cut short: one of 10
            // characters needs a buffer of 11 bytes.
            return Logged(*bench, call, Write(buffer, buffer_size, a->name.c_str(), a->name.size() + 1));
        default:
            return Logged(*bench, call, canERR_NOT_IMPLEMENTED);
    }
}

// Only freq changes the adapter. The segment, jump width, sampling and syncmode values appear in
// the journal alone.
CANLIB_EXPORT canStatus canSetBusParams(canHandle handle, int32_t freq, uint32_t tseg1, uint32_t tseg2,
                                        uint32_t sjw, uint32_t no_samp, uint32_t syncmode) {
    Access bench;
    const std::string call = "canSetBusParams(" + std::to_string(handle) + ", " + std::to_string(freq) +
                             ", " + std::to_string(tseg1) + ", " + std::to_string(tseg2) + ", " +
                             std::to_string(sjw) + ", " + std::to_string(no_samp) + ", " +
                             std::to_string(syncmode) + ")";
    canbench::Adapter* channel = nullptr;
    const canStatus access = InitAccess(*bench, handle, channel);
    if (access != canOK) {
        return Logged(*bench, call, access);
    }
    if ((channel->faults & BENCH_FAULT_CONFIG) != 0) {
        return Logged(*bench, call, canERR_HARDWARE);
    }
    const int32_t rate = RateOf(freq);
    if (rate == 0) {
        return Logged(*bench, call, canERR_PARAM);
    }
    channel->bit_rate = rate;
    return Logged(*bench, call, canOK);
}

CANLIB_EXPORT canStatus canSetBusOutputControl(canHandle handle, uint32_t driver_type) {
    Access bench;
    const std::string call =
        "canSetBusOutputControl(" + std::to_string(handle) + ", " + std::to_string(driver_type) + ")";
    canbench::Adapter* channel = nullptr;
    const canStatus access = InitAccess(*bench, handle, channel);
    if (access != canOK) {
        return Logged(*bench, call, access);
    }
    // A different fault bit from that of canSetBusParams, so the bench can let one of the two
    // calls fail without the other.
    if ((channel->faults & BENCH_FAULT_SETUP) != 0) {
        return Logged(*bench, call, canERR_HARDWARE);
    }
    if (driver_type != canDRIVER_OFF && driver_type != canDRIVER_SILENT && driver_type != canDRIVER_NORMAL &&
        driver_type != canDRIVER_SELFRECEPTION) {
        return Logged(*bench, call, canERR_PARAM);
    }
    channel->mode = driver_type;
    // Any accepted type other than silent clears the flag, so a change from silent back to normal
    // also ends listen-only.
    channel->listen_only = driver_type == canDRIVER_SILENT;
    return Logged(*bench, call, canOK);
}

// Needs a valid handle but no init access, unlike the two calls that set the bus parameters and
// the output mode.
CANLIB_EXPORT canStatus canBusOn(canHandle handle) {
    Access bench;
    const std::string call = Call("canBusOn", handle);
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        return Logged(*bench, call, canERR_INVHANDLE);
    }
    if ((bench->AdapterOf(kKind, *h).faults & BENCH_FAULT_BUS_ON) != 0) {
        return Logged(*bench, call, canERR_HARDWARE);
    }
    bench->GoOnBus(kKind, handle);
    return Logged(*bench, call, canOK);
}

CANLIB_EXPORT canStatus canBusOff(canHandle handle) {
    Access bench;
    const std::string call = Call("canBusOff", handle);
    if (bench->FindHandle(kKind, handle) == nullptr) {
        return Logged(*bench, call, canERR_INVHANDLE);
    }
    bench->GoOffBus(kKind, handle);
    return Logged(*bench, call, canOK);
}

// Takes one frame per call. Each output pointer may be null, and its value is then skipped.
CANLIB_EXPORT canStatus canRead(canHandle handle, int32_t* id, void* msg, uint32_t* dlc, uint32_t* flag,
                                uint32_t* time) {
    Access bench;
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        return canERR_INVHANDLE;
    }
    canbench::Frame f;
    switch (bench->Read(kKind, handle, f)) {
        case canbench::ReadResult::error:
            return canERR_HARDWARE;
        case canbench::ReadResult::none:
            return canERR_NOMSG;
        case canbench::ReadResult::frame:
            break;
    }
    const canbench::Adapter& channel = bench->AdapterOf(kKind, *h);
    if (id != nullptr) {
        *id = static_cast<int32_t>(f.id);
    }
    // A remote frame carries no data, so msg stays unchanged while dlc is still reported. For a
    // data frame only dlc bytes are written: with dlc 3, msg[3] onwards keeps its content.
    if (msg != nullptr && !f.remote) {
        std::memcpy(msg, f.data, f.dlc);
    }
    if (dlc != nullptr) {
        *dlc = f.dlc;
    }
    // Losses are reported with the frame that follows the gap: an extended frame after lost ones
    // gets canMSG_EXT together with canMSGERR_SW_OVERRUN.
    if (flag != nullptr) {
        *flag = (f.extended ? canMSG_EXT : canMSG_STD) | (f.remote ? canMSG_RTR : 0) |
                (f.lost_before ? canMSGERR_SW_OVERRUN : 0);
    }
    // Milliseconds, with the fraction dropped: stamp_start 100 and time_us 2999 give 102. The cast
    // to 32 bits makes the time wrap at 2^32.
    if (time != nullptr) {
        *time = static_cast<uint32_t>(static_cast<uint64_t>(channel.stamp_start + f.time_us / 1000));
    }
    return canOK;
}

CANLIB_EXPORT canStatus canClose(canHandle handle) {
    Access bench;
    const std::string call = Call("canClose", handle);
    const canbench::Handle* h = bench->FindHandle(kKind, handle);
    if (h == nullptr) {
        return Logged(*bench, call, canERR_INVHANDLE);
    }
    // Read before bench->Close, because h is not to be used once the handle is closed. The fault
    // changes only the returned status; the handle is closed either way.
    const bool fails = (bench->AdapterOf(kKind, *h).faults & BENCH_FAULT_CLOSE) != 0;
    bench->Close(kKind, handle);
    return Logged(*bench, call, fails ? canERR_HARDWARE : canOK);
}
