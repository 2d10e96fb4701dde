// The .xls writer: a BIFF8 Workbook stream in a compound file.
//
// Stream layout: the workbook globals (BOF, code page 1200, window, fonts, XFs, the Normal style,
// one BOUNDSHEET per sheet, the names of the AutoFilters, the shared strings), then one sheet
// substream per sheet (BOF, column widths, AutoFilter, dimensions, cells, window, merged ranges,
// EOF). The BOUNDSHEET offsets and the SST's reference count are patched once the sheets are
// written.
//
// XF layout: XF 0 is the Normal style, 1 to 14 the other style XFs that every workbook carries,
// 15 the default cell XF (format 0 of the model); format i of the model is XF 15 + i.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/text_codec.h"
#include "platform/workbook/byte_buffer.h"
#include "platform/workbook/compound_file.h"
#include "platform/workbook/shared.h"

namespace platform::workbook::detail {
namespace {

// Record types.
enum : uint16_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kInterfaceHdr = 0x00E1,
    kMms = 0x00C1,
    kInterfaceEnd = 0x00E2,
    kCodePage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,
    kPrecision = 0x000E,
    kFont = 0x0031,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSupBook = 0x01AE,
    kExternSheet = 0x0017,
    kName = 0x0018,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kAutoFilterInfo = 0x009D,
    kDimensions = 0x0200,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kRk = 0x027E,
    kBlank = 0x0201,
    kWindow2 = 0x023E,
    kMergedCells = 0x00E5,
};

constexpr size_t kMaxRecordData = 8224;
constexpr uint16_t kFirstCellXf = 15;
constexpr uint16_t kCodePageUtf16 = 1200;
constexpr uint16_t kFormatText = 49;  // the built-in number format "@"
constexpr uint8_t kIcvAuto = 64;      // the system's window text colour
constexpr uint8_t kIcvAutoBack = 65;  // the system's window background
constexpr uint8_t kBuiltinFilterDatabase = 0x0D;

class Records {
  public:
    explicit Records(ByteBuffer& out) : out_(out) {}

    // A record whose data the caller appends; End() fills in its length.
    void Begin(uint16_t type) {
        out_.U16(type);
        length_at_ = out_.size();
        out_.U16(0);
    }
    void End() { out_.Patch16(length_at_, static_cast<uint16_t>(out_.size() - length_at_ - 2)); }
    size_t DataSize() const { return out_.size() - length_at_ - 2; }
    size_t RecordStart() const { return length_at_ - 2; }

    void Simple16(uint16_t type, uint16_t value) {
        out_.U16(type);
        out_.U16(2);
        out_.U16(value);
    }

    ByteBuffer& out() { return out_; }

  private:
    ByteBuffer& out_;
    size_t length_at_ = 0;
};

// A text as BIFF8 stores it: 8-bit characters when every UTF-16 unit is below 0x100, else UTF-16.
struct BiffText {
    std::u16string units;
    bool wide = false;
};

BiffText ToBiffText(std::string_view utf8) {
    BiffText t{Utf8ToUtf16(utf8), false};
    t.wide = std::any_of(t.units.begin(), t.units.end(), [](char16_t u) { return u > 0xFF; });
    return t;
}

void PutChars(ByteBuffer& out, const std::u16string& units, size_t from, size_t count, bool wide) {
    uint8_t* p = out.Extend(count * (wide ? 2 : 1));
    for (size_t i = 0; i < count; ++i) {
        const char16_t u = units[from + i];
        if (wide) {
            ByteBuffer::Put16(p + 2 * i, u);
        } else {
            p[i] = static_cast<uint8_t>(u);
        }
    }
}

// ShortXLUnicodeString: 8-bit length, option flags, characters (at most 255).
void PutShortString(ByteBuffer& out, std::string_view utf8) {
    BiffText t = ToBiffText(utf8);
    t.units.resize(std::min<size_t>(t.units.size(), 255));
    out.U8(static_cast<uint8_t>(t.units.size()));
    out.U8(t.wide ? 1 : 0);
    PutChars(out, t.units, 0, t.units.size(), t.wide);
}

// A number as an RK value when a reader gets the same double back from it.
bool ToRk(double v, uint32_t& rk) {
    constexpr double kLimit = 536870912.0;  // 2^29: RK integers are 30-bit signed
    if (std::isfinite(v) && v == std::floor(v) && v >= -kLimit && v < kLimit) {
        rk = (static_cast<uint32_t>(static_cast<int32_t>(v)) << 2) | 2;
        return true;
    }
    const double h = v * 100;
    if (std::isfinite(h) && h == std::floor(h) && h >= -kLimit && h < kLimit &&
        static_cast<double>(static_cast<int32_t>(h)) / 100 == v) {
        rk = (static_cast<uint32_t>(static_cast<int32_t>(h)) << 2) | 3;
        return true;
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    if ((bits & 0x3FFFFFFFFull) == 0) {
        rk = static_cast<uint32_t>(bits >> 32);
        return true;
    }
    return false;
}

struct FontKey {
    std::string name;
    double size = 0;
    bool bold = false;
    bool operator==(const FontKey&) const = default;
};

}  // namespace

class XlsWriter {
  public:
    explicit XlsWriter(const Workbook& book) : book_(book), shared_(*book.shared_), rec_(out_) {}

