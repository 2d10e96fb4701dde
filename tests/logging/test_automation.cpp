// The spreadsheet application behind "Excel.Application", as far as the log files use it.
#include <gtest/gtest.h>

#include "log_fixture.h"
#include "platform/automation.h"

using namespace platform;
namespace fs = std::filesystem;

TEST(Automation, OnlyTheWorkbookWriterIsPresent) {
    const auto excel = CreateSpreadsheet("Excel.Application");
    ASSERT_TRUE(excel);
    EXPECT_EQ(excel->Version(), "16.0");
    EXPECT_TRUE(CreateObject("Excel.Application"));
    // A name with no application behind it, the empty one included, gives a false result from both
    // functions; neither throws.
    for (const char* absent : {"Ket.Application", "Access.Application", ""}) {
        EXPECT_FALSE(CreateObject(absent)) << absent;
        EXPECT_FALSE(CreateSpreadsheet(absent)) << absent;
    }
}

TEST(Automation, WorkbooksBecomeActiveAndCloseWithoutSaving) {
    const auto app = CreateSpreadsheet("Excel.Application");
    EXPECT_THROW(app->ActiveWorkbook(), AutomationError);
    SpreadsheetWorkbook& first = app->Workbooks().Add();
    SpreadsheetWorkbook& second = app->Workbooks().Add();
    EXPECT_EQ(&app->ActiveWorkbook(), &second);
    app->ActiveSheet().Cells().Font().SetSize(10);  // the font of all cells
    EXPECT_EQ(second.book().default_font_size(), 10);
    app->ActiveWorkbook().Close();
    // The addresses are compared, so first must stay valid while a second workbook is added and
    // closed. Closing the active one hands the role back to the one that remains.
    EXPECT_EQ(&app->ActiveWorkbook(), &first);
    EXPECT_EQ(app->Workbooks().Count(), 1u);
    app->Quit();
    EXPECT_TRUE(app->quit_called);
    EXPECT_EQ(app->Workbooks().Count(), 0u);
}

TEST(Automation, WhatCannotBeDoneRaisesAnError) {
    const fs::path dir = logtest::FreshFolder("automation-errors");
    const auto app = CreateSpreadsheet("Excel.Application");
    app->Workbooks().Add();
    Worksheet& sheet = app->ActiveSheet();
    EXPECT_THROW(sheet.GetRange("nonsense"), AutomationError);
    EXPECT_THROW(sheet.Cells(0, 1), AutomationError);
    EXPECT_THROW(sheet.Columns("1:2"), AutomationError);
    // The range is two rows by two columns; an array of another shape is refused.
    EXPECT_THROW(sheet.GetRange("A1:B2").SetValue(CellArray(1, 2)), AutomationError);
    EXPECT_THROW(sheet.GetRange("A1:B2").SetHorizontalAlignment(12345), AutomationError);
    EXPECT_THROW(sheet.Cells().Interior().SetColorIndex(36), AutomationError);
    EXPECT_THROW(app->ActiveWorkbook().SaveAs((dir / "a.xls").string(), 99), AutomationError);
    EXPECT_THROW(app->ActiveWorkbook().SaveAs((dir / "missing" / "a.xls").string(), xlExcel8),
                 AutomationError);
    // Both refused saves named a file under this folder: one with an unusable format, one in a
    // subfolder that does not exist. Neither may leave a file or make the subfolder.
    EXPECT_TRUE(logtest::FileNames(dir).empty());

    // The name alone saves by its extension.
    sheet.Cells(1, 1).SetValue("x");
    app->ActiveWorkbook().SaveAs((dir / "b.xlsx").string());
    app->ActiveWorkbook().SaveAs((dir / "c.xls").string());
    // The first bytes show the real format: a zip package for .xlsx, a compound document for .xls.
    // One workbook is saved both ways, so the format follows the name given in each call.
    EXPECT_EQ(logtest::ReadAll(dir / "b.xlsx").substr(0, 2), "PK");
    EXPECT_EQ(logtest::ReadAll(dir / "c.xls").substr(0, 4), "\xD0\xCF\x11\xE0");
}
