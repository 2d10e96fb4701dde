// Workbook logs of a full buffer, read back by openpyxl (.xlsx) and xlrd (.xls).
#include <gtest/gtest.h>

#include "log_fixture.h"

using namespace logtest;

namespace {

// 20001 frames. The expected texts below spell out what follows from it, such as 20007 used rows:
// six of header and one for each frame.
constexpr int64_t kFull = logging::Excel_OutputDB::kRows;

// Prints what the checks compare, the same way for both readers: the used area, the header cells,
// the column titles, the merged ranges, the column widths in whole characters, the title fill
// colour and font sizes, and the first and last frame rows.
constexpr const char* kReadBack = R"(import sys
def norm(v):
    if v is None or v == '':
        return None
    return float(v) if isinstance(v, (int, float)) else v
path = sys.argv[1]
if path.endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(path).active
    rows, cols = ws.max_row, ws.max_column
    cell = lambda r, c: ws.cell(r + 1, c + 1).value
    merged = sorted(str(m) for m in ws.merged_cells.ranges)
    w = {}
    for d in ws.column_dimensions.values():
        for c in range(d.min, d.max + 1):
            w[c] = d.width
    widths = [int(w.get(c, 0)) for c in range(1, 13)]
    fill = ws['A6'].fill.fgColor.rgb[-6:]
    sizes = [ws[a].font.sz for a in ('A1', 'A2', 'A3', 'C1', 'A6', 'L6', 'A7')[:7 if rows > 6 else 6]]
else:
    import xlrd
    book = xlrd.open_workbook(path, formatting_info=True)
    ws = book.sheet_by_index(0)
    rows, cols = ws.nrows, ws.ncols
    cell = lambda r, c: ws.cell_value(r, c) if r < ws.nrows and c < ws.row_len(r) else None
    col = lambda c: xlrd.formula.colname(c)
    merged = sorted('%s%d:%s%d' % (col(c0), r0 + 1, col(c1 - 1), r1) for r0, r1, c0, c1 in ws.merged_cells)
    widths = [ws.colinfo_map[c].width // 256 if c in ws.colinfo_map else 0 for c in range(12)]
    xf = lambda r, c: book.xf_list[ws.cell_xf_index(r, c)]
    fill = '%02X%02X%02X' % book.colour_map[xf(5, 0).background.pattern_colour_index]
    font = lambda r, c: book.font_list[xf(r, c).font_index].height / 20
    sizes = [font(0, 0), font(1, 0), font(2, 0), font(0, 2), font(5, 0), font(5, 11)]
    sizes += [font(6, 0)] if rows > 6 else []
print(rows, cols)
for r, c, name in ((0, 0, 'A1'), (1, 0, 'A2'), (2, 0, 'A3'), (3, 0, 'A4'), (0, 2, 'C1'), (1, 3, 'D2'),
                   (0, 7, 'H1'), (1, 10, 'K2')):
    print(name, norm(cell(r, c)))
print([norm(cell(5, c)) for c in range(12)])
print(merged)
print(widths)
print(fill, sizes)
for r in (6, rows - 1):
    print([norm(cell(r, c)) for c in range(12)])
)";

// A connection of one full buffer and its header-only end, logged to the workbook format.
fs::path LogFullWorkbook(const std::string& name, int excel_format, bool extended) {
    // The settings have to be in place before Start, and the files are complete only after End,
    // because the tests open them as soon as this function returns.
    const fs::path dir = FreshFolder(name);
    Connection c(dir);
    c.device.t_LogSaveFormat = 1;
    // 2 gives .xlsx and 1 gives .xls, as the file names in the tests show.
    c.device.t_Excel_Format = excel_format;
    c.device.t_msgID_type = extended ? 128 : 0;
    // With extended set, the tests expect 除外ON in K2; without it the cell is empty.
    c.device.t_Save_ID_DisableMode = extended ? 1 : 0;
    c.extended = extended;
    c.Start();
    // Counts from 1 to kFull inclusive, which fills the buffer exactly. One frame fewer and the
    // file would not be a full one; one more and the second file would hold a frame.
    for (int64_t n = 1; n <= kFull; ++n) {
        // Extended identifiers carry n in both halves, cut to 29 bits: 20001 is 0x4E21, so
        // 0x4E214E21 becomes 0E214E21. Standard ones wrap at 0x800: 20001 % 2048 is 1569, or 621
        // in hex.
        const auto id = static_cast<int32_t>(extended ? (n * 0x10001) & 0x1FFFFFFF : n % 0x800);
        // A quarter is exact in binary, so the time reads back unchanged. n % 9 runs through the
        // lengths 0 to 8; frame 20001 has length 3.
        c.Frame(static_cast<double>(n) + 0.25, id, static_cast<int32_t>(n % 9), FrameBytes(n),
                extended ? static_cast<int32_t>(n % 2) : 0);
    }
    c.End();
    // No status text may have appeared, so a save that was reported as failed is noticed here and
    // not only as a missing file.
    EXPECT_EQ(c.status.texts, std::vector<std::string>{});
    return dir;
}

// The title row as Python prints a list, with quotes, brackets and the line end of print. Both
// readers must give exactly this.
const char* kTitles =
    "['経過時間 [ms]', 'EX', 'CAN ID', 'DLC', 'D1', 'D2', 'D3', 'D4', 'D5', 'D6', 'D7', 'D8']\n";

}  // namespace