    SaveResult Save(const std::string& path) {
        BuildFonts();
        Globals();
        for (size_t i = 0; i < SheetCount(); ++i) {
            out_.Patch32(boundsheet_offsets_[i], static_cast<uint32_t>(out_.size()));
            SheetStream(i);
        }
        out_.Patch32(sst_total_at_, sst_total_);

        OutputFile file(path);
        if (!file.ok()) {
            return file.open_failure();
        }
        SaveResult result{true, {}};
        if (!WriteCompoundFile(file.fd(), u"Workbook", out_, result) || !file.Keep(result)) {
            result.ok = false;
        }
        return result;
    }

  private:
    size_t SheetCount() const { return std::max<size_t>(book_.SheetCount(), 1); }
    const Sheet* SheetAt(size_t i) const { return book_.SheetCount() > 0 ? &book_.sheet(i) : nullptr; }

    // Fonts 0 to 3 are the default font (index 4 does not exist in BIFF); the others follow from 5.
    void BuildFonts() {
        fonts_.push_back({shared_.font_name, shared_.font_size, false});
        for (const Format& f : shared_.formats) {
            FontKey key{shared_.FontName(f), shared_.FontSize(f), f.bold};
            auto it = std::find(fonts_.begin(), fonts_.end(), key);
            if (it == fonts_.end()) {
                it = fonts_.insert(fonts_.end(), key);
            }
            const auto index = static_cast<uint16_t>(it - fonts_.begin());
            format_font_.push_back(index == 0 ? 0 : static_cast<uint16_t>(index + 4));
        }
    }

    void Globals() {
        Bof(0x0005);
        rec_.Simple16(kInterfaceHdr, kCodePageUtf16);
        rec_.Simple16(kMms, 0);
        rec_.Begin(kInterfaceEnd);
        rec_.End();
        rec_.Simple16(kCodePage, kCodePageUtf16);

        rec_.Begin(kWindow1);
        for (uint16_t v : {0x0000, 0x0000, 0x4000, 0x2000, 0x0038, 0x0000, 0x0000, 0x0001, 0x0258}) {
            out_.U16(v);
        }
        rec_.End();
        rec_.Simple16(kDateMode, 0);
        rec_.Simple16(kPrecision, 1);

        for (int i = 0; i < 4; ++i) {
            Font(fonts_[0]);
        }
        for (size_t i = 1; i < fonts_.size(); ++i) {
            Font(fonts_[i]);
        }

        // Style XFs 0 to 14, the default cell XF 15, then one cell XF per format of the model.
        for (int i = 0; i < kFirstCellXf; ++i) {
            StyleXf(i == 0);
        }
        for (size_t i = 0; i < shared_.formats.size(); ++i) {
            CellXf(shared_.formats[i], format_font_[i]);
        }
        rec_.Begin(kStyle);
        out_.U16(0x8000);  // built-in style, XF 0
        out_.U8(0);        // Normal
        out_.U8(0xFF);
        rec_.End();

        for (size_t i = 0; i < SheetCount(); ++i) {
            rec_.Begin(kBoundSheet);
            boundsheet_offsets_.push_back(out_.size());
            out_.U32(0);  // patched: the stream offset of the sheet's BOF
            out_.U8(0);   // visible
            out_.U8(0);   // worksheet
            PutShortString(out_, SheetAt(i) != nullptr ? SheetAt(i)->name() : "Sheet1");
            rec_.End();
        }

        FilterNames();
        SharedStrings();
        Eof();
    }

