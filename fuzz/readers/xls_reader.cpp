// A reader of .xls files written from the published formats, not from our writer: the compound file
// (header, DIFAT, FAT chains, the directory tree) and the BIFF8 records of the first sheet (shared
// strings continued over CONTINUE records, LABELSST, LABEL, NUMBER, RK, MULRK). It is strict where
// a reader may be lenient: every record within the BIFF8 size limit, every cell inside the sheet's
// DIMENSIONS and only once, every XF and string index defined, the SST's reference count right.
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "fuzz/readers/sheet_cells.h"
#include "platform/text_codec.h"

namespace fuzzread {
namespace {

// Turns a file's bytes into the cells of its first sheet in two stages: WorkbookStream follows the
// sector chains and gathers one stream into a string, then ReadBiff cuts that string into records
// and builds the cells. The records are views into the string, so it must outlive them. ReadBiff
// goes through the workbook's own records before the sheet's, because cells refer back to the
// strings and XFs found there. A check that does not hold throws a Failure from Fail, which
// ReadXls turns into an error text.
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr size_t kMaxRecordData = 8224;

struct Failure {
    std::string what;
};

[[noreturn]] void Fail(std::string what) {
    throw Failure{std::move(what)};
}

// Little-endian: the bytes 34 12 give 0x1234. The casts to uint8_t matter where char is signed, as
// 0xFF would widen to -1 and set the upper bits. U32 and F64 rest on this bounds check.
uint16_t U16(std::string_view s, size_t at) {
    if (at + 2 > s.size()) {
        Fail("read past the end");
    }
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

uint32_t U32(std::string_view s, size_t at) {
    return U16(s, at) | static_cast<uint32_t>(U16(s, at + 2)) << 16;
}

double F64(std::string_view s, size_t at) {
    const uint64_t bits = U32(s, at) | static_cast<uint64_t>(U32(s, at + 4)) << 32;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The "Workbook" stream of a compound file.
std::string WorkbookStream(std::string_view file) {
    static constexpr unsigned char kSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    if (file.size() < 1024 || std::memcmp(file.data(), kSignature, 8) != 0) {
        Fail("not a compound file");
    }
    if (U16(file, 28) != 0xFFFE) {
        Fail("byte order mark");
    }
    const uint16_t major = U16(file, 26);
    const uint16_t shift = U16(file, 30);
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12))) {
        Fail("version and sector size");
    }
    const size_t sector = size_t{1} << shift;
    // Sector n follows the header's sector; every sector is whole.
    const size_t sectors = file.size() / sector - 1;
    // Checks a sector number and gives its offset. The header takes the room of one sector, hence
    // the + 1: with 512-byte sectors, sector 3 starts at 2048.
    const auto at = [&](uint32_t n) {
        if (n >= sectors) {
            Fail("sector outside the file");
        }
        return sector * (size_t{n} + 1);
    };

    // The FAT sectors: 109 in the header, the rest in the DIFAT chain.
    const uint32_t fat_count = U32(file, 44);
    std::vector<uint32_t> fat_sectors;
    for (size_t i = 0; i < 109 && fat_sectors.size() < fat_count; ++i) {
        fat_sectors.push_back(U32(file, 76 + 4 * i));
    }
    uint32_t difat = U32(file, 68);
    std::set<uint32_t> seen;
    // The header's field at 72 says how many DIFAT sectors to follow; with 0, the start number is
    // not used. seen stops a chain that comes back before that count is reached.
    for (uint32_t d = 0; d < U32(file, 72); ++d) {
        if (!seen.insert(difat).second) {
            Fail("DIFAT chain loops");
        }
        const size_t base = at(difat);
        // The last four bytes of a DIFAT sector name the next one, so a 512-byte sector lists 127
        // FAT sectors, not 128.
        for (size_t i = 0; i + 1 < sector / 4 && fat_sectors.size() < fat_count; ++i) {
            fat_sectors.push_back(U32(file, base + 4 * i));
        }
        difat = U32(file, base + sector - 4);
    }
    if (fat_sectors.size() != fat_count) {
        Fail("FAT sectors missing");
    }
    std::vector<uint32_t> fat;
    for (uint32_t s : fat_sectors) {
        const size_t base = at(s);
        for (size_t i = 0; i < sector / 4; ++i) {
            fat.push_back(U32(file, base + 4 * i));
        }
    }
    // The sectors of a chain; with a size, exactly as many as the stream needs.
    const auto chain = [&](uint32_t first, std::optional<size_t> bytes) {
        std::string out;
        size_t steps = 0;
        // The step count catches a loop, since a chain cannot be longer than the file has sectors.
        // With a size, a surplus sector fails too: 5000 bytes take ten sectors of 512, cut from
        // 5120 to 5000 below, and an eleventh is an error.
        for (uint32_t s = first; s != kEndOfChain; s = fat[s]) {
            if (s >= fat.size() || ++steps > sectors || (bytes && out.size() >= *bytes)) {
                Fail("broken sector chain");
            }
            out.append(file.substr(at(s), sector));
        }
        if (bytes) {
            if (out.size() < *bytes) {
                Fail("sector chain shorter than its stream");
            }
            out.resize(*bytes);
        }
        return out;
    };

