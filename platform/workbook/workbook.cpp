/*
 * Holds the cells, formats, merges, column widths and filter of a workbook's sheets in memory
 * until a save hands the whole book to one of the file writers. Cells store small indexes: SetText
 * interns its text and ChangeFormat its formats in the Shared object that the Workbook owns and
 * every sheet points to. Writes go through CellForWrite, which grows the row storage on demand,
 * while reads go through CellAt, which never grows it and treats a cell that was not stored as
 * empty. Rows and columns count from 1 in the interface and from 0 in the vectors.
 */
#include "platform/workbook/workbook.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <utility>

#include "platform/workbook/shared.h"

namespace platform::workbook {
namespace {

// The default palette, colour indexes 1 to 56.
constexpr std::array<uint32_t, 56> kPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  //  1- 8
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  //  9-16
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  // 17-24
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  // 25-32
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  // 33-40
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  // 41-48
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,  // 49-56
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Appends the UTF-8 text with every invalid byte replaced by U+FFFD, cut to kMaxTextLength UTF-16
// code units on a character boundary.
std::string CleanText(std::string_view in) {
    std::string out;
    // Only a first guess: an invalid byte becomes the three bytes of U+FFFD, so the result can be
    // longer than the input.
    out.reserve(in.size());
    size_t units = 0;
    size_t i = 0;
    while (i < in.size()) {
        const auto b0 = static_cast<unsigned char>(in[i]);
        size_t len = 0;
        uint32_t cp = 0;
        // The lead byte gives the length and the top bits of the code point. Continuation bytes,
        // C0, C1 and anything above F4 match no branch, leave len at 0 and count as invalid.
        if (b0 < 0x80) {
            len = 1;
            cp = b0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
        }
        // The length test comes first, so a sequence cut off by the end of the text is never read
        // past that end.
        bool valid = len > 0 && i + len <= in.size();
        for (size_t k = 1; valid && k < len; ++k) {
            const auto b = static_cast<unsigned char>(in[i + k]);
            valid = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        // Rejects what has the right shape but is not UTF-8: code points written with more bytes
        // than they need, surrogates, and values above U+10FFFF.
        valid = valid && !(len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
                !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
        // Code points from U+10000 up take a surrogate pair in UTF-16. If only one unit is left,
        // the text ends before such a character instead of splitting it.
        const size_t need = valid && cp >= 0x10000 ? 2 : 1;
        if (units + need > kMaxTextLength) {
            break;
        }
        units += need;
        if (valid) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            // Only the one byte is skipped, and decoding starts again at the next. The bytes E3 81
            // 41 give two replacement characters and then "A", so valid text after a broken
            // sequence survives.
            out.append(kReplacement);
            i += 1;
        }
    }
    return out;
}

// Such text can be stored without CleanText: ASCII is valid UTF-8, and its byte count equals its
// UTF-16 length, so the size test is exact.
bool IsPlainShortText(std::string_view text) {
    return text.size() <= kMaxTextLength &&
           std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Both ends are inclusive, so A1:B2 and B2:C3 overlap in B2.
bool Overlaps(const Range& a, const Range& b) {
    return a.first_row <= b.last_row && b.first_row <= a.last_row && a.first_col <= b.last_col &&
           b.first_col <= a.last_col;
}

// Parses letters then digits ("H12"); row 0 when the digits are missing, col 0 when the letters are.
struct CellRef {
    int row = 0;
    int col = 0;
};
std::optional<CellRef> ParseRef(std::string_view s) {
    CellRef ref;
    size_t i = 0;
    for (; i < s.size() && std::isalpha(static_cast<unsigned char>(s[i])); ++i) {
        // Base 26 with digits 1 to 26: "AB" is 1 * 26 + 2 = 28. The limit is tested after every
        // letter, so a long run of letters is refused before ref.col can overflow; the row below
        // works the same way.
        ref.col = ref.col * 26 + (std::toupper(static_cast<unsigned char>(s[i])) - 'A' + 1);
        if (ref.col > kMaxColumns) {
            return std::nullopt;
        }
    }
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
        ref.row = ref.row * 10 + (s[i] - '0');
        if (ref.row > kMaxRows) {
            return std::nullopt;
        }
    }
    // Anything left over, as in "12H", "$A$1" or a second colon, makes the reference invalid.
    if (i != s.size() || s.empty()) {
        return std::nullopt;
    }
    return ref;
}

std::string ColumnLetters(int col) {
    std::string letters;
    // The inverse of the sum in ParseRef. There is no digit for zero, hence col - 1: 28 gives 27 %
    // 26 = 1, "B", then 27 / 26 = 1 gives "A", together "AB". 26 gives "Z" and stops.
    for (; col > 0; col = (col - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (col - 1) % 26));
    }
    return letters;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The first max_chars UTF-16 code units of valid UTF-8 text, cut on a character boundary.
std::string CutToUnits(const std::string& text, size_t max_chars) {
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte alone gives the length, which holds only for valid UTF-8; pass the text
        // through CleanText first.
        const size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        const size_t need = len == 4 ? 2 : 1;
        // With a limit of 31, 30 ASCII characters followed by a character outside the 16-bit range
        // are cut to 30, since that character would need units 31 and 32.
        if (units + need > max_chars) {
            break;
        }
        units += need;
        i += len;
    }
    return text.substr(0, i);
}

}  // namespace

std::optional<HAlign> HAlignFromExcel(int constant) {
    switch (constant) {
        case 1:
            return HAlign::General;
        case -4131:
            return HAlign::Left;
        case -4108:
            return HAlign::Center;
        case -4152:
            return HAlign::Right;
        default:
            return std::nullopt;
    }
}

std::optional<uint32_t> PaletteRgb(int color_index) {
    // Indexes count from 1, so 3 reads kPalette[2], red. SetFill also uses the empty result as its
    // range check.
    if (color_index < 1 || color_index > static_cast<int>(kPalette.size())) {
        return std::nullopt;
    }
    return kPalette[static_cast<size_t>(color_index - 1)];
}

bool Range::IsValid() const {
    return first_row >= 1 && first_col >= 1 && first_row <= last_row && first_col <= last_col &&
           last_row <= kMaxRows && last_col <= kMaxColumns;
}

std::string_view NonFiniteText(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return {};
}

std::optional<Range> ParseRange(std::string_view a1) {
    const size_t colon = a1.find(':');
    const auto first = ParseRef(a1.substr(0, colon));
    // A single reference is a range of one cell. When there is no colon, the substr above has
    // taken the whole text.
    const auto last = colon == std::string_view::npos ? first : ParseRef(a1.substr(colon + 1));
    if (!first || !last || first->row == 0 || first->col == 0 || last->row == 0 || last->col == 0) {
        return std::nullopt;
    }
    // The corners may come in any order: "C5:A2" becomes A2:C5, which keeps first <= last as
    // IsValid demands.
    return Range{std::min(first->row, last->row), std::min(first->col, last->col),
                 std::max(first->row, last->row), std::max(first->col, last->col)};
}

std::optional<ColumnSpan> ParseColumns(std::string_view a1) {
    const size_t colon = a1.find(':');
    const auto first = ParseRef(a1.substr(0, colon));
    const auto last = colon == std::string_view::npos ? first : ParseRef(a1.substr(colon + 1));
    // The reverse of the test in ParseRange: here letters are required and a row number is
    // refused, so "B:D" passes and "B1:D4" does not.
    if (!first || !last || first->row != 0 || first->col == 0 || last->row != 0 || last->col == 0) {
        return std::nullopt;
    }
    return ColumnSpan{std::min(first->col, last->col), std::max(first->col, last->col)};
}

std::string RangeText(const Range& range) {
    std::string text = ColumnLetters(range.first_col) + std::to_string(range.first_row);
    if (range.last_row != range.first_row || range.last_col != range.first_col) {
        text += ':' + ColumnLetters(range.last_col) + std::to_string(range.last_row);
    }
    return text;
}

// ---- Sheet ----

detail::Cell* Sheet::CellForWrite(int row, int col) {
    // Checked before anything is resized, so a bad position can't grow the storage.
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) {
        return nullptr;
    }
    if (rows_.size() < static_cast<size_t>(row)) {
        rows_.resize(static_cast<size_t>(row));
    }
    auto& cells = rows_[static_cast<size_t>(row - 1)].cells;
    if (cells.size() < static_cast<size_t>(col)) {
        // Rows are mostly filled left to right: one allocation for a row of a log file.
        constexpr size_t kFirstRowCapacity = 16;
        // Capacity at least doubles, so filling a row cell by cell does not reallocate each time.
        // A first write to column 3 reserves 16 cells, column 17 then raises that to 32, while a
        // jump from 16 to column 40 reserves exactly 40.
        if (cells.capacity() < static_cast<size_t>(col)) {
            cells.reserve(
                std::max(kFirstRowCapacity, std::max(static_cast<size_t>(col), cells.capacity() * 2)));
        }
        cells.resize(static_cast<size_t>(col));
    }
    // The pointer lasts only until a later call grows this row or the list of rows, so use it at
    // once and don't keep it.
    return &cells[static_cast<size_t>(col - 1)];
}

