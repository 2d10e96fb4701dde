// Automation objects by program identifier, as the office checks and Connect create them.
// "Excel.Application" is present: it is the program's own workbook writer, with the objects that
// the log files use (workbooks, the active sheet, cells and ranges with their values and formats,
// column widths, AutoFilter, SaveAs and Close) over the in-memory workbook of platform/workbook.
// Other identifiers ("Ket.Application", "Access.Application") are not present on this platform.
//
//   auto app = platform::CreateSpreadsheet("Excel.Application");
//   app->Workbooks().Add();                      // the new workbook becomes the active one
//   platform::Worksheet& sheet = app->ActiveSheet();
//   sheet.Cells().Font().SetSize(10);
//   sheet.Cells(2, 1).SetValue("text");
//   sheet.Range("H1:K1").SetMergeCells(true);
//   sheet.Range(sheet.Cells(6, 1), sheet.Cells(6, 12)).Interior().SetColorIndex(36);
//   sheet.Columns("E:L").SetColumnWidth(4);
//   app->ActiveWorkbook().SaveAs("/path/QL24051613-001.xls", platform::xlExcel8);
//   app->ActiveWorkbook().Close();
//
// As with the spreadsheet program, an operation that cannot be done raises an error: here an
// AutomationError. Alerts never ask: SaveAs replaces a file of that name, Close discards changes.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/workbook.h"

namespace platform {

class AutomationError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
    AutomationError(const std::string& what, int system_error)
        : std::runtime_error(what), system_error_(system_error) {}
    // The errno value of a file operation that failed; 0 for any other error.
    int system_error() const { return system_error_; }

  private:
    int system_error_ = 0;
};

// Constants of the spreadsheet program's automation interface.
inline constexpr int xlRight = -4152;
inline constexpr int xlContinuous = 1;         // Borders.LineStyle: a line
inline constexpr int xlLineStyleNone = -4142;  // Borders.LineStyle: no line
inline constexpr int xlOpenXMLWorkbook = 51;   // SaveAs FileFormat: .xlsx
inline constexpr int xlExcel8 = 56;            // SaveAs FileFormat: .xls

class AutomationObject {
  public:
    virtual ~AutomationObject() = default;
    virtual std::string Version() const = 0;
};

// A rectangle of values for one assignment to a range, as an array assigned to Range.Value: row r,
// column c (0-based) goes to the range's cell (first row + r, first column + c). Cells not set are
// empty.
class CellArray {
  public:
    CellArray(int rows, int cols);
    int rows() const { return rows_; }
    int cols() const { return cols_; }

    // Outside the array: ignored. The empty text leaves the cell empty.
    void SetText(int r, int c, std::string_view utf8);
    void SetNumber(int r, int c, double value);

    workbook::CellKind Kind(int r, int c) const { return At(r, c).kind; }
    std::string_view Text(int r, int c) const;
    double Number(int r, int c) const { return At(r, c).number; }

  private:
    struct Entry {
        double number = 0;
        uint32_t offset = 0;
        uint32_t length = 0;
        workbook::CellKind kind = workbook::CellKind::Empty;
    };
    bool Inside(int r, int c) const { return r >= 0 && r < rows_ && c >= 0 && c < cols_; }
    const Entry& At(int r, int c) const;

    int rows_;
    int cols_;
    std::vector<Entry> entries_;
    std::string texts_;
};

class RangeFont;
class RangeInterior;
class RangeBorders;

// A cell, a rectangle of cells or all cells of a sheet. Valid as long as its workbook is open.
class Range {
  public:
    // Value = text (empty text: an empty cell), Value = number, Value = array.
    void SetValue(std::string_view text) const;
    void SetValue(const char* text) const { SetValue(std::string_view(text)); }
    void SetValue(double number) const;
    // The array must have the range's shape.
    void SetValue(const CellArray& values) const;

    RangeFont Font() const;
    RangeInterior Interior() const;
    RangeBorders Borders() const;
    void SetMergeCells(bool merge) const;
    // xlRight and the other constants of HorizontalAlignment.
    void SetHorizontalAlignment(int alignment) const;
    // AutoFilter(Field): turns the filter on over the current region of the range's first cell.
    void AutoFilter(int field) const;

    const workbook::Range& area() const { return area_; }
    bool whole_sheet() const { return whole_sheet_; }

  private:
    friend class Worksheet;
    friend class RangeFont;
    friend class RangeInterior;
    friend class RangeBorders;
    Range(workbook::Workbook& book, workbook::Sheet& sheet, workbook::Range area, bool whole_sheet)
        : book_(&book), sheet_(&sheet), area_(area), whole_sheet_(whole_sheet) {}
    // The area for a change that touches every cell; refused for all cells of a sheet.
    const workbook::Range& CellArea(const char* what) const;

    workbook::Workbook* book_;
    workbook::Sheet* sheet_;
    workbook::Range area_;
    bool whole_sheet_;
};

// Range.Font.
class RangeFont {
  public:
    void SetSize(double points) const;