    const std::string dir = chain(U32(file, 48), std::nullopt);
    const size_t entries = dir.size() / 128;
    if (entries == 0 || dir[66] != 5) {
        Fail("no root entry");
    }
    // The tree of the root storage's children.
    std::vector<uint32_t> stack = {U32(dir, 76)};
    std::set<uint32_t> visited;
    while (!stack.empty()) {
        // The stack holds entries still to look at, the siblings at 68 and 72 of those seen. A
        // storage's own child is not followed, so a "Workbook" deeper down is not found.
        const uint32_t e = stack.back();
        stack.pop_back();
        if (e == kNoStream) {
            continue;
        }
        if (e >= entries || !visited.insert(e).second) {
            Fail("broken directory tree");
        }
        const std::string_view entry = std::string_view(dir).substr(size_t{e} * 128, 128);
        const uint16_t name_bytes = U16(entry, 64);
        // The length is in bytes and includes the closing zero: "Workbook" has 18, and the loop
        // below takes the eight units before the zero.
        if (name_bytes < 2 || name_bytes > 64 || name_bytes % 2 != 0 || U16(entry, name_bytes - 2) != 0) {
            Fail("directory entry name");
        }
        std::u16string name;
        for (size_t i = 0; i + 2 < name_bytes; i += 2) {
            name += static_cast<char16_t>(U16(entry, i));
        }
        if (entry[66] == 2 && name == u"Workbook") {
            const uint32_t size = U32(entry, 120);
            // Streams shorter than the header's cutoff are stored in smaller pieces with a table
            // of their own, so following their start number through the FAT would give wrong
            // bytes.
            if (size < U32(file, 56)) {
                Fail("the stream lives in the mini stream");
            }
            return chain(U32(entry, 116), size);
        }
        stack.push_back(U32(entry, 68));
        stack.push_back(U32(entry, 72));
    }
    Fail("no Workbook stream");
}

struct Record {
    uint16_t type;
    std::string_view data;
};

// The records of a substream from a BOF to its EOF.
std::vector<Record> Substream(std::string_view stream, size_t at, uint16_t kind) {
    std::vector<Record> out;
    for (;;) {
        const uint16_t type = U16(stream, at);
        const uint16_t length = U16(stream, at + 2);
        if (length > kMaxRecordData || at + 4 + length > stream.size()) {
            Fail("record too long");
        }
        out.push_back({type, stream.substr(at + 4, length)});
        at += 4 + length;
        // Tested once, when the first record is in. The wanted kind is 0x0005 for the workbook's
        // records and 0x0010 for a sheet's.
        if (out.size() == 1 &&
            (type != 0x0809 || U16(out[0].data, 0) != 0x0600 || U16(out[0].data, 2) != kind)) {
            Fail("substream without its BOF");
        }
        if (type == 0x000A) {
            return out;
        }
    }
}

std::string Utf8Of(const std::u16string& units) {
    // D83D DE00 is a pair, and the inner ++i steps over its second half. D83D at the end or before
    // a letter reaches the failure, as does DE00 on its own.
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            Fail("lone surrogate in a text");
        }
    }
    return platform::Utf16ToUtf8(units);
}