const detail::Cell* Sheet::CellAt(int row, int col) const {
    if (row < 1 || col < 1 || static_cast<size_t>(row) > rows_.size()) {
        return nullptr;
    }
    const auto& cells = rows_[static_cast<size_t>(row - 1)].cells;
    return static_cast<size_t>(col) <= cells.size() ? &cells[static_cast<size_t>(col - 1)] : nullptr;
}

detail::Cell* Sheet::CellAt(int row, int col) {
    return const_cast<detail::Cell*>(std::as_const(*this).CellAt(row, col));
}

bool Sheet::SetText(int row, int col, std::string_view utf8) {
    // Empty text is stored as no value, so a Text cell always has something to show.
    if (utf8.empty()) {
        return ClearValue(row, col);
    }
    detail::Cell* cell = CellForWrite(row, col);
    if (cell == nullptr) {
        return false;
    }
    cell->text = IsPlainShortText(utf8) ? shared_->Intern(utf8) : shared_->Intern(CleanText(utf8));
    cell->kind = CellKind::Text;
    return true;
}

bool Sheet::SetNumber(int row, int col, double value) {
    // Cells hold finite numbers only; NaN and the infinities are kept as the words from
    // NonFiniteText.
    if (!std::isfinite(value)) {
        return SetText(row, col, NonFiniteText(value));
    }
    detail::Cell* cell = CellForWrite(row, col);
    if (cell == nullptr) {
        return false;
    }
    cell->number = value;
    cell->kind = CellKind::Number;
    return true;
}

