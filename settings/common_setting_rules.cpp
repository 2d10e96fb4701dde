/*
 * Copies the common settings between the settings object and the dialog's control record, driven
 * by tables that pair a control member with a setting member. FillCommonSetting turns stored
 * values into control states and text; StoreCommonSetting goes the other way and skips a number
 * that cannot be read or is out of range. Both directions use the same tables, so a new row takes
 * effect in both.
 */
#include "settings/common_setting_rules.h"

#include <optional>

#include "settings/choice_rules.h"
#include "settings/number_entry.h"

namespace settings {
namespace {

using E = ELM327_Info;
using CS = CommonSettingControls;

constexpr int32_t kIndex9[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr int32_t kZeroOne[] = {0, 1};
// The position is the option's index: option 1 of the message-type group stores 128, not 1.
constexpr int32_t kMsgTypes[] = {0, 128};

const Choice<CS> kCommonChoices[] = {
    {&CS::RB_BitRate, &E::t_bitRate, kIndex9},        {&CS::RB_MsgType, &E::t_msgID_type, kMsgTypes},
    {&CS::RB_MsgFmtTyp, &E::t_MsgFmtTyp, kZeroOne},   {&CS::RB_Silent_Mode, &E::t_silent_mode, kZeroOne},
    {&CS::RB_Timer_Mode, &E::t_Timer_Mode, kZeroOne},
};

const Check<CS> kCommonChecks[] = {
    {&CS::CB_DataChangeColor_Enable, &E::t_DataChangeColorEnable, 1, 0},
    {&CS::CB_MsgLateColor_Enable, &E::t_MsgLateColorEnable, 1, 0},
    {&CS::CB_Msg_Blackout_Enable, &E::t_MsgBlackout_Enable, 1, 0},
    {&CS::CB_ViewCaution, &E::t_ViewCaution, 1, 0},
};

// A whole number entered in a text box; the two times are entered in seconds and kept in ms.
struct WholeField {
    std::string CS::*control;
    int32_t E::*setting;
    // The limits apply to the number as entered, before the scale: 60 seconds are tested as 60 and
    // stored as 60000.
    int32_t min;
    int32_t max;
    int32_t scale;
};

const WholeField kCommonWholeFields[] = {
    {&CS::TB_DataChangeColorTime, &E::t_DataChangeColorTime, 1, 3600, 1000},
    {&CS::TB_MsgLateColor_Ratio, &E::t_MsgLateColor_Ratio, 1, 100, 1},
    {&CS::TB_MsgLateColor_Time, &E::t_MsgLateColor_Time, 1, 3600, 1000},
    {&CS::TB_Msg_Blackout_Ratio, &E::t_MsgBlackout_Ratio, 150, 10000, 1},
};

struct ColorField {
    int32_t CS::*control;
    int32_t E::*setting;
};

const ColorField kCommonColors[] = {
    {&CS::Bt_DataChangeColor_Dialog, &E::t_DataChangeColor},
    {&CS::Bt_MsgLateColor_Dialog, &E::t_MsgLateColor},
    {&CS::Bt_Msg_Blackout_Dialog, &E::t_MsgBlackout_Color},
};

constexpr double kRatioMin = 0.1;
constexpr double kRatioMax = 10.0;

}  // namespace

void FillCommonSetting(const ELM327_Info& d, CommonSettingControls& c) {
    c.caption = d.Application_title + "　　- 共通設定 -";
    for (const auto& rule : kCommonChoices) {
        Fill(rule, d, c);
    }
    for (const auto& rule : kCommonChecks) {
        Fill(rule, d, c);
    }
    for (const WholeField& f : kCommonWholeFields) {
        const int32_t value = d.*f.setting;
        // A scale of 1000 marks a time kept in milliseconds; the ratios, with scale 1, are shown
        // as stored.
        c.*f.control = f.scale == 1000 ? SecondsText(value) : std::to_string(value);
    }
    for (const ColorField& f : kCommonColors) {
        c.*f.control = d.*f.setting;
    }
    c.TB_dividend_ratio = DecimalText(d.t_dividend_ratio);
}

void StoreCommonSetting(const CommonSettingControls& c, ELM327_Info& d) {
    for (const auto& rule : kCommonChoices) {
        Store(rule, c, d);
    }
    for (const auto& rule : kCommonChecks) {
        Store(rule, c, d);
    }
    for (const WholeField& f : kCommonWholeFields) {
        const std::optional<int32_t> value = ReadWholeNumber(c.*f.control);
        if (value && *value >= f.min && *value <= f.max) {
            // The limits keep the product in int32_t: the largest is 3600 times 1000, or 3600000.
            d.*f.setting = *value * f.scale;
        }
    }
    for (const ColorField& f : kCommonColors) {
        d.*f.setting = c.*f.control;
    }
    const std::optional<double> ratio = ReadDecimal(c.TB_dividend_ratio);
    // Both ends, 0.1 and 10, are accepted, and the ratio is stored without rounding.
    if (ratio && *ratio >= kRatioMin && *ratio <= kRatioMax) {
        d.t_dividend_ratio = *ratio;
    }
}

}  // namespace settings