// The bytes of SST and its CONTINUE records, read across their boundaries.
class Segments {
  public:
    explicit Segments(std::vector<std::string_view> parts) : parts_(std::move(parts)) {}

    // Passes over parts that are used up or empty and treats a boundary as nothing special. That
    // suits counts and skipped data; characters must go through Chars.
    uint8_t Byte() {
        while (part_ < parts_.size() && pos_ >= parts_[part_].size()) {
            ++part_;
            pos_ = 0;
        }
        if (part_ >= parts_.size()) {
            Fail("SST ends inside a text");
        }
        return static_cast<uint8_t>(parts_[part_][pos_++]);
    }
    uint16_t U16() {
        // Read in a statement of its own: the operands of | have no fixed order, and the low byte
        // must come first.
        const uint8_t lo = Byte();
        return static_cast<uint16_t>(lo | Byte() << 8);
    }
    uint32_t U32() {
        const uint16_t lo = U16();
        return lo | static_cast<uint32_t>(U16()) << 16;
    }
    void Skip(size_t n) {
        while (n-- > 0) {
            Byte();
        }
    }
    // count characters; a record boundary inside them starts with a new option byte.
    std::u16string Chars(size_t count, bool wide) {
        std::u16string out;
        while (out.size() < count) {
            // A part used up before the first character or between two makes the next part open
            // with an option byte, whose low bit sets the width anew. Five characters may be three
            // of one byte, the option byte 1, then two of two bytes.
            if (pos_ >= parts_[part_].size()) {
                if (++part_ >= parts_.size()) {
                    Fail("SST ends inside a text");
                }
                pos_ = 0;
                wide = (Byte() & 1) != 0;
            }
            const size_t size = wide ? 2 : 1;
            if (parts_[part_].size() - pos_ < size) {
                Fail("a character split over two records");
            }
            const uint8_t lo = static_cast<uint8_t>(parts_[part_][pos_]);
            out += wide ? static_cast<char16_t>(lo | static_cast<uint8_t>(parts_[part_][pos_ + 1]) << 8)
                        : static_cast<char16_t>(lo);
            pos_ += size;
        }
        return out;
    }

  private:
    std::vector<std::string_view> parts_;
    size_t part_ = 0;
    size_t pos_ = 0;
};

// An XLUnicodeRichExtendedString of the SST.
std::string SstString(Segments& in) {
    const uint16_t count = in.U16();
    const uint8_t flags = in.Byte();
    const uint16_t runs = (flags & 0x08) != 0 ? in.U16() : 0;
    const uint32_t ext = (flags & 0x04) != 0 ? in.U32() : 0;
    const std::u16string units = in.Chars(count, (flags & 1) != 0);
    // Four bytes for a formatting run, then the extended data, must be passed to reach the next
    // string: two runs and 10 extended bytes skip 18.
    in.Skip(size_t{runs} * 4 + ext);
    return Utf8Of(units);
}

// Bit 1 chooses between a signed integer in the upper 30 bits and the upper 30 bits of a double
// whose rest is zero; bit 0 divides by 100. So 4939, which is 1234 * 4 + 3, gives 1234 / 100 =
// 12.34.
double RkValue(uint32_t rk) {
    double v;
    if ((rk & 2) != 0) {
        v = static_cast<int32_t>(rk) >> 2;
    } else {
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) != 0 ? v / 100 : v;
}

