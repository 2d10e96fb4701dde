// The public fields of the main window: the program's global state, which start-up, Connect and
// closing work on.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "adapters/adapter_objects.h"
#include "platform/automation.h"
#include "settings/elm327_info.h"

namespace app {

// The adapter objects (CAN_u, CAN_d, IfCan_u, IfCan_d, kvCan_u, kvCan_d) come with the base.
struct MainFields : adapters::AdapterObjects {
    settings::ELM327_Info device;
    int32_t RxFlag = 0;
    std::unique_ptr<platform::SpreadsheetApplication> objExcel;
    int32_t mouseCursor = 0;
    int32_t ApplicationOpenFlag = 0;
    // What the last connection left to say in the status box after it ended (its routine sets it):
    // a failed log file, a log folder that was replaced, frames the adapter lost. It stays in the
    // status box until the next Connect.
    std::string connection_notice;
    // Set when start-up found an lglist.dat too large to load: closing leaves that file as it is
    // instead of replacing it with the view.
    bool keep_saved_table = false;
};

}  // namespace app
