#include "adapters/interface/interface_steps.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "drivers/include/can_ids.h"

namespace adapters {

bool InterfaceSteps::Open(MainWindowPort& port) {
    const int32_t codes[] = {u_.CAN_BAUDRATE_1M,
                             0,
                             u_.CAN_BAUDRATE_500k,
                             u_.CAN_BAUDRATE_250k,
                             u_.CAN_BAUDRATE_100k,
                             u_.CAN_BAUDRATE_50k,
                             0,
                             0,
                             u_.CAN_BAUDRATE_125k};
    const int32_t rate = port.device.t_bitRate;
    if (rate < 0 || rate > 8 || codes[rate] == 0) {
        RefuseRate(port);
        result = u_.IFCAN_ERROR_SUCCESS;
        return false;
    }
    const std::string name = "IFCAN" + std::to_string(d_.Interface_CAN_FindNo(d_.Interface_CAN_SelectNo));
    const int32_t opened = driver_.CanOpenPort(name.c_str());
    handle_ = opened;
    d_.Interface_CAN_Handle = std::to_string(handle_);
    const int32_t config_status = driver_.CanGetConfig(handle_, &config_);
    if (config_status != u_.IFCAN_ERROR_SUCCESS) {
        PassOverMissing(missing, [&] { driver_.CanClosePort(handle_); });
        d_.Interface_CAN_Handle = "-1";
    }
    handle_ = HandleFromText(d_.Interface_CAN_Handle);
    if (handle_ == -1) {
        Refuse(port, kNotWorking);
        CloseAdapter();  // with the handle -1
        if (opened != -1) {
            // The port opened but its configuration could not be read: that is the reason.
            result = config_status;
        }
        return false;
    }
    config_.ulBaudRate = static_cast<uint32_t>(codes[rate]);
    if (port.device.t_silent_mode == 0) {
        config_.ulMode = static_cast<uint32_t>(u_.CAN_NORMAL_MODE);
    } else if (port.device.t_silent_mode == 1) {
        config_.ulMode = static_cast<uint32_t>(u_.CAN_LISTEN_ONLY_MODE);
    }
    return true;
}

bool InterfaceSteps::GoOnBus() {
    result = driver_.CanSetConfig(handle_, &config_);
    if (result == u_.IFCAN_ERROR_SUCCESS) {
        result = driver_.CanActivate(handle_);
    }
    return result == u_.IFCAN_ERROR_SUCCESS;
}

ReadOutcome InterfaceSteps::Read(Frame& f, bool extended) {
    int32_t count = 1;
    const int32_t status = driver_.CanReceiveMessage(handle_, &message_, &count);
    if (status != u_.IFCAN_ERROR_SUCCESS) {
        if (status == u_.IFCAN_ERROR_BUFFER_IS_EMPTY) {
            return ReadOutcome::kNone;
        }
        read_error = u_.Get_Status_Message(status);
        return ReadOutcome::kError;
    }
    const auto field = static_cast<int32_t>(message_.ulId);
    const uint8_t ext = (message_.ulId & static_cast<uint32_t>(u_.CAN_EXT_FRAME)) != 0 ? 1 : 0;
    if ((message_.ulFlags & static_cast<uint32_t>(u_.CAN_MSG_RTR)) != 0 ||
        (!extended && (field < 0 || field > can::kMaxStandardId))) {
        return ReadOutcome::kRejected;
    }
    f.id =
        extended ? static_cast<int32_t>(message_.ulId & static_cast<uint32_t>(can::kMaxExtendedId)) : field;
    f.ext = ext;
    f.dlc = static_cast<int32_t>(message_.ulDataLength);
    std::copy(std::begin(message_.data), std::end(message_.data), f.data.begin());
    f.stamp = static_cast<double>(static_cast<int32_t>(message_.ulTimeStamp) / 1000);
    return ReadOutcome::kAccepted;
}

uint64_t InterfaceSteps::TakeLossReports() {
    uint32_t events = 0;
    return reports_losses_ && driver_.CanGetEvent(handle_, &events) == u_.IFCAN_ERROR_SUCCESS &&
                   (events & static_cast<uint32_t>(u_.CAN_EVENT_DETECT_OVERRUN)) != 0
               ? 1
               : 0;
}

void InterfaceSteps::CloseAdapter() {
    PassOverMissing(missing, [&] { driver_.CanDeactivate(handle_); });
    PassOverMissing(missing, [&] { result = driver_.CanClosePort(handle_); });
}

}  // namespace adapters