    void Bof(uint16_t type) {
        rec_.Begin(kBof);
        for (uint16_t v : {uint16_t{0x0600}, type, uint16_t{0x0DBB}, uint16_t{0x07CC}}) {
            out_.U16(v);
        }
        out_.U32(0x000100C1);  // file history flags
        out_.U32(0x00000406);  // lowest BIFF version that can read the file
        rec_.End();
    }

    void Eof() {
        out_.U16(kEof);
        out_.U16(0);
    }

    void Font(const FontKey& f) {
        const std::string& name = f.name;
        const bool japanese = std::any_of(name.begin(), name.end(),
                                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        rec_.Begin(kFont);
        out_.U16(static_cast<uint16_t>(std::clamp(std::lround(f.size * 20), 20L, 8180L)));  // twips
        out_.U16(0);       // no italic, strikeout
        out_.U16(0x7FFF);  // automatic colour
        out_.U16(f.bold ? 700 : 400);
        out_.U16(0);                  // no super- or subscript
        out_.U8(0);                   // no underline
        out_.U8(0);                   // family
        out_.U8(japanese ? 128 : 0);  // character set: Shift-JIS for Japanese names
        out_.U8(0);
        PutShortString(out_, name);
        rec_.End();
    }

    void StyleXf(bool normal) {
        rec_.Begin(kXf);
        out_.U16(0);       // font 0
        out_.U16(0);       // number format General
        out_.U16(0xFFF5);  // locked, style XF, no parent
        out_.U8(0x20);     // bottom aligned
        out_.U8(0);
        out_.U8(0);
        out_.U8(normal ? 0x00 : 0xF4);
        out_.U32(0);
        out_.U32(0);
        out_.U16(kIcvAuto | (kIcvAutoBack << 7));
        rec_.End();
    }

    void CellXf(const Format& f, uint16_t font) {
        rec_.Begin(kXf);
        out_.U16(font);
        out_.U16(f.number_format == NumberFormat::Text ? kFormatText : 0);
        out_.U16(0x0001);  // locked, cell XF, parent style XF 0
        out_.U8(static_cast<uint8_t>(0x20 | static_cast<uint8_t>(f.align)));
        out_.U8(0);
        out_.U8(0);
        out_.U8(0xFC);  // number format, font, alignment, border, fill and protection are this XF's own
        if (f.borders) {
            out_.U32(0x1111 | (uint32_t{kIcvAuto} << 16) |
                     (uint32_t{kIcvAuto} << 23));  // thin left/right/top/bottom
            out_.U32(kIcvAuto | (uint32_t{kIcvAuto} << 7) | (f.fill > 0 ? 1u << 26 : 0u));
        } else {
            out_.U32(0);
            out_.U32(f.fill > 0 ? 1u << 26 : 0u);
        }
        if (f.fill > 0) {
            out_.U16(
                static_cast<uint16_t>((f.fill + 7) | (kIcvAuto << 7)));  // palette entry 8 is colour index 1
        } else {
            out_.U16(kIcvAuto | (kIcvAutoBack << 7));
        }
        rec_.End();
    }

    // The hidden built-in name _FilterDatabase of each sheet with an AutoFilter, with the
    // references it needs: SUPBOOK for this workbook and one EXTERNSHEET entry per such sheet.
    void FilterNames() {
        std::vector<size_t> filtered;
        for (size_t i = 0; i < book_.SheetCount(); ++i) {
            if (book_.sheet(i).auto_filter()) {
                filtered.push_back(i);
            }
        }
        if (filtered.empty()) {
            return;
        }
        rec_.Begin(kSupBook);
        out_.U16(static_cast<uint16_t>(SheetCount()));
        out_.U16(0x0401);  // this workbook
        rec_.End();
        rec_.Begin(kExternSheet);
        out_.U16(static_cast<uint16_t>(filtered.size()));
        for (size_t i : filtered) {
            out_.U16(0);
            out_.U16(static_cast<uint16_t>(i));
            out_.U16(static_cast<uint16_t>(i));
        }
        rec_.End();
        for (size_t x = 0; x < filtered.size(); ++x) {
            const Range& r = *book_.sheet(filtered[x]).auto_filter();
            rec_.Begin(kName);
            out_.U16(0x0021);  // hidden, built-in
            out_.U8(0);        // no shortcut key
            out_.U8(1);        // name length
            out_.U16(11);      // formula length
            out_.U16(0);
            out_.U16(static_cast<uint16_t>(filtered[x] + 1));  // local to this sheet
            out_.U32(0);
            out_.U8(0);  // 8-bit name
            out_.U8(kBuiltinFilterDatabase);
            out_.U8(0x3B);  // ptgArea3d
            out_.U16(static_cast<uint16_t>(x));
            out_.U16(static_cast<uint16_t>(r.first_row - 1));
            out_.U16(static_cast<uint16_t>(r.last_row - 1));
            out_.U16(static_cast<uint16_t>(r.first_col - 1));  // absolute references
            out_.U16(static_cast<uint16_t>(r.last_col - 1));
            rec_.End();
        }
    }

    // SST with every text of the workbook, continued in CONTINUE records past 8224 bytes of data: a
    // text's 3-byte header is never split, and its characters continue after a fresh option-flags
    // byte. EXTSST follows with the position of every dsst-th text.
    void SharedStrings() {
        const size_t count = shared_.strings.size();
        const size_t dsst = std::max<size_t>(8, (count + 127) / 128);
        std::vector<std::pair<uint32_t, uint16_t>> buckets;

        rec_.Begin(kSst);
        sst_total_at_ = out_.size();
        out_.U32(0);  // patched: the number of LABELSST records
        out_.U32(static_cast<uint32_t>(count));
        const auto room = [&] { return kMaxRecordData - rec_.DataSize(); };
        const auto next_record = [&] {
            rec_.End();
            rec_.Begin(kContinue);
        };
        for (size_t s = 0; s < count; ++s) {
            const BiffText t = ToBiffText(shared_.strings[s]);
            const size_t char_size = t.wide ? 2 : 1;
            if (room() < 3 + (t.units.empty() ? 0 : char_size)) {
                next_record();
            }
            if (s % dsst == 0) {
                buckets.emplace_back(static_cast<uint32_t>(out_.size()),
                                     static_cast<uint16_t>(out_.size() - rec_.RecordStart()));
            }
            out_.U16(static_cast<uint16_t>(t.units.size()));
            out_.U8(t.wide ? 1 : 0);
            size_t done = 0;
            while (done < t.units.size()) {
                size_t n = std::min(t.units.size() - done, room() / char_size);
                if (n == 0) {
                    next_record();
                    out_.U8(t.wide ? 1 : 0);
                    n = std::min(t.units.size() - done, room() / char_size);
                }
                PutChars(out_, t.units, done, n, t.wide);
                done += n;
            }
        }
        rec_.End();

        rec_.Begin(kExtSst);
        out_.U16(static_cast<uint16_t>(dsst));
        for (const auto& [ib, cb] : buckets) {
            out_.U32(ib);
            out_.U16(cb);
            out_.U16(0);
        }
        rec_.End();
    }

    void SheetStream(size_t index) {
        Bof(0x0010);
        const Sheet* sheet = SheetAt(index);
        if (sheet != nullptr) {
            SheetBody(*sheet);
        } else {
            Dimensions(0, 0, 0, 0);
        }
        Window2(index == 0);
        if (sheet != nullptr) {
            MergedCells(sheet->merges());
        }
        Eof();
    }

    void SheetBody(const Sheet& sheet) {
        rec_.Simple16(kDefColWidth, 8);
        for (const ColumnWidth& w : sheet.column_widths()) {
            rec_.Begin(kColInfo);
            out_.U16(static_cast<uint16_t>(w.first_col - 1));
            out_.U16(static_cast<uint16_t>(w.last_col - 1));
            out_.U16(StoredColumnWidth(w.width));
            out_.U16(kFirstCellXf);
            out_.U16(0x0002);  // width set by the user
            out_.U16(0);
            rec_.End();
        }
        if (const auto& filter = sheet.auto_filter()) {
            rec_.Simple16(kAutoFilterInfo, static_cast<uint16_t>(filter->last_col - filter->first_col + 1));
        }

        // The cells with a record: a value, or a format of their own.
        uint32_t first_row = 0, last_row = 0;
        uint16_t first_col = 0xFFFF, last_col = 0;
        const auto& rows = sheet.rows_;
        for (size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r].cells;
            for (size_t c = 0; c < cells.size(); ++c) {
                if (cells[c].kind != CellKind::Empty || cells[c].format != 0) {
                    if (last_row == 0) {
                        first_row = static_cast<uint32_t>(r);
                    }
                    last_row = static_cast<uint32_t>(r + 1);
                    first_col = std::min(first_col, static_cast<uint16_t>(c));
                    last_col = std::max(last_col, static_cast<uint16_t>(c + 1));
                }
            }
        }
        if (last_row == 0) {
            Dimensions(0, 0, 0, 0);
            return;
        }
        Dimensions(first_row, last_row, first_col, last_col);

        constexpr size_t kLargestCell = 18;  // NUMBER
        for (size_t r = 0; r < rows.size(); ++r) {
            const auto& cells = rows[r].cells;
            uint8_t* p = out_.Extend(cells.size() * kLargestCell);
            const auto row = static_cast<uint16_t>(r);
            for (size_t c = 0; c < cells.size(); ++c) {
                const Cell& cell = cells[c];
                const auto col = static_cast<uint16_t>(c);
                const auto xf = static_cast<uint16_t>(kFirstCellXf + cell.format);
                uint32_t rk = 0;
                switch (cell.kind) {
                    case CellKind::Text:
                        p = CellHead(p, kLabelSst, 10, row, col, xf);
                        ByteBuffer::Put32(p, cell.text);
                        p += 4;
                        ++sst_total_;
                        break;
                    case CellKind::Number:
                        if (ToRk(cell.number, rk)) {
                            p = CellHead(p, kRk, 10, row, col, xf);
                            ByteBuffer::Put32(p, rk);
                            p += 4;
                        } else {
                            p = CellHead(p, kNumber, 14, row, col, xf);
                            std::memcpy(p, &cell.number, 8);
                            p += 8;
                        }
                        break;
                    case CellKind::Empty:
                        if (cell.format != 0) {
                            p = CellHead(p, kBlank, 6, row, col, xf);
                        }
                        break;
                }
            }
            out_.Resize(static_cast<size_t>(p - out_.data()));
        }
    }

