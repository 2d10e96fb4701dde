/*
 * Carries out spreadsheet calls made through an application object on an in-memory workbook. The
 * application owns its open workbooks in a vector whose last element is the active one, and a
 * worksheet hands out ranges and column spans that hold plain pointers into that workbook. Those
 * handles own nothing, so they must not be used after the workbook is closed or the application
 * quits. Setters on a range check their arguments, pass the work to the sheet and turn a refusal
 * into an AutomationError. CellArray stands apart as a value buffer, filled first and then
 * assigned to a range of equal shape.
 */
#include "platform/automation.h"

#include <algorithm>
#include <charconv>

namespace platform {

// ---- CellArray ----

CellArray::CellArray(int rows, int cols)
    : rows_(std::max(rows, 0)),
      cols_(std::max(cols, 0)),
      entries_(static_cast<size_t>(rows_) * static_cast<size_t>(cols_)) {}

// Entries lie row by row: with 12 columns, row 2 and column 3 is entry 2 * 12 + 3 = 27. A position
// outside the array yields a shared empty entry, so Kind, Text and Number need no bounds check of
// their own.
const CellArray::Entry& CellArray::At(int r, int c) const {
    static const Entry kEmpty{};
    return Inside(r, c)
               ? entries_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c)]
               : kEmpty;
}

void CellArray::SetText(int r, int c, std::string_view utf8) {
    if (!Inside(r, c)) {
        return;
    }
    Entry& e = entries_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c)];
    if (utf8.empty()) {
        e = Entry{};
        return;
    }
    e.kind = workbook::CellKind::Text;
    // All texts share one string and an entry keeps only offset and length, which stay right when
    // the string reallocates. Setting "ab" and then "cde" gives offsets 0 and 2. Overwriting a
    // cell appends again, and the old bytes stay unused in the string.
    e.offset = static_cast<uint32_t>(texts_.size());
    e.length = static_cast<uint32_t>(utf8.size());
    texts_.append(utf8);
}

void CellArray::SetNumber(int r, int c, double value) {
    if (!Inside(r, c)) {
        return;
    }
    Entry& e = entries_[static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c)];
    // Resetting the entry first drops the offset and length of an earlier text.
    e = Entry{};
    e.kind = workbook::CellKind::Number;
    e.number = value;
}

// The view points into texts_, so a later SetText on the array can invalidate it.
std::string_view CellArray::Text(int r, int c) const {
    const Entry& e = At(r, c);
    if (e.kind != workbook::CellKind::Text) {
        return {};
    }
    return std::string_view(texts_).substr(e.offset, e.length);
}

// ---- Range ----

const workbook::Range& Range::CellArea(const char* what) const {
    // This refusal keeps the per-cell loops of the setters from running over the whole grid of
    // kMaxRows by kMaxColumns.
    if (whole_sheet_) {
        throw AutomationError(std::string(what) + " of all cells is not supported");
    }
    return area_;
}

// Both bounds of the area are inclusive, and every cell in it receives the same text.
void Range::SetValue(std::string_view text) const {
    const workbook::Range& a = CellArea("Value");
    for (int r = a.first_row; r <= a.last_row; ++r) {
        for (int c = a.first_col; c <= a.last_col; ++c) {
            sheet_->SetText(r, c, text);
        }
    }
}

void Range::SetValue(double number) const {
    const workbook::Range& a = CellArea("Value");
    for (int r = a.first_row; r <= a.last_row; ++r) {
        for (int c = a.first_col; c <= a.last_col; ++c) {
            sheet_->SetNumber(r, c, number);
        }
    }
}

void Range::SetValue(const CellArray& values) const {
    const workbook::Range& a = CellArea("Value");
    // Bounds are inclusive, hence the + 1: H1:K1 is columns 8 to 11, so the array must be 1 row by
    // 4 columns. The check comes before the first write, so a mismatch leaves the sheet unchanged.
    if (values.rows() != a.last_row - a.first_row + 1 || values.cols() != a.last_col - a.first_col + 1) {
        throw AutomationError("the array does not have the shape of " + workbook::RangeText(a));
    }
    sheet_->ReserveRows(a.last_row);
    for (int r = 0; r < values.rows(); ++r) {
        const int row = a.first_row + r;
        for (int c = 0; c < values.cols(); ++c) {
            const int col = a.first_col + c;
            switch (values.Kind(r, c)) {
                case workbook::CellKind::Text:
                    sheet_->SetText(row, col, values.Text(r, c));
                    break;
                case workbook::CellKind::Number:
                    sheet_->SetNumber(row, col, values.Number(r, c));
                    break;
                // An unset array entry empties its cell, so old values do not survive the
                // assignment. Cells that are empty already are passed over.
                case workbook::CellKind::Empty:
                    if (sheet_->Kind(row, col) != workbook::CellKind::Empty) {
                        sheet_->ClearValue(row, col);
                    }
                    break;
            }
        }
    }
}

