#include "adapters/kvaser/kvaser_steps.h"

#include <string>

#include "drivers/include/can_ids.h"

namespace adapters {

bool KvaserSteps::Open(MainWindowPort& port) {
    const int32_t rates[] = {u_.canBITRATE_1M,  0, u_.canBITRATE_500K, u_.canBITRATE_250K, u_.canBITRATE_100K,
                             u_.canBITRATE_50K, 0, u_.canBITRATE_10K,  u_.canBITRATE_125K};
    const int32_t rate = port.device.t_bitRate;
    if (rate < 0 || rate > 8 || rates[rate] == 0) {
        RefuseRate(port);
        return false;
    }
    rate_ = rates[rate];
    const canHandle handle =
        driver_.canOpenChannel(d_.Kvaser_DevChannel(d_.KvCAN_SelectNo - 1), u_.canOPEN_REQUIRE_INIT_ACCESS);
    if (handle < 0) {
        Refuse(port, kNotWorking);
        return false;
    }
    d_.KvCAN_Handle = std::to_string(handle);
    handle_ = HandleFromText(d_.KvCAN_Handle);
    return true;
}

bool KvaserSteps::Configure(MainWindowPort& port) {
    if (!Succeeded("canSetBusParams", driver_.canSetBusParams(handle_, rate_, 5, 2, 1, 1, 0))) {
        return false;
    }
    const int32_t silent = port.device.t_silent_mode;
    if (silent != 0 && silent != 1) {
        return true;  // any other value sets no output mode
    }
    const int32_t output = silent == 0 ? u_.canDRIVER_NORMAL : u_.canDRIVER_SILENT;
    return Succeeded("canSetBusOutputControl",
                     driver_.canSetBusOutputControl(handle_, static_cast<uint32_t>(output)));
}

ReadOutcome KvaserSteps::Read(Frame& f, bool extended) {
    const canStatus status = driver_.canRead(handle_, &id_, data_.data(), &dlc_, &flag_, &time_);
    if (status < u_.canOK) {
        if (status == u_.canERR_NOMSG) {
            return ReadOutcome::kNone;
        }
        read_error = "canRead " + std::to_string(status);
        return ReadOutcome::kError;
    }
    if ((flag_ & static_cast<uint32_t>(u_.canMSGERR_OVERRUN)) != 0) {
        ++loss_reports_;
    }
    // The frame type alone decides: a data frame is kept whatever status bits (an overrun
    // mark, for one) it carries.
    const auto type = static_cast<int32_t>(
        flag_ & static_cast<uint32_t>(u_.canMSG_RTR | u_.canMSG_STD | u_.canMSG_EXT | u_.canMSG_ERROR_FRAME));
    if (extended) {
        if (id_ < 0 || id_ > can::kMaxExtendedId || (type != u_.canMSG_STD && type != u_.canMSG_EXT)) {
            return ReadOutcome::kRejected;
        }
    } else if (type != u_.canMSG_STD || id_ < 0 || id_ > can::kMaxStandardId) {
        return ReadOutcome::kRejected;
    }
    f.id = id_;
    f.ext = type == u_.canMSG_EXT ? 1 : 0;
    f.dlc = static_cast<int32_t>(dlc_);
    f.data = data_;
    f.stamp = static_cast<double>(time_);
    return ReadOutcome::kAccepted;
}

void KvaserSteps::CloseAdapter() {
    PassOverMissing(missing, [&] { driver_.canBusOff(handle_); });
    PassOverMissing(missing, [&] { driver_.canClose(handle_); });
}

bool KvaserSteps::Succeeded(const char* call, canStatus status) {
    if (status < u_.canOK) {
        setup_error = std::string(call) + " " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace adapters