    static uint8_t* CellHead(uint8_t* p, uint16_t type, uint16_t length, uint16_t row, uint16_t col,
                             uint16_t xf) {
        ByteBuffer::Put16(p, type);
        ByteBuffer::Put16(p + 2, length);
        ByteBuffer::Put16(p + 4, row);
        ByteBuffer::Put16(p + 6, col);
        ByteBuffer::Put16(p + 8, xf);
        return p + 10;
    }

    void Dimensions(uint32_t first_row, uint32_t last_row_plus, uint16_t first_col, uint16_t last_col_plus) {
        rec_.Begin(kDimensions);
        out_.U32(first_row);
        out_.U32(last_row_plus);
        out_.U16(first_col);
        out_.U16(last_col_plus);
        out_.U16(0);
        rec_.End();
    }

    void Window2(bool first_sheet) {
        rec_.Begin(kWindow2);
        // Grid lines, headers, zeros, default grid colour, outline symbols; the first sheet is
        // selected and shown.
        out_.U16(first_sheet ? 0x06B6 : 0x00B6);
        out_.U16(0);  // top row
        out_.U16(0);  // left column
        out_.U16(kIcvAuto);
        out_.U16(0);
        out_.U16(0);  // zoom of the page-break preview: default
        out_.U16(0);  // zoom: default
        out_.U32(0);
        rec_.End();
    }