TEST(Workbooks, FullBufferAsXlsxReadByOpenpyxl) {
    const fs::path dir = LogFullWorkbook("xlsx", 2, false);
    // An assertion that stops the test, since the reader below needs both files.
    ASSERT_EQ(FileNames(dir), (std::vector<std::string>{"QL24051613-001.xlsx", "QL24051613-002.xlsx"}));
    // The script turns numbers into floats and empty cells into None, so length 1 reads 1.0, while
    // identifiers stay text and keep their zeros, as in '001'. The last row holds frame 20001,
    // whose data 21, 4E, 00 is 0x4E21 with the low byte first. The std::string is needed because
    // two character pointers cannot be added.
    EXPECT_EQ(RunPython(kReadBack, {(dir / "QL24051613-001.xlsx").string()}),
              std::string("20007 12\n"
                          "A1 TITLE\nA2 PAGE\nA3 ADAPTER\nA4 COMMENT\nC1 MAKER\nD2 bit rate：500k bps\n"
                          "H1 2024/05/16 13:59:10\nK2 None\n") +
                  kTitles +
                  "['H1:K1']\n"
                  "[11, 4, 7, 5, 4, 4, 4, 4, 4, 4, 4, 4]\n"
                  "FFFF99 [10.0, 8.0, 9.0, 8.0, 9.0, 9.0, 10.0]\n"
                  "[1.25, None, '001', 1.0, '01', None, None, None, None, None, None, None]\n"
                  "[20001.25, None, '621', 3.0, '21', '4E', '00', None, None, None, None, None]\n");
    // The end of the connection: the header area alone.
    const std::string end = RunPython(kReadBack, {(dir / "QL24051613-002.xlsx").string()});
    // Only the first printed line counts, the used area: six header rows and twelve columns. The
    // script still prints its frame rows for such a sheet, but they say nothing here.
    EXPECT_EQ(end.substr(0, end.find('\n')), "6 12");
}

TEST(Workbooks, FullBufferAsXlsReadByXlrd) {
    const fs::path dir = LogFullWorkbook("xls", 1, true);
    ASSERT_EQ(FileNames(dir), (std::vector<std::string>{"QL24051613-001.xls", "QL24051613-002.xls"}));
    // The same sheet as the .xlsx one apart from what extended changes: K2, the * marks,
    // identifiers of eight digits and a third column 9 wide instead of 7. Both frames shown have
    // odd numbers, hence the mark in each; even ones have none.
    EXPECT_EQ(RunPython(kReadBack, {(dir / "QL24051613-001.xls").string()}),
              std::string("20007 12\n"
                          "A1 TITLE\nA2 PAGE\nA3 ADAPTER\nA4 COMMENT\nC1 MAKER\nD2 bit rate：500k bps\n"
                          "H1 2024/05/16 13:59:10\nK2 除外ON\n") +
                  kTitles +
                  "['H1:K1']\n"
                  "[11, 4, 9, 5, 4, 4, 4, 4, 4, 4, 4, 4]\n"
                  "FFFF99 [10.0, 8.0, 9.0, 8.0, 9.0, 9.0, 10.0]\n"
                  "[1.25, '*', '00010001', 1.0, '01', None, None, None, None, None, None, None]\n"
                  "[20001.25, '*', '0E214E21', 3.0, '21', '4E', '00', None, None, None, None, None]\n");
    const std::string end = RunPython(kReadBack, {(dir / "QL24051613-002.xls").string()});
    EXPECT_EQ(end.substr(0, end.find('\n')), "6 12");
}

// An older spreadsheet program saves with the name alone: always .xls.
TEST(Workbooks, OlderVersionSavesXlsWhateverTheFormatSetting) {
    const fs::path dir = FreshFolder("old-version");
    Connection c(dir);
    c.device.t_LogSaveFormat = 1;
    c.device.t_Excel_Format = 2;
    // Format 2 alone gives .xlsx, as the first test shows; this version number overrides it.
    c.device.ExcelInstallVersion = 11;
    c.Start();
    c.Frames(1, 2);
    c.End();
    // A buffer that is only partly filled goes out at the end with its frames, so there is one
    // file and no header-only second one.
    ASSERT_EQ(FileNames(dir), std::vector<std::string>{"QL24051613-001.xls"});
    // Six header rows and the two frames make 8.
    EXPECT_EQ(RunPython("import sys, xlrd\nprint(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).nrows)\n",
                        {(dir / "QL24051613-001.xls").string()}),
              "8\n");
}