RangeFont Range::Font() const {
    return RangeFont(*this);
}
RangeInterior Range::Interior() const {
    return RangeInterior(*this);
}
RangeBorders Range::Borders() const {
    return RangeBorders(*this);
}

void Range::SetMergeCells(bool merge) const {
    const workbook::Range& a = CellArea("MergeCells");
    if (!(merge ? sheet_->Merge(a) : sheet_->Unmerge(a))) {
        throw AutomationError("MergeCells of " + workbook::RangeText(a) + " failed");
    }
}

void Range::SetHorizontalAlignment(int alignment) const {
    const workbook::Range& a = CellArea("HorizontalAlignment");
    // The constant is translated before the sheet is touched, so an unknown one raises its own
    // error and changes nothing.
    const auto align = workbook::HAlignFromExcel(alignment);
    if (!align) {
        throw AutomationError("HorizontalAlignment " + std::to_string(alignment) + " is not supported");
    }
    if (!sheet_->SetAlignment(a, *align)) {
        throw AutomationError("HorizontalAlignment of " + workbook::RangeText(a) + " failed");
    }
}

void Range::AutoFilter(int field) const {
    const workbook::Range& a = CellArea("AutoFilter");
    // Only the first cell of the range matters here; the sheet finds the region around it. The
    // field counts from 1 within that region: for a region of columns 3 to 7, fields 1 to 5 pass.
    // The field is checked but not handed on to the sheet.
    const workbook::Range region = sheet_->CurrentRegion(a.first_row, a.first_col);
    if (field < 1 || field > region.last_col - region.first_col + 1) {
        throw AutomationError("AutoFilter field " + std::to_string(field) + " is outside the region");
    }
    if (!sheet_->SetAutoFilter(region)) {
        throw AutomationError("AutoFilter of " + workbook::RangeText(region) + " failed");
    }
}

// Unlike the other range setters, this one accepts all cells of a sheet. It then hands the current
// default font name back together with the new size.
void RangeFont::SetSize(double points) const {
    if (range_.whole_sheet_) {
        // The font of all cells is the workbook's default font.
        range_.book_->SetDefaultFont(range_.book_->default_font_name(), points);
        return;
    }
    if (!range_.sheet_->SetFontSize(range_.area_, points)) {
        throw AutomationError("Font.Size of " + workbook::RangeText(range_.area_) + " failed");
    }
}

void RangeInterior::SetColorIndex(int color_index) const {
    const workbook::Range& a = range_.CellArea("Interior.ColorIndex");
    if (!range_.sheet_->SetFill(a, color_index)) {
        throw AutomationError("Interior.ColorIndex of " + workbook::RangeText(a) + " failed");
    }
}

void RangeBorders::SetLineStyle(int line_style) const {
    const workbook::Range& a = range_.CellArea("Borders.LineStyle");
    // Every value except xlLineStyleNone turns the borders on; different line styles are not told
    // apart.
    if (!range_.sheet_->SetBorders(a, line_style != xlLineStyleNone)) {
        throw AutomationError("Borders.LineStyle of " + workbook::RangeText(a) + " failed");
    }
}

void ColumnRange::SetColumnWidth(double characters) const {
    if (!sheet_->SetColumnWidth(span_.first, span_.last, characters)) {
        throw AutomationError("ColumnWidth " + std::to_string(characters) + " is not allowed");
    }
}

// ---- Worksheet ----

Range Worksheet::Cells() const {
    // The area spans the full grid, but it is the true flag that makes CellArea refuse it and
    // Font().SetSize take the workbook-wide path.
    return Range(*book_, *sheet_, {1, 1, workbook::kMaxRows, workbook::kMaxColumns}, true);
}

Range Worksheet::Cells(int row, int col) const {
    const auto cell = workbook::Range::Cell(row, col);
    if (!cell.IsValid()) {
        throw AutomationError("Cells(" + std::to_string(row) + ", " + std::to_string(col) +
                              ") is outside the sheet");
    }
    return Range(*book_, *sheet_, cell, false);
}

Range Worksheet::GetRange(std::string_view a1) const {
    const auto area = workbook::ParseRange(a1);
    if (!area || !area->IsValid()) {
        throw AutomationError("Range(\"" + std::string(a1) + "\") is not a range of the sheet");
    }
    return Range(*book_, *sheet_, *area, false);
}

