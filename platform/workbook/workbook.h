// An in-memory spreadsheet workbook: sheets of text and number cells with cell formats, merged
// ranges, column widths and an AutoFilter, saved as an .xls file (BIFF8 in a compound file, our own
// writer) or an .xlsx file (through libxlsxwriter).
//
// Rows and columns are 1-based, as in the spreadsheet program: row 1, column 1 is cell A1. The
// model holds what both file formats can hold: rows 1 to 65536, columns 1 to 256 (A to IV).
//
//   using namespace platform::workbook;
//   Workbook book;                                    // the default font: ＭＳ Ｐゴシック 11
//   book.SetDefaultFont("ＭＳ Ｐゴシック", 10);       // the font of every cell without its own
//   Sheet& sheet = book.AddSheet("Sheet1");
//   sheet.SetText(1, 1, "ＣＡＮ受信ログ");            // A1; text is UTF-8
//   sheet.SetFontSize(Range::Cell(2, 1), 8);          // A2 in 8 points
//   sheet.Merge(*ParseRange("H1:K1"));
//   sheet.SetAlignment(*ParseRange("H1:K2"), HAlign::Right);
//   const Range titles{6, 1, 6, 12};                  // A6:L6
//   sheet.SetFill(titles, 36);                        // colour index 36 of the default palette
//   sheet.SetBorders(titles, true);                   // a thin line around every cell
//   sheet.SetText(7, 3, "7DF");                       // hex text stays text
//   sheet.SetNumber(7, 1, 1512.75);                   // a number is a number
//   sheet.SetColumnWidth(5, 12, 4);                   // E:L, 4 characters wide
//   sheet.SetAutoFilter(sheet.CurrentRegion(7, 1));   // A6:L<last row>
//   if (SaveResult r = book.SaveXls(path); !r) { /* r.error says why; no file was left */ }
//
// Formats are set attribute by attribute on a range, as the spreadsheet program's Font, Interior,
// Borders and HorizontalAlignment properties are: SetFontSize keeps a cell's fill, and SetText
// keeps a cell's format. Every cell of the range gets the attribute, also an empty one, so
// formatting touches each cell of the range: format header areas, not whole sheets (the font of
// the whole sheet is the workbook's default font).
//
// Storage is compact: a row is a vector of 16-byte cells, a format is an index into the workbook's
// table of distinct formats, and every distinct text is stored once.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::workbook {

inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;
// The longest text that a cell holds, in UTF-16 code units; longer texts are cut.
inline constexpr size_t kMaxTextLength = 32767;

enum class CellKind : uint8_t { Empty, Text, Number };

enum class HAlign : uint8_t { General, Left, Center, Right };

// The spreadsheet program's constants for HorizontalAlignment: 1 general, -4131 left, -4108 centre,
// -4152 right. Nothing for any other value.
std::optional<HAlign> HAlignFromExcel(int constant);

enum class NumberFormat : uint8_t {
    General,  // "General"
    Text,     // "@": what is typed into the cell stays text
};

// The RGB value (0xRRGGBB) of a colour index 1 to 56 of the default palette (36 is 0xFFFF99, light
// yellow); nothing for any other index.
std::optional<uint32_t> PaletteRgb(int color_index);

// A rectangle of cells, 1-based and inclusive: {6, 1, 6, 12} is A6:L6.
struct Range {
    int first_row = 1;
    int first_col = 1;
    int last_row = 1;
    int last_col = 1;

    static Range Cell(int row, int col) { return {row, col, row, col}; }
    // True when the corners lie within the sheet and are in order.
    bool IsValid() const;
    bool operator==(const Range&) const = default;
};

// The text of a number that is not finite: "NaN", "Infinity" or "-Infinity"; empty for a finite one.
std::string_view NonFiniteText(double value);

// "A1" or "H1:K2" (upper or lower case, corners in any order); nothing when not a cell range.
std::optional<Range> ParseRange(std::string_view a1);

// "E" or "E:L": first and last column; nothing when not a column range.
struct ColumnSpan {
    int first = 1;
    int last = 1;
    bool operator==(const ColumnSpan&) const = default;
};
std::optional<ColumnSpan> ParseColumns(std::string_view a1);

// "A6:L20007" for a range, "A1" for a single cell.
std::string RangeText(const Range& range);

// The format of a cell. Empty font name and font size 0 stand for the workbook's default font.
struct Format {
    std::string font_name;
    double font_size = 0;  // points
    bool bold = false;
    HAlign align = HAlign::General;
    int fill = 0;          // colour index 1 to 56 of the default palette, solid; 0: no fill
    bool borders = false;  // thin line on all four edges
    NumberFormat number_format = NumberFormat::General;
    bool operator==(const Format&) const = default;
};

struct ColumnWidth {
    int first_col = 1;
    int last_col = 1;
    double width = 0;  // in characters of the default font, as ColumnWidth
};

struct SaveResult {
    bool ok = false;
    std::string error;     // why the file could not be written; empty when ok
    int system_error = 0;  // the errno value behind error, when a system call failed
    explicit operator bool() const { return ok; }
};

