// What the exclusion and marker dialog shows and stores, without any window: its eight exclusion
// rows, the log option and its eight marker rows as a plain record, filled from the settings object
// and stored back into it. The window only copies this record into its widgets and out again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "settings/elm327_info.h"

namespace settings {

struct ExclusionRowControls {
    bool CB_DisableID = false;
    std::string TB_DisableID_Start;
    std::string TB_DisableID_End;
};

struct MarkerRowControls {
    int32_t Bt_MarkerColor_Dialog = 0;
    bool CB_MsgMarker = false;
    std::string TB_MsgMarkerID;
    std::string TB_MsgMarkerStartByte;
    std::string TB_MsgMarkerEndByte;
};

struct Option1Controls {
    std::string caption;
    std::array<ExclusionRowControls, 8> exclusion;
    bool CB_Save_ID_DisableMode = false;
    std::array<MarkerRowControls, 8> marker;
};

void FillOption1(const ELM327_Info& device, Option1Controls& c);
void StoreOption1(const Option1Controls& c, ELM327_Info& device);

}  // namespace settings
