/*
 * Walks one folder from empty to complete and calls app::Environment_Check after each change, so
 * each step builds on the files the earlier ones left. The scripted boxes keep what they recorded
 * across the calls, which makes the count of boxes a running total of the failures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/environment_check.h"
#include "tests/support/files.h"
#include "tests/support/scripted_boxes.h"

namespace fs = std::filesystem;
using testing_support::FreshFolder;
using testing_support::ScriptedBoxes;

TEST(EnvironmentCheck, NeedsZentrikWithItsExportsThenAtLeastOneDriver) {
    const settings::ELM327_Info device;
    const fs::path dir = FreshFolder("env");
    ScriptedBoxes boxes;

    // No library: a critical message naming it, and the drivers are not looked at.
    EXPECT_EQ(app::Environment_Check(device, boxes, dir), -1);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(boxes.shown[0].caption, "Tesmaro Ver1.23");
    EXPECT_EQ(boxes.shown[0].text,
              "libzentrik.so が見つかりません。\r\nlibzentrik.so は同梱のものを使用してください。\r\n"
              "アプリケーションを終了します。");

    // A file of that name that is no library counts as missing.
    std::ofstream(dir / "libzentrik.so") << "not a library";
    EXPECT_EQ(app::Environment_Check(device, boxes, dir), -1);

    // The text file from the step before still has this name, so the copy would fail without
    // overwrite_existing.
    fs::copy_file(fs::path(TESMARO_PROGRAM_DIR) / "libzentrik.so", dir / "libzentrik.so",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(dir / "drivers");
    EXPECT_EQ(app::Environment_Check(device, boxes, dir), -1);
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[2].text,
              "CANインタフェース用DLLが見つかりません。\r\n" + (dir / "drivers/libcanusbdrv.so").string() +
                  "\r\nドライバがインストールされていません。\r\nアプリケーションを終了します。");

    // An empty file is enough for a driver, unlike the library above.
    std::ofstream(dir / "drivers/libcanlib32.so") << "";
    EXPECT_EQ(app::Environment_Check(device, boxes, dir), app::kDriverKvaser);
    std::ofstream(dir / "drivers/libcanusbdrv.so") << "";
    std::ofstream(dir / "drivers/libIFCan.so") << "";
    // All three driver files together give 7, the three lowest bits set, and the box count stays
    // at 3.
    EXPECT_EQ(app::Environment_Check(device, boxes, dir), 7);
    EXPECT_EQ(boxes.shown.size(), 3u);
}