namespace detail {
struct Cell {
    double number = 0;
    uint32_t text = 0;    // index into the workbook's strings
    uint16_t format = 0;  // index into the workbook's formats; 0 is the default format
    CellKind kind = CellKind::Empty;
};
struct Row {
    std::vector<Cell> cells;  // cells[c - 1] is column c; trailing columns may be missing
};
struct Shared;  // the workbook's strings and formats
class XlsWriter;
class XlsxWriter;
}  // namespace detail

class Sheet {
  public:
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;

    const std::string& name() const { return name_; }

    // Values. A row or column outside the sheet is ignored and gives false. The empty text empties
    // the cell, as assigning "" does. Text that is not valid UTF-8 gets U+FFFD in place of the bad
    // bytes. A number that is not finite, which neither file format holds, is kept as its text
    // (NonFiniteText). Setting a value keeps the cell's format.
    bool SetText(int row, int col, std::string_view utf8);
    bool SetNumber(int row, int col, double value);
    bool ClearValue(int row, int col);

    CellKind Kind(int row, int col) const;
    std::string_view Text(int row, int col) const;  // empty unless Kind is Text
    double Number(int row, int col) const;          // 0 unless Kind is Number
    Format FormatAt(int row, int col) const;

    // The highest row that a value or a format was written to; 0 for an empty sheet.
    int LastRow() const { return static_cast<int>(rows_.size()); }
    // Room for this many rows, so that filling them does not reallocate.
    void ReserveRows(int rows);

    // Format attributes, cell by cell over the range; the other attributes of each cell stay.
    // An invalid range changes nothing and gives false.
    bool SetFormat(const Range& range, const Format& format);  // all attributes at once
    bool SetFontName(const Range& range, std::string_view name);
    bool SetFontSize(const Range& range, double points);
    bool SetBold(const Range& range, bool bold);
    bool SetAlignment(const Range& range, HAlign align);
    bool SetFill(const Range& range, int color_index);  // 1 to 56; any other index removes the fill
    bool SetBorders(const Range& range, bool thin);
    bool SetNumberFormat(const Range& range, NumberFormat number_format);

    // Merges the range into one cell, as MergeCells = true: the values of all but its top-left
    // cell are removed, and merged ranges that overlap it are undone first. A single cell merges
    // nothing. Unmerge undoes every merged range that overlaps the range.
    bool Merge(const Range& range);
    bool Unmerge(const Range& range);
    const std::vector<Range>& merges() const { return merges_; }

    // Width of columns first_col to last_col in characters (0 to 255), as ColumnWidth.
    bool SetColumnWidth(int first_col, int last_col, double width);
    std::optional<double> ColumnWidthOf(int col) const;  // nothing when never set
    const std::vector<ColumnWidth>& column_widths() const { return widths_; }

    // The AutoFilter over the range; its first row holds the column titles. One per sheet: a new
    // one replaces the old.
    bool SetAutoFilter(const Range& range);
    void ClearAutoFilter() { filter_.reset(); }
    const std::optional<Range>& auto_filter() const { return filter_; }

    // The rectangle of cells with values around a cell that CurrentRegion gives: the smallest
    // range holding the cell in which no cell with a value touches the border from outside,
    // diagonals included. The cell itself when it is outside the sheet or stands alone.
    Range CurrentRegion(int row, int col) const;

  private:
    friend class Workbook;
    friend class detail::XlsWriter;
    friend class detail::XlsxWriter;
    Sheet(std::string name, detail::Shared* shared) : name_(std::move(name)), shared_(shared) {}
    detail::Cell* CellForWrite(int row, int col);  // made when missing; nothing outside the sheet
    const detail::Cell* CellAt(int row, int col) const;
    detail::Cell* CellAt(int row, int col);
    template <typename Change>
    bool ChangeFormat(const Range& range, Change change);

    std::string name_;
    detail::Shared* shared_;  // owned by the workbook
    std::vector<detail::Row> rows_;
    std::vector<Range> merges_;
    std::vector<ColumnWidth> widths_;
    std::optional<Range> filter_;
};

class Workbook {
  public:
    Workbook();
    ~Workbook();
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Adds a sheet at the end. The name is cut to the 31 characters a sheet name may have; an empty
    // name or one already taken becomes "SheetN". The reference stays valid as long as the workbook.
    Sheet& AddSheet(std::string_view name);
    size_t SheetCount() const { return sheets_.size(); }
    Sheet& sheet(size_t index) { return *sheets_.at(index); }
    const Sheet& sheet(size_t index) const { return *sheets_.at(index); }

    // The font of the Normal style: cells without a font name or size of their own use it, and
    // column widths count its characters.
    void SetDefaultFont(std::string_view name, double points);
    const std::string& default_font_name() const;
    double default_font_size() const;

    // Writes the workbook to path, replacing a file of that name. On failure the result says why
    // and no file is left under path. A workbook without sheets is saved with one empty sheet
    // "Sheet1".
    SaveResult SaveXls(const std::string& path) const;   // BIFF8, the format of FileFormat 56
    SaveResult SaveXlsx(const std::string& path) const;  // Office Open XML, FileFormat 51

  private:
    friend class detail::XlsWriter;
    friend class detail::XlsxWriter;
    std::unique_ptr<detail::Shared> shared_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
};

}  // namespace platform::workbook