  private:
    friend class Range;
    explicit RangeFont(const Range& range) : range_(range) {}
    Range range_;
};

// Range.Interior.
class RangeInterior {
  public:
    void SetColorIndex(int color_index) const;

  private:
    friend class Range;
    explicit RangeInterior(const Range& range) : range_(range) {}
    Range range_;
};

// Range.Borders: all four edges of every cell.
class RangeBorders {
  public:
    void SetLineStyle(int line_style) const;

  private:
    friend class Range;
    explicit RangeBorders(const Range& range) : range_(range) {}
    Range range_;
};

// Worksheet.Columns(...).
class ColumnRange {
  public:
    void SetColumnWidth(double characters) const;

  private:
    friend class Worksheet;
    ColumnRange(workbook::Sheet& sheet, workbook::ColumnSpan span) : sheet_(&sheet), span_(span) {}
    workbook::Sheet* sheet_;
    workbook::ColumnSpan span_;
};

class Worksheet {
  public:
    // Cells: all cells; Cells(row, column): one cell (1-based).
    Range Cells() const;
    Range Cells(int row, int col) const;
    // Range("H1:K2"), Range(cell, cell).
    Range GetRange(std::string_view a1) const;
    Range GetRange(const Range& first, const Range& last) const;
    // The same under the spreadsheet program's name.
    Range operator()(std::string_view a1) const { return GetRange(a1); }
    // Columns(5), Columns("E:L").
    ColumnRange Columns(int col) const;
    ColumnRange Columns(std::string_view a1) const;

    workbook::Sheet& sheet() const { return *sheet_; }

  private:
    friend class SpreadsheetWorkbook;
    Worksheet(workbook::Workbook& book, workbook::Sheet& sheet) : book_(&book), sheet_(&sheet) {}
    workbook::Workbook* book_;
    workbook::Sheet* sheet_;
};

class SpreadsheetApplication;

class SpreadsheetWorkbook {
  public:
    SpreadsheetWorkbook(const SpreadsheetWorkbook&) = delete;
    SpreadsheetWorkbook& operator=(const SpreadsheetWorkbook&) = delete;

    Worksheet& ActiveSheet() { return sheet_; }

    // SaveAs(FileName): the format by the name's extension (".xlsx" the newer one, else ".xls").
    void SaveAs(const std::string& FileName);
    // SaveAs(FileName:=..., FileFormat:=...): xlOpenXMLWorkbook (51) or xlExcel8 (56).
    void SaveAs(const std::string& FileName, int FileFormat);
    // Closes the workbook without saving; it and its sheet, ranges and columns are gone afterwards.
    void Close();

    workbook::Workbook& book() { return book_; }
    const workbook::Workbook& book() const { return book_; }

  private:
    friend class WorkbookCollection;
    explicit SpreadsheetWorkbook(SpreadsheetApplication& app);

    SpreadsheetApplication* app_;
    workbook::Workbook book_;
    Worksheet sheet_;
};

// Application.Workbooks.
class WorkbookCollection {
  public:
    // A new workbook of one empty sheet; it becomes the active workbook.
    SpreadsheetWorkbook& Add();
    size_t Count() const;

  private:
    friend class SpreadsheetApplication;
    explicit WorkbookCollection(SpreadsheetApplication& app) : app_(&app) {}
    SpreadsheetApplication* app_;
};

// The spreadsheet application: the properties that Connect switches around a connection and the
// workbooks that the log writer makes.
class SpreadsheetApplication : public AutomationObject {
  public:
    SpreadsheetApplication() = default;
    SpreadsheetApplication(const SpreadsheetApplication&) = delete;
    SpreadsheetApplication& operator=(const SpreadsheetApplication&) = delete;

    bool Visible = true;
    bool ScreenUpdating = true;
    bool Interactive = true;
    bool DisplayAlerts = true;
    virtual void Quit() = 0;
    bool quit_called = false;

    WorkbookCollection Workbooks() { return WorkbookCollection(*this); }
    // The active workbook and its sheet; an AutomationError when no workbook is open.
    SpreadsheetWorkbook& ActiveWorkbook();
    Worksheet& ActiveSheet() { return ActiveWorkbook().ActiveSheet(); }

  protected:
    // Closes every workbook without saving.
    void CloseAll() { open_.clear(); }

  private:
    friend class WorkbookCollection;
    friend class SpreadsheetWorkbook;
    // Open workbooks, the active one last.
    std::vector<std::unique_ptr<SpreadsheetWorkbook>> open_;
};

// Creates the object for a program identifier, or nothing when it is not present.
std::unique_ptr<AutomationObject> CreateObject(const std::string& prog_id);

// The same for the spreadsheet applications.
std::unique_ptr<SpreadsheetApplication> CreateSpreadsheet(const std::string& prog_id);

// The whole-number part of a version text such as "16.0"; 0 when it does not start with digits.
int VersionNumber(const std::string& version);

}  // namespace platform