    void MergedCells(const std::vector<Range>& merges) {
        constexpr size_t kPerRecord = 1026;
        for (size_t first = 0; first < merges.size(); first += kPerRecord) {
            const size_t n = std::min(kPerRecord, merges.size() - first);
            rec_.Begin(kMergedCells);
            out_.U16(static_cast<uint16_t>(n));
            for (size_t i = first; i < first + n; ++i) {
                out_.U16(static_cast<uint16_t>(merges[i].first_row - 1));
                out_.U16(static_cast<uint16_t>(merges[i].last_row - 1));
                out_.U16(static_cast<uint16_t>(merges[i].first_col - 1));
                out_.U16(static_cast<uint16_t>(merges[i].last_col - 1));
            }
            rec_.End();
        }
    }

    const Workbook& book_;
    const Shared& shared_;
    ByteBuffer out_;
    Records rec_;
    std::vector<FontKey> fonts_;
    std::vector<uint16_t> format_font_;  // BIFF font index of each format
    std::vector<size_t> boundsheet_offsets_;
    size_t sst_total_at_ = 0;
    uint32_t sst_total_ = 0;
};

SaveResult WriteXls(const Workbook& book, const std::string& path) {
    return XlsWriter(book).Save(path);
}

}  // namespace platform::workbook::detail
