// The head of a workbook laid out as a log file: the program's name and address, the adapter, the
// title, the copyright, the bit rate, the date, the exclusion mark, and the column titles of row 6 with
// their fill, borders and the columns' widths. The rows of frames start at row 7.
#pragma once

#include "platform/workbook/workbook.h"

namespace testing_support {

inline constexpr const char* kLogColumnTitles[12] = {
    "経過時間 [ms]", "EX", "CAN ID", "DLC", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8"};

inline platform::workbook::Sheet& LogSheetHead(platform::workbook::Workbook& book, const char* adapter,
                                               const char* title) {
    using platform::workbook::HAlign;
    using platform::workbook::ParseRange;
    using platform::workbook::Range;
    book.SetDefaultFont("ＭＳ Ｐゴシック", 10);
    platform::workbook::Sheet& s = book.AddSheet("Sheet1");
    s.SetText(1, 1, "Tesmaro");
    s.SetText(2, 1, "https://example.jp/tesmaro");
    s.SetFontSize(Range::Cell(2, 1), 8);
    s.SetText(3, 1, adapter);
    s.SetFontSize(Range::Cell(3, 1), 9);
    s.SetText(4, 1, title);
    s.SetText(1, 3, "Copyright (C) 2024");
    s.SetFontSize(Range::Cell(1, 3), 8);
    s.SetText(2, 4, "bit rate：500kbps");
    s.SetText(1, 8, "2024/05/16 13:59:10");
    s.Merge(*ParseRange("H1:K1"));
    s.SetAlignment(*ParseRange("H1:K2"), HAlign::Right);
    s.SetText(2, 11, "除外ON");
    for (int c = 0; c < 12; ++c) {
        s.SetText(6, c + 1, kLogColumnTitles[c]);
    }
    const Range titles = *ParseRange("A6:L6");
    s.SetFill(titles, 36);
    s.SetBorders(titles, true);
    s.SetFontSize(titles, 9);
    s.SetColumnWidth(1, 1, 11);
    s.SetColumnWidth(2, 2, 4);
    s.SetColumnWidth(3, 3, 9);
    s.SetColumnWidth(4, 4, 5);
    s.SetColumnWidth(5, 12, 4);
    return s;
}

}  // namespace testing_support
