#include "settings/elm327_info.h"

#include "platform/folders.h"

namespace settings {

void Arayy_ALL_Clear_zero_long(int32_t Arayy_MAX, int32_t SetValue, Table8& Arayy) {
    // The bound is the last row, not a count: 7 covers all eight rows, while 8 would make the
    // table's at() throw.
    for (int32_t i = 0; i <= Arayy_MAX; ++i) {
        Arayy(static_cast<int16_t>(i)) = SetValue;
    }
}

void ELM327_Info::Param_ALL_Clear() {
    const std::string program_folder = platform::ProgramFolder().string();

    install_version = 123;
    Application_title = "Tesmaro Ver1.23";
    Copy_light = "Copyright (C) 2009-2023 Brannoch. All rights reserved.";
    Application_title2 = "Tesmaro";
    Copy_light2 = "Brannoch";
    Homepage_URL = "https://www.brannoch.example/tesmaro/";
    ExcelInstallCheck = 0;
    ExcelInstallVersion = 0;
    AccessInstallCheck = 0;
    AccessInstallVersion = 0;
    t_TERMS_OF_USE = 0;
    t_bitRate = 2;
    t_msgID_type = 0;
    t_MsgFmtTyp = kDefaultMsgFmtTyp;
    t_silent_mode = 0;
    t_ViewCaution = 1;
    t_Timer_Mode = kDefaultTimerMode;
    t_dividend_ratio = kDefaultDividingRatio;
    t_LogSaveFormat = 1;
    t_Excel_soft = 1;
    t_Excel_Format = 1;
    t_LogSaveFilePath_mode = 0;
    t_LogSaveFilePath = program_folder;
    t_LogSave_Enable = 1;
    t_LogSave_subFolder = 0;
    t_LogComment = "ＣＡＮ受信ログ";
    t_SaveFormat = 1;
    t_SaveFilePath_mode = 0;
    t_SaveFilePath = program_folder;
    t_Save_ID_DisableMode = 0;
    t_CmbBOX_device_SelectNo = 0;
    t_select_Vender = 0;
    t_DataChangeColorTime = 60000;
    t_DataChangeColor = 255;
    t_DataChangeColorEnable = 1;
    t_MsgLateColor_Ratio = 30;
    t_MsgLateColor_Time = 60000;
    t_MsgLateColor = 255;
    t_MsgLateColorEnable = 1;
    t_MsgBlackout_Ratio = 250;
    t_MsgBlackout_Color = 9868950;
    t_MsgBlackout_Enable = 1;
    t_DisableID_MAX = 7;
    t_MsgMarker_MAX = 7;

    Arayy_ALL_Clear_zero_long(7, 0, t_DisableID_ON);
    Arayy_ALL_Clear_zero_long(7, 0, t_DisableID_Start);
    Arayy_ALL_Clear_zero_long(7, 0, t_DisableID_End);
    Arayy_ALL_Clear_zero_long(7, 0, t_MsgMarker_ON);
    Arayy_ALL_Clear_zero_long(7, 0, t_MsgMarkerID);
    Arayy_ALL_Clear_zero_long(7, 1, t_MsgMarkerStartByte);
    Arayy_ALL_Clear_zero_long(7, 1, t_MsgMarkerEndByte);
    Arayy_ALL_Clear_zero_long(7, 16757747, t_MsgMarkerColor);
}

}  // namespace settings
