// What the connection routines use of the main window.
#pragma once

#include <cstdint>

#include "logging/log_environment.h"
#include "platform/automation.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/text_box.h"
#include "platform/zentrik_api.h"
#include "settings/elm327_info.h"

namespace adapters {

struct MainWindowPort {
    int32_t& RxFlag;
    settings::ELM327_Info& device;
    platform::SpreadsheetApplication* objExcel;
    platform::TextBox& TB_Status;
    platform::TextBox& TB_Protocol;
    platform::TextBox& TB_ODB_Hard_Version;
    platform::TextBox& Cmb_Serect_Device;  // the text of the chosen selector entry
    platform::MessageBoxes& boxes;
    platform::MessagePump& pump;
    platform::ZentrikApi& zentrik;
    logging::LogEnvironment& log_environment;
};

}  // namespace adapters
