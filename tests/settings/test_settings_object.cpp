/*
 * Tests the settings object itself: the defaults that Param_ALL_Clear restores, and the row limits
 * of its eight-row tables. The defaults matter beyond this object, since a refused settings file
 * leaves them in force.
 */
#include <gtest/gtest.h>

#include "platform/folders.h"
#include "settings/elm327_info.h"

using settings::ELM327_Info;

TEST(SettingsObject, DefaultsAfterReset) {
    ELM327_Info d;
    // A plain field and a table row are changed first, so the checks prove the reset and not just
    // the constructor.
    d.t_bitRate = 7;
    d.t_MsgMarkerColor(3) = 1;
    d.Param_ALL_Clear();
    EXPECT_EQ(d.install_version, 123);
    EXPECT_EQ(d.t_bitRate, 2);
    EXPECT_EQ(d.t_dividend_ratio, 1.0);
    EXPECT_EQ(d.t_SaveFilePath, platform::ProgramFolder().string());
    EXPECT_EQ(d.t_LogSaveFilePath, platform::ProgramFolder().string());
    EXPECT_EQ(d.t_LogComment, "ＣＡＮ受信ログ");
    EXPECT_EQ(d.t_MsgBlackout_Color, 150 + 256 * 150 + 65536 * 150);
    for (int16_t i = 0; i <= 7; ++i) {
        EXPECT_EQ(d.t_MsgMarkerStartByte(i), 1);
        EXPECT_EQ(d.t_MsgMarkerEndByte(i), 1);
        // The colour packs three channels, the first in the lowest byte: 243, 179 and 255 give
        // 0xFFB3F3.
        EXPECT_EQ(d.t_MsgMarkerColor(i), 243 + 256 * 179 + 65536 * 255);
        EXPECT_EQ(d.t_DisableID_ON(i), 0);
        EXPECT_EQ(d.t_DisableID_Start(i), 0);
        EXPECT_EQ(d.t_DisableID_End(i), 0);
    }
    // A file written by this version passes its own identity test.
    EXPECT_NE(d.Application_title.find(d.Application_title2), std::string::npos);
    EXPECT_NE(d.Copy_light.find(d.Copy_light2), std::string::npos);
}

TEST(SettingsObject, TablesRefuseRowsOutsideZeroToSeven) {
    ELM327_Info d;
    EXPECT_THROW(d.t_DisableID_ON(8), std::out_of_range);
    EXPECT_THROW(d.t_MsgMarkerID(-1), std::out_of_range);
    settings::Table8 t;
    // Unlike the accessors above, this call does not throw for row -1, and row 0 stays 0.
    settings::Arayy_ALL_Clear_zero_long(-1, 5, t);
    EXPECT_EQ(t(0), 0);
    settings::Arayy_ALL_Clear_zero_long(2, 5, t);
    EXPECT_EQ(t(2), 5);
    EXPECT_EQ(t(3), 0);
}