SheetCells ReadBiff(std::string_view stream) {
    const std::vector<Record> globals = Substream(stream, 0, 0x0005);
    std::vector<std::string> strings;
    uint32_t references = 0;
    size_t xfs = 0;
    std::vector<uint32_t> sheets;
    for (size_t i = 0; i < globals.size(); ++i) {
        const Record& r = globals[i];
        if (r.type == 0x00E0) {
            ++xfs;
        } else if (r.type == 0x0085) {
            sheets.push_back(U32(r.data, 0));
        } else if (r.type == 0x00FC) {
            // The first 8 bytes are the two counts, read below. The loop moves i past the CONTINUE
            // records it takes, while r still refers to the SST record.
            std::vector<std::string_view> parts = {r.data.substr(8)};
            while (i + 1 < globals.size() && globals[i + 1].type == 0x003C) {
                parts.push_back(globals[++i].data);
            }
            references = U32(r.data, 0);
            const uint32_t unique = U32(r.data, 4);
            Segments in(std::move(parts));
            for (uint32_t s = 0; s < unique; ++s) {
                strings.push_back(SstString(in));
            }
        }
    }
    if (sheets.empty()) {
        Fail("no sheet");
    }
    const std::vector<Record> sheet = Substream(stream, sheets[0], 0x0010);

    SheetCells cells;
    uint32_t labels = 0;
    bool have_dimensions = false;
    uint32_t first_row = 0, last_row = 0;
    uint16_t first_col = 0, last_col = 0;
    // The cells of all record types pass through here. DIMENSIONS must have come before them, its
    // last row and column lie one past the end, and positions become 1-based: row 0, column 2 is
    // stored as (1, 3).
    const auto put = [&](uint16_t row, uint16_t col, uint16_t xf, CellValue value) {
        if (!have_dimensions || row < first_row || row >= last_row || col < first_col || col >= last_col) {
            Fail("a cell outside the DIMENSIONS");
        }
        if (xf >= xfs) {
            Fail("an undefined XF");
        }
        if (!cells.emplace(std::make_pair(row + 1, col + 1), std::move(value)).second) {
            Fail("a cell written twice");
        }
    };
    for (const Record& r : sheet) {
        const std::string_view d = r.data;
        switch (r.type) {
            case 0x0200:
                have_dimensions = true;
                first_row = U32(d, 0);
                last_row = U32(d, 4);
                first_col = U16(d, 8);
                last_col = U16(d, 10);
                break;
            case 0x00FD: {
                const uint32_t index = U32(d, 6);
                if (index >= strings.size()) {
                    Fail("a LABELSST past the SST");
                }
                // Counts cells, not different strings: two cells with the same text add 2, as the
                // SST's reference count does. A LABEL holds its own text and adds nothing.
                ++labels;
                put(U16(d, 0), U16(d, 2), U16(d, 4), {CellValue::Text, strings[index], 0});
                break;
            }
            case 0x0204: {
                Segments in({d.substr(6)});
                const uint16_t count = in.U16();
                const bool wide = (in.Byte() & 1) != 0;
                put(U16(d, 0), U16(d, 2), U16(d, 4), {CellValue::Text, Utf8Of(in.Chars(count, wide)), 0});
                break;
            }
            case 0x0203:
                put(U16(d, 0), U16(d, 2), U16(d, 4), {CellValue::Number, {}, F64(d, 6)});
                break;
            case 0x027E:
                put(U16(d, 0), U16(d, 2), U16(d, 4), {CellValue::Number, {}, RkValue(U32(d, 6))});
                break;
            case 0x00BD: {
                const uint16_t row = U16(d, 0);
                const uint16_t col = U16(d, 2);
                // Row and first column, then six bytes for a cell, then the last column. Columns 3
                // and 4 take 18 bytes, and 3 + 12 / 6 - 1 = 4.
                if (d.size() < 6 || (d.size() - 6) % 6 != 0 ||
                    U16(d, d.size() - 2) != col + (d.size() - 6) / 6 - 1) {
                    Fail("MULRK");
                }
                for (size_t k = 0; 4 + 6 * k + 6 <= d.size() - 2; ++k) {
                    put(row, static_cast<uint16_t>(col + k), U16(d, 4 + 6 * k),
                        {CellValue::Number, {}, RkValue(U32(d, 6 + 6 * k))});
                }
                break;
            }
            case 0x0205:
            case 0x0006:
                put(U16(d, 0), U16(d, 2), U16(d, 4), {CellValue::Other, {}, 0});
                break;
            default:
                break;
        }
    }
    if (labels != references) {
        Fail("the SST's reference count");
    }
    return cells;
}

}  // namespace

// The out_of_range comes from substr, for instance when a record is shorter than the fixed part
// cut off it. The temporary stream lives until ReadBiff has returned, which the record views need.
ReadResult ReadXls(const std::string& bytes) {
    try {
        return {ReadBiff(WorkbookStream(bytes)), {}};
    } catch (const Failure& f) {
        return {std::nullopt, f.what};
    } catch (const std::out_of_range&) {
        return {std::nullopt, "a part ends before its contents"};
    }
}

}  // namespace fuzzread