bool Sheet::ClearValue(int row, int col) {
    if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) {
        return false;
    }
    // Only the kind changes, so the cell keeps its format. A cell that was not stored is already
    // empty and is not created, yet the call still succeeds as long as the position lies on the
    // sheet.
    if (detail::Cell* cell = CellAt(row, col)) {
        cell->kind = CellKind::Empty;
    }
    return true;
}

CellKind Sheet::Kind(int row, int col) const {
    const detail::Cell* cell = CellAt(row, col);
    return cell != nullptr ? cell->kind : CellKind::Empty;
}

std::string_view Sheet::Text(int row, int col) const {
    const detail::Cell* cell = CellAt(row, col);
    // The view points into the shared table. That is a deque, whose elements stay in place when
    // texts are added at its end, so later SetText calls don't invalidate it.
    return cell != nullptr && cell->kind == CellKind::Text ? std::string_view(shared_->strings[cell->text])
                                                           : std::string_view();
}

double Sheet::Number(int row, int col) const {
    const detail::Cell* cell = CellAt(row, col);
    return cell != nullptr && cell->kind == CellKind::Number ? cell->number : 0;
}

Format Sheet::FormatAt(int row, int col) const {
    const detail::Cell* cell = CellAt(row, col);
    // Format 0 is the default format, which a cell that was not stored has.
    return shared_->formats[cell != nullptr ? cell->format : 0];
}

void Sheet::ReserveRows(int rows) {
    // Reserves capacity only; no row comes into being, and a count outside 0 to kMaxRows is
    // clamped.
    rows_.reserve(static_cast<size_t>(std::clamp(rows, 0, kMaxRows)));
}

// Applies the change to the format of every cell in the range, creating the cells it needs, so
// empty cells carry formats too. Each setter passes a lambda that alters only its own properties,
// which is how bold survives a later change of the fill. Returns false for an invalid range or
// when the shared table has no room for a new format.
template <typename Change>
bool Sheet::ChangeFormat(const Range& range, Change change) {
    if (!range.IsValid()) {
        return false;
    }
    // Most ranges hold a handful of distinct formats: remember what each became.
    std::vector<std::pair<uint16_t, uint16_t>> done;
    for (int r = range.first_row; r <= range.last_row; ++r) {
        for (int c = range.first_col; c <= range.last_col; ++c) {
            detail::Cell* cell = CellForWrite(r, c);
            auto it = std::find_if(done.begin(), done.end(),
                                   [&](const auto& d) { return d.first == cell->format; });
            if (it == done.end()) {
                // Work on a copy: the entry in the table is shared by other cells and must not
                // change under them, and InternFormat may move the table when it adds to it.
                Format format = shared_->formats[cell->format];
                change(format);
                const int index = shared_->InternFormat(format);
                if (index < 0) {
                    return false;
                }
                // The old index is the key, so a large range with one format costs one change and
                // one table search. Indexes fit 16 bits because the table stops at kMaxFormats,
                // 4000.
                it = done.insert(done.end(), {cell->format, static_cast<uint16_t>(index)});
            }
            cell->format = it->second;
        }
    }
    return true;
}

