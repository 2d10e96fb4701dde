// The layout of a workbook log: the header texts, the column titles and widths, and the frames of a
// buffer as its rows.
#include <exception>
#include <filesystem>

#include "logging/excel_output_db.h"
#include "logging/log_folders.h"
#include "logging/log_text.h"

namespace logging {
namespace {

constexpr const char* kWorkbookTitles[] = {
    "経過時間 [ms]", "EX", "CAN ID", "DLC", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8"};
constexpr int kTitleRow = 6;
constexpr int kFirstDataRow = 7;
constexpr int kTitleColorIndex = 36;

struct ColumnWidthRule {
    const char* columns;
    double width;
};
// Column C is set apart: it is wider in the extended table.
constexpr ColumnWidthRule kColumnWidths[] = {{"A", 11}, {"B", 4}, {"D", 5}, {"E:L", 4}};
constexpr double kIdWidthStandard = 7;
constexpr double kIdWidthExtended = 9;

}  // namespace

Excel_OutputDB::WriteResult Excel_OutputDB::WriteWorkbook(const LogFile& file, std::span<const Row> rows,
                                                          const std::string& path,
                                                          const std::string& date_text,
                                                          platform::SpreadsheetApplication& app) {
    platform::SpreadsheetWorkbook* added = nullptr;
    try {
        added = &app.Workbooks().Add();
        platform::Worksheet& sheet = app.ActiveSheet();
        const WorkbookHeader& h = file.header;

        sheet.Cells().Font().SetSize(10);
        sheet.Cells(1, 1).SetValue(h.title);
        sheet.Cells(2, 1).SetValue(h.homepage);
        sheet.Cells(2, 1).Font().SetSize(8);
        sheet.Cells(3, 1).SetValue(h.hardware);
        sheet.Cells(3, 1).Font().SetSize(9);
        sheet.Cells(4, 1).SetValue(h.comment);
        sheet.Cells(1, 3).SetValue(h.copyright);
        sheet.Cells(1, 3).Font().SetSize(8);
        sheet.Cells(2, 4).SetValue("bit rate：" + h.bitrate);
        sheet.Cells(1, 8).SetValue(date_text);
        sheet.GetRange("H1:K1").SetMergeCells(true);
        sheet.GetRange("H1:K2").SetHorizontalAlignment(platform::xlRight);
        if (h.exclusion) {
            sheet.Cells(2, 11).SetValue("除外ON");
        }

        platform::CellArray titles(1, kColumns);
        for (int c = 0; c < kColumns; ++c) {
            titles.SetText(0, c, kWorkbookTitles[c]);
        }
        const platform::Range title_range =
            sheet.GetRange(sheet.Cells(kTitleRow, 1), sheet.Cells(kTitleRow, kColumns));
        title_range.SetValue(titles);
        title_range.Interior().SetColorIndex(kTitleColorIndex);
        title_range.Borders().SetLineStyle(platform::xlContinuous);
        title_range.Font().SetSize(9);

        for (const ColumnWidthRule& w : kColumnWidths) {
            sheet.Columns(w.columns).SetColumnWidth(w.width);
        }
        sheet.Columns(3).SetColumnWidth(h.extended ? kIdWidthExtended : kIdWidthStandard);

        // The whole buffer at once; rows that no frame reached stay empty.
        platform::CellArray data(kRows, kColumns);
        char text[kTimeTextMax];
        for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(kRows); ++i) {
            const Row& row = rows[i];
            if (row.digits == 0) {
                continue;
            }
            const int r = static_cast<int>(i);
            data.SetNumber(r, 0, FrameTimeValue(row.time));
            if (row.mark) {
                data.SetText(r, 1, "*");
            }
            data.SetText(r, 2, std::string_view(text, FormatIdentifier(row.id, row.digits, text)));
            data.SetNumber(r, 3, row.dlc);
            for (int k = 1; k <= 8 && k <= row.dlc; ++k) {
                FormatByte(row.data[k - 1], text);
                data.SetText(r, 3 + k, std::string_view(text, 2));
            }
        }
        sheet.GetRange(sheet.Cells(kFirstDataRow, 1), sheet.Cells(kFirstDataRow + kRows - 1, kColumns))
            .SetValue(data);
        sheet.Cells(kFirstDataRow, 1).AutoFilter(1);

        if (file.file_format == 0) {
            app.ActiveWorkbook().SaveAs(path);
        } else {
            app.ActiveWorkbook().SaveAs(path, file.file_format);
        }
        app.ActiveWorkbook().Close();
        return WriteResult{true, {}, {}};
    } catch (const std::exception& e) {
        // The unsaved workbook is not kept open (when it is still the active one).
        if (added != nullptr && app.Workbooks().Count() > 0 && &app.ActiveWorkbook() == added) {
            app.ActiveWorkbook().Close();
        }
        const auto* failed = dynamic_cast<const platform::AutomationError*>(&e);
        if (failed != nullptr && failed->system_error() != 0) {
            return WriteResult{
                false, {}, FailureReason(failed->system_error(), std::filesystem::path(path).parent_path())};
        }
        return WriteResult{false, {}, e.what()};
    }
}

}  // namespace logging