// The two ranges may be given in either order, and the result is the smallest rectangle holding
// both: D5 with B2 gives rows 2 to 5 and columns 2 to 4.
Range Worksheet::GetRange(const Range& first, const Range& last) const {
    if (first.sheet_ != sheet_ || last.sheet_ != sheet_) {
        throw AutomationError("Range of cells of another sheet");
    }
    // Returning Cells() keeps the whole-sheet flag. The min and max below would give the same
    // bounds without it, and per-cell setters would then accept them.
    if (first.whole_sheet_ || last.whole_sheet_) {
        return Cells();
    }
    const workbook::Range area{std::min(first.area_.first_row, last.area_.first_row),
                               std::min(first.area_.first_col, last.area_.first_col),
                               std::max(first.area_.last_row, last.area_.last_row),
                               std::max(first.area_.last_col, last.area_.last_col)};
    return Range(*book_, *sheet_, area, false);
}

ColumnRange Worksheet::Columns(int col) const {
    if (col < 1 || col > workbook::kMaxColumns) {
        throw AutomationError("Columns(" + std::to_string(col) + ") is outside the sheet");
    }
    return ColumnRange(*sheet_, {col, col});
}

ColumnRange Worksheet::Columns(std::string_view a1) const {
    const auto span = workbook::ParseColumns(a1);
    if (!span || span->last > workbook::kMaxColumns) {
        throw AutomationError("Columns(\"" + std::string(a1) + "\") is not a column range");
    }
    return ColumnRange(*sheet_, *span);
}

// ---- Workbooks ----

SpreadsheetWorkbook::SpreadsheetWorkbook(SpreadsheetApplication& app)
    : app_(&app), sheet_(book_, book_.AddSheet("Sheet1")) {}

void SpreadsheetWorkbook::SaveAs(const std::string& FileName) {
    // The length test must come first: for a shorter name, size() - 5 would wrap round and compare
    // would throw std::out_of_range.
    const bool newer = FileName.size() >= 5 && FileName.compare(FileName.size() - 5, 5, ".xlsx") == 0;
    SaveAs(FileName, newer ? xlOpenXMLWorkbook : xlExcel8);
}

void SpreadsheetWorkbook::SaveAs(const std::string& FileName, int FileFormat) {
    workbook::SaveResult result;
    if (FileFormat == xlOpenXMLWorkbook) {
        result = book_.SaveXlsx(FileName);
    } else if (FileFormat == xlExcel8) {
        result = book_.SaveXls(FileName);
    } else {
        throw AutomationError("SaveAs FileFormat " + std::to_string(FileFormat) + " is not supported");
    }
    // The errno value of the failed save travels with the error, so a caller can read it from
    // system_error().
    if (!result) {
        throw AutomationError(result.error, result.system_error);
    }
}

// The application's vector owns this object, so closing means erasing its own entry there. If it
// was the active workbook, the one opened before it becomes active.
void SpreadsheetWorkbook::Close() {
    auto& open = app_->open_;
    const auto it =
        std::find_if(open.begin(), open.end(), [this](const auto& wb) { return wb.get() == this; });
    if (it != open.end()) {
        open.erase(it);  // destroys this workbook: nothing of it is touched afterwards
    }
}

SpreadsheetWorkbook& WorkbookCollection::Add() {
    // The constructor is private and open to this class as a friend, which std::make_unique is
    // not, hence the plain new. The vector holds pointers, so references to workbooks returned
    // earlier stay valid when it grows.
    app_->open_.push_back(std::unique_ptr<SpreadsheetWorkbook>(new SpreadsheetWorkbook(*app_)));
    return *app_->open_.back();
}

size_t WorkbookCollection::Count() const {
    return app_->open_.size();
}

SpreadsheetWorkbook& SpreadsheetApplication::ActiveWorkbook() {
    if (open_.empty()) {
        throw AutomationError("no workbook is open");
    }
    return *open_.back();
}

// ---- Application ----

namespace {

// The application behind "Excel.Application". Quit records that it was called and destroys all
// open workbooks, but the object itself lives on until its owner releases it.
class WorkbookWriterApplication : public SpreadsheetApplication {
  public:
    std::string Version() const override { return "16.0"; }
    void Quit() override {
        quit_called = true;
        CloseAll();
    }
};

}  // namespace

// The identifier must match exactly, including case. Any other gives a null pointer rather than an
// error, so callers must test the result.
std::unique_ptr<SpreadsheetApplication> CreateSpreadsheet(const std::string& prog_id) {
    if (prog_id == "Excel.Application") {
        return std::make_unique<WorkbookWriterApplication>();
    }
    return nullptr;
}

std::unique_ptr<AutomationObject> CreateObject(const std::string& prog_id) {
    return CreateSpreadsheet(prog_id);
}

// Parsing stops at the first character that is not part of the number, so "16.0" gives 16. Text
// without a leading number, or a number too large for int, sets an error code and gives 0.
int VersionNumber(const std::string& version) {
    int value = 0;
    const auto res = std::from_chars(version.data(), version.data() + version.size(), value);
    return res.ec == std::errc() ? value : 0;
}

}  // namespace platform