bool Sheet::SetFormat(const Range& range, const Format& format) {
    // Values that mean the same are brought to one form before interning, so they share a table
    // entry: fill 0 stands for every index outside the palette, and size 0 for the default size.
    Format clean = format;
    clean.font_name = CleanText(format.font_name);
    if (clean.fill < 1 || clean.fill > static_cast<int>(kPalette.size())) {
        clean.fill = 0;
    }
    // With 0.0 as the first argument, std::max returns 0.0 for NaN as well as for negative sizes.
    clean.font_size = std::max(0.0, clean.font_size);
    return ChangeFormat(range, [&](Format& f) { f = clean; });
}

bool Sheet::SetFontName(const Range& range, std::string_view name) {
    const std::string clean = CleanText(name);
    return ChangeFormat(range, [&](Format& f) { f.font_name = clean; });
}

bool Sheet::SetFontSize(const Range& range, double points) {
    return ChangeFormat(range, [&](Format& f) { f.font_size = std::max(0.0, points); });
}

bool Sheet::SetBold(const Range& range, bool bold) {
    return ChangeFormat(range, [&](Format& f) { f.bold = bold; });
}

bool Sheet::SetAlignment(const Range& range, HAlign align) {
    return ChangeFormat(range, [&](Format& f) { f.align = align; });
}

bool Sheet::SetFill(const Range& range, int color_index) {
    const int fill = PaletteRgb(color_index) ? color_index : 0;
    return ChangeFormat(range, [&](Format& f) { f.fill = fill; });
}

bool Sheet::SetBorders(const Range& range, bool thin) {
    return ChangeFormat(range, [&](Format& f) { f.borders = thin; });
}

bool Sheet::SetNumberFormat(const Range& range, NumberFormat number_format) {
    return ChangeFormat(range, [&](Format& f) { f.number_format = number_format; });
}

bool Sheet::Merge(const Range& range) {
    if (!range.IsValid()) {
        return false;
    }
    // Merged ranges must stay disjoint, so older ones that touch this range are dropped whole. For
    // a single cell that is all there is to do, as it needs no merge of its own.
    Unmerge(range);
    if (range.first_row == range.last_row && range.first_col == range.last_col) {
        return true;
    }
    for (int r = range.first_row; r <= range.last_row; ++r) {
        for (int c = range.first_col; c <= range.last_col; ++c) {
            // Only the top left cell keeps its value; the others lose theirs but keep their
            // formats.
            if (r != range.first_row || c != range.first_col) {
                ClearValue(r, c);
            }
        }
    }
    merges_.push_back(range);
    return true;
}

bool Sheet::Unmerge(const Range& range) {
    if (!range.IsValid()) {
        return false;
    }
    std::erase_if(merges_, [&](const Range& m) { return Overlaps(m, range); });
    return true;
}

bool Sheet::SetColumnWidth(int first_col, int last_col, double width) {
    // The width test is written as a negated range so that NaN, which fails every comparison, is
    // refused too.
    if (first_col < 1 || first_col > last_col || last_col > kMaxColumns || !(width >= 0 && width <= 255)) {
        return false;
    }
    // Keep the spans disjoint: cut the parts of older spans that the new one covers.
    std::vector<ColumnWidth> kept;
    for (const ColumnWidth& w : widths_) {
        if (w.last_col < first_col || w.first_col > last_col) {
            kept.push_back(w);
            continue;
        }
        // An older span that sticks out on both sides leaves two pieces: with columns 1 to 10 set,
        // a new width for 4 to 6 leaves 1 to 3 and 7 to 10 at the old width.
        if (w.first_col < first_col) {
            kept.push_back({w.first_col, first_col - 1, w.width});
        }
        if (w.last_col > last_col) {
            kept.push_back({last_col + 1, w.last_col, w.width});
        }
    }
    kept.push_back({first_col, last_col, width});
    // Leaves the spans in column order, whatever order they were set in.
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return a.first_col < b.first_col; });
    widths_ = std::move(kept);
    return true;
}

std::optional<double> Sheet::ColumnWidthOf(int col) const {
    for (const ColumnWidth& w : widths_) {
        if (col >= w.first_col && col <= w.last_col) {
            return w.width;
        }
    }
    return std::nullopt;
}

bool Sheet::SetAutoFilter(const Range& range) {
    if (!range.IsValid()) {
        return false;
    }
    // A sheet has one filter, so a new range replaces the old one.
    filter_ = range;
    return true;
}

