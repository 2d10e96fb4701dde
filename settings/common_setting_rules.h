// What the common settings dialog shows and stores, without any window: its controls as a plain
// record, filled from the settings object and stored back into it. The window only copies this
// record into its widgets and out again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "settings/elm327_info.h"

namespace settings {

// The controls of the common settings dialog. An option group holds the index of its selected
// option, -1 when none is. The initial values are those of a new dialog: the first option of every
// group selected except the bit rate, whose group has none.
struct CommonSettingControls {
    std::string caption;
    int RB_BitRate = -1;  // 0 to 8
    int RB_MsgType = 0;
    int RB_MsgFmtTyp = 0;
    int RB_Silent_Mode = 0;
    int RB_Timer_Mode = 0;
    bool CB_DataChangeColor_Enable = false;
    bool CB_MsgLateColor_Enable = false;
    bool CB_Msg_Blackout_Enable = false;
    bool CB_ViewCaution = false;
    std::string TB_DataChangeColorTime = "60";
    std::string TB_MsgLateColor_Ratio = "30";
    std::string TB_MsgLateColor_Time = "60";
    std::string TB_Msg_Blackout_Ratio = "300";
    std::string TB_dividend_ratio = "1.0";
    // Colour buttons: the colour value their background shows.
    int32_t Bt_DataChangeColor_Dialog = 0;
    int32_t Bt_MsgLateColor_Dialog = 0;
    int32_t Bt_Msg_Blackout_Dialog = 0;
};

// The options of the bit-rate group, by index: the caption and whether only CANUSB (blue) or
// only CANUSB and Kvaser (purple) adapters support the rate.
enum class RateSupport { All, CanUsbAndKvaser, CanUsbOnly };
struct BitRateOption {
    const char* caption;
    RateSupport support;
};
inline constexpr std::array<BitRateOption, 9> kBitRateOptions = {{
    {"1M bps", RateSupport::All},
    {"800k bps", RateSupport::CanUsbOnly},
    {"500k bps", RateSupport::All},
    {"250k bps", RateSupport::All},
    {"100k bps", RateSupport::All},
    {"50k bps", RateSupport::All},
    {"20k bps", RateSupport::CanUsbOnly},
    {"10k bps", RateSupport::CanUsbAndKvaser},
    {"125k bps", RateSupport::All},
}};

// read_setting: the caption and every control from the settings. A stored value outside a group's
// choices, or a check-box value other than 0 and 1, leaves that control as it was.
void FillCommonSetting(const ELM327_Info& device, CommonSettingControls& c);

// OK: every setting whose control holds a valid value; the rest keep theirs.
void StoreCommonSetting(const CommonSettingControls& c, ELM327_Info& device);

}  // namespace settings
