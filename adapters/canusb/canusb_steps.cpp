/*
 * Drives one CANUSB connection for the receive loop. Open stores the driver handle in the shared
 * list, and Read, TakeLossReports and CloseAdapter use that handle, so they need a successful Open
 * first. Read fills the member record_ and copies it into the caller's frame only once the
 * identifier and flags have passed the checks.
 */
#include "adapters/canusb/canusb_steps.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "drivers/include/can_ids.h"
#include "platform/text_codec.h"

namespace adapters {

bool CanUsbSteps::Open(MainWindowPort& port) {
    // Indexed by t_bitRate, so the order must match the rate texts in connection.cpp: 2 gives
    // "500", and 125 kbit/s comes last, at 8.
    const std::string* rates[] = {&u_.CAN_BAUD_1M,   &u_.CAN_BAUD_800K, &u_.CAN_BAUD_500K,
                                  &u_.CAN_BAUD_250K, &u_.CAN_BAUD_100K, &u_.CAN_BAUD_50K,
                                  &u_.CAN_BAUD_20K,  &u_.CAN_BAUD_10K,  &u_.CAN_BAUD_125K};
    const int32_t rate = port.device.t_bitRate;
    if (rate < 0 || rate > 8) {
        RefuseRate(port);
        return false;
    }
    const std::string serial = platform::Utf8ToCp932(d_.CAN_USB_SelectSerial);
    d_.CAN_USB_Handle = driver_.canusb_Open(serial.c_str(), rates[rate]->c_str(),
                                            static_cast<uint32_t>(u_.CANUSB_ACCEPTANCE_CODE_ALL),
                                            static_cast<uint32_t>(u_.CANUSB_ACCEPTANCE_MASK_ALL),
                                            static_cast<uint32_t>(u_.CANUSB_FLAG_TIMESTAMP));
    if (d_.CAN_USB_Handle < 1) {
        Refuse(port, kNotWorking);
        return false;
    }
    // Set only after a good handle, so AdapterOpen stays false when the rate or the adapter was
    // refused.
    opened_ = true;
    return true;
}

ReadOutcome CanUsbSteps::Read(Frame& f, bool extended) {
    const auto r = static_cast<int16_t>(driver_.canusb_Read(d_.CAN_USB_Handle, &record_));
    if (r <= 0) {
        // An empty queue is no error: 0 and ERROR_CANUSB_NO_MESSAGE (-7) both mean nothing to read
        // now, while other negative results leave their number in read_error.
        if (r == 0 || r == u_.ERROR_CANUSB_NO_MESSAGE) {
            return ReadOutcome::kNone;
        }
        read_error = "canusb_Read " + std::to_string(r);
        return ReadOutcome::kError;
    }
    const auto id = static_cast<int32_t>(record_.id);
    // An extended window also takes standard frames (flags 0), but a standard window takes no flag
    // at all. Flags 0xC0, extended plus RTR, match neither 0 nor 0x80 and are rejected in both.
    if (extended) {
        if (id < 0 || id > can::kMaxExtendedId ||
            (record_.flags != 0 && record_.flags != u_.CANMSG_EXTENDED)) {
            return ReadOutcome::kRejected;
        }
    } else if (id < 0 || id > can::kMaxStandardId || record_.flags != 0) {
        return ReadOutcome::kRejected;
    }
    f.id = id;
    f.ext = record_.flags == u_.CANMSG_EXTENDED ? 1 : 0;
    f.dlc = record_.len;
    std::copy(std::begin(record_.data), std::end(record_.data), f.data.begin());
    f.stamp = static_cast<double>(static_cast<int32_t>(record_.timestamp));
    return ReadOutcome::kAccepted;
}

uint64_t CanUsbSteps::TakeLossReports() {
    if (!reports_losses_) {
        return 0;
    }
    const int status = driver_.canusb_Status(d_.CAN_USB_Handle);
    // Yields at most 1 per call, since the status bit tells that frames were lost but not how
    // many.
    return status > 0 && (status & u_.CANSTATUS_DATA_OVERRUN) != 0 ? 1 : 0;
}

void CanUsbSteps::CloseAdapter() {
    PassOverMissing(missing, [&] { driver_.canusb_Close(d_.CAN_USB_Handle); });
}

}  // namespace adapters