// Grows a rectangle from the given cell until no value touches it, not even at a corner. With
// values in A1 and B2 only, starting at A1 takes in row 2 because the probe reaches one column
// further, then column B, and ends as A1:B2. The starting cell itself may be empty.
Range Sheet::CurrentRegion(int row, int col) const {
    Range r = Range::Cell(row, col);
    if (!r.IsValid()) {
        return r;
    }
    const auto row_has_value = [&](int rr, int c0, int c1) {
        if (rr < 1 || static_cast<size_t>(rr) > rows_.size()) {
            return false;
        }
        const auto& cells = rows_[static_cast<size_t>(rr - 1)].cells;
        // The probes reach one past the rectangle on both sides, so the bounds are clamped to the
        // cells that exist.
        const int end = std::min(c1, static_cast<int>(cells.size()));
        for (int c = std::max(c0, 1); c <= end; ++c) {
            if (cells[static_cast<size_t>(c - 1)].kind != CellKind::Empty) {
                return true;
            }
        }
        return false;
    };
    const auto col_has_value = [&](int cc, int r0, int r1) {
        if (cc < 1 || cc > kMaxColumns) {
            return false;
        }
        const int end = std::min(r1, static_cast<int>(rows_.size()));
        for (int rr = std::max(r0, 1); rr <= end; ++rr) {
            if (Kind(rr, cc) != CellKind::Empty) {
                return true;
            }
        }
        return false;
    };
    // Growing on one side makes the probes on the others longer and can bring new values into
    // reach, so all four sides are tried again until a whole pass adds nothing.
    for (bool grew = true; grew;) {
        grew = false;
        while (r.last_row < kMaxRows && row_has_value(r.last_row + 1, r.first_col - 1, r.last_col + 1)) {
            ++r.last_row;
            grew = true;
        }
        while (r.first_row > 1 && row_has_value(r.first_row - 1, r.first_col - 1, r.last_col + 1)) {
            --r.first_row;
            grew = true;
        }
        while (r.last_col < kMaxColumns && col_has_value(r.last_col + 1, r.first_row - 1, r.last_row + 1)) {
            ++r.last_col;
            grew = true;
        }
        while (r.first_col > 1 && col_has_value(r.first_col - 1, r.first_row - 1, r.last_row + 1)) {
            --r.first_col;
            grew = true;
        }
    }
    return r;
}

// ---- Workbook ----

Workbook::Workbook() : shared_(std::make_unique<detail::Shared>()) {}
// The destructor and the moves are defined here because destroying the Shared object needs its
// complete type.
Workbook::~Workbook() = default;
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

Sheet& Workbook::AddSheet(std::string_view name) {
    // Sheet names may not hold []:*?/\ and have at most 31 characters.
    std::string clean = CleanText(name);
    // Replacing single bytes can't damage a longer character, because in UTF-8 all of its bytes
    // are 0x80 or above. "a/b" becomes "a_b".
    std::replace_if(
        clean.begin(), clean.end(),
        [](char c) { return std::string_view("[]:*?/\\").find(c) != std::string_view::npos; }, '_');
    clean = CutToUnits(clean, 31);
    const auto taken = [&](std::string_view n) {
        return std::any_of(sheets_.begin(), sheets_.end(),
                           [&](const auto& s) { return SameNameIgnoringCase(s->name(), n); });
    };
    // An empty or taken name is replaced entirely. If the book holds only "Sheet1", adding
    // "sheet1" starts at n = 2 and gives "Sheet2"; n goes on rising until a name is free.
    for (size_t n = sheets_.size() + 1; clean.empty() || taken(clean); ++n) {
        clean = "Sheet" + std::to_string(n);
    }
    // The sheets are held by pointer, so the returned reference stays valid when the list grows.
    sheets_.push_back(std::unique_ptr<Sheet>(new Sheet(std::move(clean), shared_.get())));
    return *sheets_.back();
}

void Workbook::SetDefaultFont(std::string_view name, double points) {
    // An empty name or a size that is not positive leaves that part of the default as it was.
    // Formats without a font of their own look the default up when it is needed, so the change
    // also reaches cells formatted earlier.
    if (!name.empty()) {
        shared_->font_name = CleanText(name);
    }
    if (points > 0) {
        shared_->font_size = points;
    }
}

const std::string& Workbook::default_font_name() const {
    return shared_->font_name;
}
double Workbook::default_font_size() const {
    return shared_->font_size;
}

SaveResult Workbook::SaveXls(const std::string& path) const {
    return detail::WriteXls(*this, path);
}
SaveResult Workbook::SaveXlsx(const std::string& path) const {
    return detail::WriteXlsx(*this, path);
}

}  // namespace platform::workbook
