// The program's one settings object: every user setting, the identity texts, the office detection
// results and the chosen adapter. A plain record; the dialogs that write it keep the ranges.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace settings {

// One of the eight indexed tables: rows 0 to 7, read and written as table(i).
class Table8 {
  public:
    int32_t& operator()(int16_t i) { return rows_.at(Row(i)); }
    int32_t operator()(int16_t i) const { return rows_.at(Row(i)); }
    bool operator==(const Table8&) const = default;

  private:
    static size_t Row(int16_t i) {
        if (i < 0) {
            throw std::out_of_range("settings table row");
        }
        return static_cast<size_t>(i);
    }
    std::array<int32_t, 8> rows_{};
};

// Sets rows 0 to max of the table to value; nothing when max is below 0.
void Arayy_ALL_Clear_zero_long(int32_t Arayy_MAX, int32_t SetValue, Table8& Arayy);

// The default dividing ratio of the adapter's time stamps.
inline constexpr double kDefaultDividingRatio = 1.0;
// The default time base (the adapter's time stamp) and receive filter (standard frames too).
inline constexpr int32_t kDefaultTimerMode = 0;
inline constexpr int32_t kDefaultMsgFmtTyp = 0;

class ELM327_Info {
  public:
    ELM327_Info() { Param_ALL_Clear(); }

    // Every field and table row to its default; the two folders to the program folder.
    void Param_ALL_Clear();

    int32_t install_version;
    std::string Application_title;
    std::string Copy_light;
    std::string Application_title2;
    std::string Copy_light2;
    std::string Homepage_URL;
    int32_t ExcelInstallCheck;
    int32_t ExcelInstallVersion;
    int32_t AccessInstallCheck;
    int32_t AccessInstallVersion;
    int32_t t_TERMS_OF_USE;
    int32_t t_bitRate;
    int32_t t_msgID_type;
    int32_t t_MsgFmtTyp;
    int32_t t_silent_mode;
    int32_t t_ViewCaution;
    int32_t t_Timer_Mode;
    double t_dividend_ratio;
    int32_t t_LogSaveFormat;
    int32_t t_Excel_soft;
    int32_t t_Excel_Format;
    int32_t t_LogSaveFilePath_mode;
    std::string t_LogSaveFilePath;
    int32_t t_LogSave_Enable;
    int32_t t_LogSave_subFolder;
    std::string t_LogComment;
    int32_t t_SaveFormat;
    int32_t t_SaveFilePath_mode;
    std::string t_SaveFilePath;
    int32_t t_Save_ID_DisableMode;
    int32_t t_CmbBOX_device_SelectNo;
    int32_t t_select_Vender;
    int32_t t_DataChangeColorTime;
    int32_t t_DataChangeColor;
    int32_t t_DataChangeColorEnable;
    int32_t t_MsgLateColor_Ratio;
    int32_t t_MsgLateColor_Time;
    int32_t t_MsgLateColor;
    int32_t t_MsgLateColorEnable;
    int32_t t_MsgBlackout_Ratio;
    int32_t t_MsgBlackout_Color;
    int32_t t_MsgBlackout_Enable;
    int32_t t_DisableID_MAX;
    int32_t t_MsgMarker_MAX;

    Table8 t_DisableID_ON;
    Table8 t_DisableID_Start;
    Table8 t_DisableID_End;
    Table8 t_MsgMarker_ON;
    Table8 t_MsgMarkerID;
    Table8 t_MsgMarkerStartByte;
    Table8 t_MsgMarkerEndByte;
    Table8 t_MsgMarkerColor;

    bool operator==(const ELM327_Info&) const = default;
};

}  // namespace settings
