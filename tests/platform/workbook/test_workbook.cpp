// The workbook model, and its .xls and .xlsx files as independent readers (xlrd, openpyxl) see them.
#include "platform/workbook/workbook.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

#include "tests/support/log_sheet.h"

namespace platform::workbook {
namespace {

namespace fs = std::filesystem;

// Each instance has a fresh directory of its own, so tests running side by side cannot meet in the
// same files. Keep it in scope until the files have been read back, because its end deletes the
// directory with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string name = (fs::temp_directory_path() / "tesmaro-workbook-XXXXXX").string();
        // mkdtemp writes the unique suffix over the six X characters in the buffer of name itself,
        // so the path can be taken from name only after the call has succeeded.
        path_ = ::mkdtemp(name.data()) != nullptr ? fs::path(name) : fs::path();
    }
    ~TempDir() {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the whole test run.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// ---- What the readers saw ----

struct SheetSeen {
    std::string name;
    // The key is row, then column, both counted from 1 as in the model. Numbers stay in the text
    // form the reader printed, and the comparing code decides how to parse them.
    std::map<std::pair<int, int>, std::pair<char, std::string>> cells;  // T or N, and the value
    std::vector<Range> merges;
    std::map<int, std::string> widths;
    // Stays empty when the reader reports no filter for the sheet.
    std::optional<Range> filter;
    std::map<std::pair<int, int>, std::string> styles;  // "font size bold align fill borders numfmt"
};

struct FileSeen {
    std::string error;
    std::vector<SheetSeen> sheets;
    std::string records;  // .xls: "autofilterinfo <columns>"
};

// An empty line gives no parts, and a trailing empty field is dropped: "cell\t1\t2\tT\t" yields
// four parts, not five. ReadBack relies on both, skipping blank lines and taking a missing fifth
// part of a cell as empty text.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> parts;
    std::stringstream in(line);
    for (std::string part; std::getline(in, part, '\t');) {
        parts.push_back(part);
    }
    return parts;
}

// Puts the fields from index `from` on back together with single spaces; an index past the end
// gives an empty string. The style texts the tests compare are built this way from tab-separated
// fields.
std::string Join(const std::vector<std::string>& parts, size_t from) {
    std::string text;
    for (size_t i = from; i < parts.size(); ++i) {
        text += (i > from ? " " : "") + parts[i];
    }
    return text;
}

// Runs read_back.py over the files, once for all of them.
std::map<std::string, FileSeen> ReadBack(const std::vector<std::string>& files, int style_rows) {
    // The row count goes first, then the files. The log file test passes 7 because the styles it
    // looks up reach down to row 7; tests that check no styles pass 0.
    std::string command = std::string(WORKBOOK_PYTHON3) + " " + TESMARO_TEST_DATA +
                          "/platform/workbook/read_back.py " + std::to_string(style_rows);
    for (const std::string& f : files) {
        command += " '" + f + "'";
    }
    std::map<std::string, FileSeen> seen;
    // pclose runs when the pointer goes out of scope and waits for the script, but its exit status
    // is dropped. A script that dies early shows up instead as an entry without sheets, which is
    // why callers check sheets.size() as well as error.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) {
        return seen;
    }
    // Points into the map while more entries are added. That works because inserting into a
    // std::map does not move the existing elements.
    FileSeen* file = nullptr;
    std::string line;
    // The character is kept as an int so that a 0xFF byte is not taken for EOF. A line is handled
    // at its newline, so unterminated output at the very end is not parsed.
    for (int ch; (ch = std::fgetc(pipe.get())) != EOF;) {
        if (ch != '\n') {
            line += static_cast<char>(ch);
            continue;
        }
        const auto p = SplitTabs(line);
        line.clear();
        // stoi and at() throw on a malformed or short line, so a change in the script's output
        // format ends the test with an exception and does not pass as missing data.
        const auto num = [&](size_t i) { return std::stoi(p.at(i)); };
        if (p.empty()) {
            continue;
        }
        if (p[0] == "file") {
            // A "file" line selects the entry that the following lines fill, until the next one.
            // In the same way "cell", "merge", "width", "filter" and "style" lines belong to the
            // latest "sheet" line.
            file = &seen[p.at(1)];
        } else if (file == nullptr) {
            continue;
        } else if (p[0] == "error") {
            file->error = Join(p, 1);
        } else if (p[0] == "records") {
            // No record may hold more than 8224 bytes of data.
            EXPECT_LE(num(1), 8224);
            file->records = Join(p, 2);
        } else if (p[0] == "sheet") {
            file->sheets.push_back({p.at(2), {}, {}, {}, {}, {}});
        } else if (file->sheets.empty()) {
            continue;
        } else if (p[0] == "cell") {
            // An empty value arrives as four parts, because SplitTabs drops the trailing empty
            // field.
            file->sheets.back().cells[{num(1), num(2)}] = {p.at(3).at(0), p.size() > 4 ? p[4] : ""};
        } else if (p[0] == "merge") {
            file->sheets.back().merges.push_back({num(1), num(2), num(3), num(4)});
        } else if (p[0] == "width") {
            file->sheets.back().widths[num(1)] = p.at(2);
        } else if (p[0] == "filter") {
            file->sheets.back().filter = Range{num(1), num(2), num(3), num(4)};
        } else if (p[0] == "style") {
            file->sheets.back().styles[{num(1), num(2)}] = Join(p, 3);
        }
    }
    return seen;
}

// How read_back.py prints a text: long ones by length and checksum, the rest escaped.
std::string Printed(std::string_view text) {
    size_t chars = 0;  // code points, as Python counts
    for (unsigned char c : text) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a three-byte
        // kanji adds one.
        chars += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    if (chars > 200) {
        char buf[32];
        const auto crc =
            ::crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
        std::snprintf(buf, sizeof buf, "#%zu:%08lx", chars, crc);
        return buf;
    }
    std::string out;
    for (char c : text) {
        // Tabs and newlines separate fields and lines in the script's output, so inside a text
        // they have to be escaped. The backslash is escaped too, otherwise a real tab and a typed
        // "\t" would look the same.
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Every value of the model's sheet is what the reader saw, with its type, and the reader saw no other.
void ExpectSameCells(const Sheet& sheet, const SheetSeen& seen, int columns) {
    size_t values = 0;
    int wrong = 0;
    for (int r = 1; r <= sheet.LastRow(); ++r) {
        for (int c = 1; c <= columns; ++c) {
            if (sheet.Kind(r, c) == CellKind::Empty) {
                continue;
            }
            ++values;
            const auto it = seen.cells.find({r, c});
            const std::string where = RangeText(Range::Cell(r, c));
            if (it == seen.cells.end()) {
                ADD_FAILURE() << where << " is missing";
            } else if (sheet.Kind(r, c) == CellKind::Text) {
                EXPECT_EQ(it->second, std::make_pair('T', Printed(sheet.Text(r, c)))) << where;
            } else {
                // The printed number is parsed back and compared exactly, without a tolerance: a
                // file that loses the last bit of a double fails here. Text that does not parse
                // leaves 0.
                double read = 0;
                const std::string& v = it->second.second;
                std::from_chars(v.data(), v.data() + v.size(), read);
                EXPECT_EQ(it->second.first, 'N') << where;
                EXPECT_EQ(read, sheet.Number(r, c)) << where << " read as " << v;
            }
            // HasFailure covers the whole current test, so from the first failure on each compared
            // value counts, matching or not. The function returns at the eleventh, skipping the
            // final count, so that one systematic error does not print a message for each cell of
            // a 20001-row sheet.
            if (::testing::Test::HasFailure() && ++wrong > 10) {
                return;
            }
        }
    }
    EXPECT_EQ(seen.cells.size(), values);
}

// ---- A workbook laid out as a log file ----

constexpr int kDataRows = 20001;
// The row below the titles in row 6. With kDataRows rows the last one is 7 + 20001 - 1 = 20007,
// the end of the filter range the log file test expects.
constexpr int kFirstDataRow = 7;

// Keeps the low eight bits, so the growing values passed in wrap around like bytes: 40 * 7 + 3 =
// 283 is 0x11B and gives "1B".
std::string Hex2(int v) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[(v >> 4) & 15], kDigits[v & 15]};
}

// Varies the rows by index so that a short stretch covers the different kinds of cell. The first
// three times are 1000, 1001.25 and 1001.462, odd rows carry an extended ID, and the DLC runs from
// 0 to 8. With data_rows 0 just the head, the formats and the filter remain.
void FillLogWorkbook(Workbook& book, int data_rows) {
    Sheet& s = testing_support::LogSheetHead(book, "CANUSB 1234 v2.1\tport 0", "ＣＡＮ受信ログ ベンチ走行");
    s.SetNumberFormat(*ParseRange("C7:L7"), NumberFormat::Text);

    s.ReserveRows(kFirstDataRow + data_rows);
    for (int i = 0; i < data_rows; ++i) {
        const int row = kFirstDataRow + i;
        // Times as the log writer reads them from their text: whole milliseconds, hundredths (both
        // RK in .xls) and microseconds (NUMBER).
        s.SetNumber(row, 1,
                    i % 3 == 0   ? 1000 + i
                    : i % 3 == 1 ? (100000 + i * 125) / 100.0
                                 : (1000000 + i * 731) / 1000.0);
        const bool extended = i % 2 == 1;
        s.SetText(row, 2, extended ? "*" : "");
        s.SetText(row, 3, extended ? "18FEF100" : "7DF");
        const int dlc = i % 9;
        s.SetNumber(row, 4, dlc);
        for (int k = 0; k < 8; ++k) {
            s.SetText(row, 5 + k, k < dlc ? Hex2(i * 7 + k) : "");
        }
    }
    // Comes last because the region follows from the cells filled so far. Starting at A7 it grows
    // up to the titles in row 6 and down to the last data row.
    s.SetAutoFilter(s.CurrentRegion(kFirstDataRow, 1));
}

// One format per test, so that the two readers run side by side under ctest.
class LogWorkbookFile : public ::testing::TestWithParam<const char*> {};

// Saves the same workbook in the format given by the parameter and holds both formats to one set
// of expectations. Where the readers differ, the xls flag selects the extra checks.
TEST_P(LogWorkbookFile, ReadsBackWithValuesMergesWidthsFilterAndFormats) {
    const bool xls = std::string_view(GetParam()) == ".xls";
    TempDir dir;
    Workbook book;
    FillLogWorkbook(book, kDataRows);
    const std::string path = dir / (std::string("QL24051613-001") + GetParam());
    const SaveResult saved = xls ? book.SaveXls(path) : book.SaveXlsx(path);
    ASSERT_TRUE(saved) << saved.error;

    auto seen = ReadBack({path}, kFirstDataRow);
    const FileSeen& file = seen[path];
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.sheets.size(), 1u);
    const SheetSeen& s = file.sheets[0];
    EXPECT_EQ(s.name, "Sheet1");
    ExpectSameCells(book.sheet(0), s, 12);
    // The last but one data row, 20006, has the odd index 19999 and therefore the extended ID. It
    // pins a value near the end independently of the model that ExpectSameCells compares with.
    EXPECT_EQ(s.cells.at({kFirstDataRow + kDataRows - 2, 3}).second, "18FEF100");
    EXPECT_EQ(s.merges, std::vector<Range>{*ParseRange("H1:K1")});
    const std::map<int, std::string> widths = {
        {1, "11.7109"}, {2, "4.7109"}, {3, "9.7109"}, {4, "5.7109"},  {5, "4.7109"},  {6, "4.7109"},
        {7, "4.7109"},  {8, "4.7109"}, {9, "4.7109"}, {10, "4.7109"}, {11, "4.7109"}, {12, "4.7109"}};
    EXPECT_EQ(s.widths, widths);
    EXPECT_EQ(s.filter, ParseRange("A6:L20007"));

    // The expected styles are the fields of SheetSeen::styles joined by spaces: font, size, bold,
    // alignment, fill, four border digits and number format. The font name contains a space of its
    // own, so these strings can be compared whole but not split.
    const std::string font = "ＭＳ Ｐゴシック ";
    EXPECT_EQ(s.styles.at({1, 1}), font + "10 0 general none 0000 General");
    EXPECT_EQ(s.styles.at({2, 1}), font + "8 0 general none 0000 General");
    EXPECT_EQ(s.styles.at({3, 1}), font + "9 0 general none 0000 General");
    // openpyxl drops the formats of the covered cells of a merged range (I1:K1) as it reads them.
    std::vector<std::pair<int, int>> right = {{1, 8}, {2, 8}, {2, 11}};
    if (xls) {
        right.emplace_back(1, 11);
    }
    for (const auto& cell : right) {
        EXPECT_EQ(s.styles.at(cell), font + "10 0 right none 0000 General")
            << cell.first << "," << cell.second;
    }
    for (int c = 1; c <= 12; ++c) {
        // The title cells have the fill FFFF99, which is palette colour 36 in the model, and a
        // border on all four sides.
        EXPECT_EQ(s.styles.at({6, c}), font + "9 0 general FFFF99 1111 General") << c;
    }
    EXPECT_EQ(s.styles.at({7, 1}), font + "10 0 general none 0000 General");
    EXPECT_EQ(s.styles.at({7, 3}), font + "10 0 general none 0000 @");
    if (xls) {
        EXPECT_EQ(file.records, "autofilterinfo 12");
    }
}

INSTANTIATE_TEST_SUITE_P(WorkbookFiles, LogWorkbookFile, ::testing::Values(".xls", ".xlsx"),
                         [](const auto& info) { return std::string(info.param + 1); });

// ---- Shared strings across the BIFF8 record limit ----

std::string Repeat(std::string_view unit, size_t n) {
    std::string s;
    s.reserve(unit.size() * n);
    for (size_t i = 0; i < n; ++i) {
        s += unit;
    }
    return s;
}

TEST(WorkbookFiles, XlsTextsSplitAcrossContinueRecords) {
    // The first text leaves `room` bytes in the SST record (8224 bytes of data, 8 for the counts,
    // 3 for each text's header); the second text then starts right at the boundary.
    struct Case {
        bool first_wide;
        // Less than 3 leaves no space for the second text's header, and exactly 3 holds the header
        // without a character. With 4, a one-byte character still fits, but a two-byte character
        // would be cut in half.
        int room;
        bool second_wide;
    };
    const Case cases[] = {
        {false, 0, false}, {false, 1, false}, {false, 2, false}, {false, 3, false},
        {false, 4, false}, {false, 4, true},  {false, 5, true},  {false, 6, true},
        {true, 1, true},   {true, 3, false},  {true, 5, true},
    };
    TempDir dir;
    std::vector<std::string> files;
    std::vector<std::unique_ptr<Workbook>> books;
    for (const Case& c : cases) {
        auto book = std::make_unique<Workbook>();
        Sheet& s = book->AddSheet("SST");
        // A wide text takes two bytes per character, so its room has to be odd to come out
        // exactly: room 1 gives 4106 characters, or 8212 of the 8213 bytes. An even room would
        // leave one byte more than the case says.
        const size_t chars = c.first_wide ? (8213 - c.room) / 2 : 8213 - c.room;
        s.SetText(1, 1, c.first_wide ? Repeat("受", chars) : Repeat("a", chars));
        s.SetText(2, 1, c.second_wide ? "除外ON" : "7DF");
        s.SetText(3, 1, Repeat("ＣＡＮ受信ログ", 1500));  // 10500 UTF-16 units: over two records
        // These short cells after the long text show that the reader is still in step once the
        // string has run across several records.
        s.SetText(4, 1, "0A");
        s.SetNumber(4, 2, 3);
        // One "w" stands for either text being wide, so the name does not tell which. The listed
        // cases do not collide, but adding {false, 3, true} would overwrite the room3w.xls of
        // {true, 3, false}.
        files.push_back(dir / ("room" + std::to_string(c.room) + (c.first_wide ? "w" : "") +
                               (c.second_wide ? "w" : "") + ".xls"));
        ASSERT_TRUE(book->SaveXls(files.back()));
        // The models are kept because the files are read in a single script run after the loop,
        // and the comparison needs both sides.
        books.push_back(std::move(book));
    }
    auto seen = ReadBack(files, 0);
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        ASSERT_EQ(seen[files[i]].error, "");
        ASSERT_EQ(seen[files[i]].sheets.size(), 1u);
        ExpectSameCells(books[i]->sheet(0), seen[files[i]].sheets[0], 2);
        EXPECT_EQ(seen[files[i]].records, "autofilterinfo -");
    }
}

// ---- Small and large workbooks ----

TEST(WorkbookFiles, SmallWorkbooksAndSheetLimitsReadBack) {
    TempDir dir;
    Workbook empty;  // no sheet: saved with an empty Sheet1
    Workbook sheets;
    sheets.AddSheet("ログ");
    sheets.sheet(0).SetNumber(1, 1, -0.5);
    sheets.sheet(0).SetText(kMaxRows, kMaxColumns, "IV65536");
    sheets.AddSheet("ログ").SetText(1, 1, "second");  // a taken name gets one of its own
    // A slash is not allowed in an Excel sheet name; the checks below expect "a_b" in its place.
    sheets.AddSheet("a/b").SetNumber(2, 2, 1e300);
    std::vector<std::string> files;
    // The order matters to the index loops below: files 0 and 1 are the empty workbook as .xls and
    // .xlsx, files 2 and 3 the one with three sheets.
    for (const auto* book : {&empty, &sheets}) {
        for (const char* ext : {".xls", ".xlsx"}) {
            files.push_back(dir / (std::string(book == &empty ? "empty" : "sheets") + ext));
            const SaveResult r =
                ext == std::string(".xls") ? book->SaveXls(files.back()) : book->SaveXlsx(files.back());
            ASSERT_TRUE(r) << r.error;
        }
    }
    // An .xls is a compound file made of 512-byte sectors, so its size has to be a whole number of
    // them.
    EXPECT_EQ(fs::file_size(files[0]) % 512, 0u);
    auto seen = ReadBack(files, 0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i]);
        ASSERT_EQ(seen[files[i]].error, "");
        ASSERT_EQ(seen[files[i]].sheets.size(), 1u);
        EXPECT_EQ(seen[files[i]].sheets[0].name, "Sheet1");
        EXPECT_TRUE(seen[files[i]].sheets[0].cells.empty());
    }
    for (int i = 2; i < 4; ++i) {
        SCOPED_TRACE(files[i]);
        const FileSeen& file = seen[files[i]];
        ASSERT_EQ(file.error, "");
        ASSERT_EQ(file.sheets.size(), 3u);
        EXPECT_EQ(file.sheets[0].name, "ログ");
        EXPECT_EQ(file.sheets[1].name, "Sheet2");
        EXPECT_EQ(file.sheets[2].name, "a_b");
        for (size_t s = 0; s < 3; ++s) {
            // Uses the full column count because the first sheet has a text in its very last cell,
            // IV65536.
            ExpectSameCells(sheets.sheet(s), file.sheets[s], kMaxColumns);
        }
    }
}

TEST(WorkbookFiles, NumbersNoFileCanHoldAreWrittenAsTheirText) {
    // Neither format holds an infinity or a NaN; such a time once made an .xlsx that no reader opened.
    TempDir dir;
    Workbook book;
    Sheet& s = book.AddSheet("Sheet1");
    // Three values that are not finite, followed by three that are. The largest and the smallest
    // magnitudes have to stay numbers, so that the text fallback is not applied to values that are
    // merely extreme.
    const double values[] = {
        std::numeric_limits<double>::quiet_NaN(),  std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),  1e308,
        std::numeric_limits<double>::denorm_min(), 1512.75};
    for (int r = 0; r < 6; ++r) {
        s.SetNumber(r + 1, 1, values[r]);
        s.SetText(r + 1, 2, "7DF");
    }
    // The replacement happens in SetNumber, before any saving. The model cell is already text, so
    // ExpectSameCells expects type T from both files.
    EXPECT_EQ(s.Text(1, 1), "NaN");
    EXPECT_EQ(s.Text(2, 1), "Infinity");
    EXPECT_EQ(s.Text(3, 1), "-Infinity");
    EXPECT_EQ(s.Kind(4, 1), CellKind::Number);
    const std::vector<std::string> files = {dir / "times.xls", dir / "times.xlsx"};
    ASSERT_TRUE(book.SaveXls(files[0]));
    ASSERT_TRUE(book.SaveXlsx(files[1]));
    auto seen = ReadBack(files, 0);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_EQ(seen[file].error, "");
        ASSERT_EQ(seen[file].sheets.size(), 1u);
        ExpectSameCells(s, seen[file].sheets[0], 2);
    }
}

// What a C string or the XML escapes of a workbook would change: a NUL inside a text, a text that
// looks like an escape, and the largest numbers, whose 16 digits would round up beyond a double.
TEST(WorkbookFiles, XlsxTextsAndTheLargestNumbersReadBackAsWritten) {
    TempDir dir;
    Workbook book;
    Sheet& s = book.AddSheet("Sheet1");
    // The explicit length is needed, since building the string from the literal alone would stop
    // at the NUL and store just "A".
    s.SetText(1, 1, std::string("A\0B", 3));
    s.SetText(2, 1, "_x0041_");
    // Near misses of the escape form _xHHHH_: too few digits, a capital X, and a genuine one
    // between extra underscores. Each has to come back unchanged.
    s.SetText(3, 1, "_x00_ _X0041_ __x0041__");
    s.SetNumber(4, 1, std::numeric_limits<double>::max());
    s.SetNumber(5, 1, -std::numeric_limits<double>::max());
    std::string escapes;  // 21000 characters, 42000 once escaped: more than a cell holds
    for (int i = 0; i < 3000; ++i) {
        escapes += "_x0041_";
    }
    s.SetText(6, 1, escapes);
    const std::string file = dir / "texts.xlsx";
    ASSERT_TRUE(book.SaveXlsx(file));
    auto seen = ReadBack({file}, 0);
    ASSERT_EQ(seen[file].error, "");
    // The cells are checked one by one instead of through ExpectSameCells, because some are not
    // expected to equal the model: the NUL is shown as an escape, the largest numbers lose their
    // last digit, and the long text is cut.
    const auto& cells = seen[file].sheets.at(0).cells;
    // openpyxl shows the NUL as its escape; what follows it is kept.
    EXPECT_EQ(cells.at({1, 1}), std::make_pair('T', std::string("A_x0000_B")));
    EXPECT_EQ(cells.at({2, 1}), std::make_pair('T', std::string("_x0041_")));
    EXPECT_EQ(cells.at({3, 1}), std::make_pair('T', std::string("_x00_ _X0041_ __x0041__")));
    EXPECT_EQ(cells.at({4, 1}), std::make_pair('N', std::string("1.797693134862315e+308")));
    EXPECT_EQ(cells.at({5, 1}), std::make_pair('N', std::string("-1.797693134862315e+308")));
    EXPECT_EQ(cells.at({6, 1}).first, 'T') << "the file is written, the text cut to what a cell holds";
}

TEST(WorkbookFiles, XlsLargerThanTheHeadersFatListReadsBack) {
    // Past 109 FAT sectors (about 7 MB) the compound file needs DIFAT sectors.
    TempDir dir;
    Workbook book;
    Sheet& s = book.AddSheet("Sheet1");
    for (int i = 0; i < 120; ++i) {
        // The number in front makes each text different. Equal texts could share one entry in the
        // string table, and the file would stay far too small.
        s.SetText(i + 1, 1, std::to_string(i) + Repeat("受", kMaxTextLength));  // cut to kMaxTextLength
    }
    const std::string path = dir / "large.xls";
    ASSERT_TRUE(book.SaveXls(path));
    // Guards the test itself: should the file ever shrink below the limit, the read would succeed
    // without touching the DIFAT sectors.
    ASSERT_GT(fs::file_size(path), 109u * 128 * 512);
    auto seen = ReadBack({path}, 0);
    ASSERT_EQ(seen[path].error, "");
    ASSERT_EQ(seen[path].sheets.size(), 1u);
    ExpectSameCells(s, seen[path].sheets[0], 1);
}

TEST(WorkbookFiles, UnwritablePathFailsAndLeavesNoFile) {
    TempDir dir;
    fs::create_directory(dir.path() / "folder");
    Workbook book;
    FillLogWorkbook(book, 10);
    // Two ways to fail: a parent directory that does not exist, and a target that is itself a
    // directory. Both writers are tried on each path, whatever its extension.
    for (const std::string& path : {dir / "missing/QL.xls", dir / "missing/QL.xlsx", dir / "folder"}) {
        for (bool xls : {true, false}) {
            SCOPED_TRACE(path + (xls ? " as xls" : " as xlsx"));
            const SaveResult r = xls ? book.SaveXls(path) : book.SaveXlsx(path);
            EXPECT_FALSE(r);
            EXPECT_NE(r.error, "");
        }
    }
    std::vector<std::string> left;
    // Walks the whole tree, so a temporary or half-written file left behind by a failed save would
    // be listed too.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"folder"});
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder"));
}

// ---- The model ----

TEST(WorkbookModel, RangeTexts) {
    // IV is 9 * 26 + 22 = 256, the last column, which makes IW1 the first cell outside. Lower case
    // and swapped corners are accepted, and the result always has its top left corner first:
    // "K2:H1" equals "h1:k2".
    const std::pair<const char*, std::optional<Range>> ranges[] = {
        {"A1", Range{1, 1, 1, 1}},     {"h1:k2", Range{1, 8, 2, 11}},
        {"K2:H1", Range{1, 8, 2, 11}}, {"IV65536", Range{65536, 256, 65536, 256}},
        {"IW1", std::nullopt},         {"A65537", std::nullopt},
        {"A0", std::nullopt},          {"E:L", std::nullopt},
        {"A1:", std::nullopt},         {"", std::nullopt},
        {"1A", std::nullopt},
    };
    for (const auto& [text, range] : ranges) {
        EXPECT_EQ(ParseRange(text), range) << text;
        if (range) {
            EXPECT_EQ(ParseRange(RangeText(*range)), range) << text;
        }
    }
    EXPECT_EQ(ParseColumns("E:L"), (ColumnSpan{5, 12}));
    EXPECT_EQ(ParseColumns("c"), (ColumnSpan{3, 3}));
    EXPECT_EQ(ParseColumns("E1:L1"), std::nullopt);
    EXPECT_EQ(RangeText({6, 1, 20007, 12}), "A6:L20007");
    EXPECT_EQ(RangeText(Range::Cell(1, 256)), "IV1");
}

// The ranges overlap in L6 alone, so that cell must show fill, borders and size together, while A6
// lacks the size and M6 has nothing else. Setting the text afterwards must not reset the format.
TEST(WorkbookModel, FormatAttributesLayerAndValuesKeepFormats) {
    Workbook book;
    Sheet& s = book.AddSheet("Sheet1");
    const Range titles = *ParseRange("A6:L6");
    s.SetFill(titles, 36);
    s.SetBorders(titles, true);
    s.SetFontSize(*ParseRange("L6:M6"), 9);
    s.SetText(6, 12, "D8");
    Format expected;
    expected.fill = 36;
    expected.borders = true;
    expected.font_size = 9;
    EXPECT_EQ(s.FormatAt(6, 12), expected);
    // A font size of 0 means that none has been set on the cell.
    expected.font_size = 0;
    EXPECT_EQ(s.FormatAt(6, 1), expected);
    EXPECT_EQ(s.FormatAt(6, 13), (Format{"", 9, false, HAlign::General, 0, false, NumberFormat::General}));
    s.SetFill(titles, -4142);  // xlColorIndexNone
    EXPECT_EQ(s.FormatAt(6, 1).fill, 0);
    EXPECT_EQ(s.Text(6, 12), "D8");
    EXPECT_FALSE(s.SetFill({0, 1, 1, 1}, 36));
    EXPECT_EQ(PaletteRgb(36), 0xFFFF99u);
    // The palette ends at index 56.
    EXPECT_EQ(PaletteRgb(57), std::nullopt);
    EXPECT_EQ(HAlignFromExcel(-4152), HAlign::Right);
}

// Merging clears the covered cells except the top left one, and a value just below the range is
// left alone.
TEST(WorkbookModel, MergeKeepsTheTopLeftValueAndReplacesOverlaps) {
    Workbook book;
    Sheet& s = book.AddSheet("Sheet1");
    s.SetText(1, 8, "date");
    s.SetText(1, 9, "lost");
    s.SetNumber(2, 8, 5);
    ASSERT_TRUE(s.Merge(*ParseRange("H1:K1")));
    EXPECT_EQ(s.Text(1, 8), "date");
    EXPECT_EQ(s.Kind(1, 9), CellKind::Empty);
    EXPECT_EQ(s.Number(2, 8), 5);
    s.Merge(*ParseRange("A5:B5"));
    s.Merge(*ParseRange("J1:J3"));  // overlaps H1:K1, which is undone
    EXPECT_EQ(s.merges(), (std::vector<Range>{*ParseRange("A5:B5"), *ParseRange("J1:J3")}));
    // J1:J3 reaches down to row 3, beyond the given range. Touching it is enough to undo the
    // merge, whereas A5:B5 lies outside and stays.
    s.Unmerge(*ParseRange("A1:IV2"));
    EXPECT_EQ(s.merges(), std::vector<Range>{*ParseRange("A5:B5")});
}

TEST(WorkbookModel, CurrentRegionOfTheFirstDataCell) {
    for (int rows : {0, 1, 300}) {
        Workbook book;
        FillLogWorkbook(book, rows);
        // Row 5 is empty, so the header area above stays out; without data the region still takes
        // the empty first data row next to the titles.
        EXPECT_EQ(book.sheet(0).CurrentRegion(7, 1), (Range{6, 1, 6 + std::max(rows, 1), 12})) << rows;
    }
    Workbook book;
    Sheet& s = book.AddSheet("Sheet1");
    EXPECT_EQ(s.CurrentRegion(3, 3), Range::Cell(3, 3));
    // With C3 empty, a filled D4 still joins the region, so diagonal contact counts and the result
    // is the rectangle C3:D4.
    s.SetText(4, 4, "x");  // diagonal neighbour
    EXPECT_EQ(s.CurrentRegion(3, 3), (Range{3, 3, 4, 4}));
}

TEST(WorkbookModel, TextIsValidUtf8AndCutOnCharacterBoundaries) {
    Workbook book;
    Sheet& s = book.AddSheet("Sheet1");
    // Each invalid byte becomes one replacement character. The "(" after the lead byte is no
    // continuation byte and has to survive.
    s.SetText(1, 1, "ID\xFF\xC3(");  // a stray byte, a lone lead byte
    EXPECT_EQ(s.Text(1, 1), "ID\uFFFD\uFFFD(");
    s.SetText(1, 2, "\xED\xA0\x80");  // an encoded surrogate
    EXPECT_EQ(s.Text(1, 2), "\uFFFD\uFFFD\uFFFD");
    // Two units per character: "ab" and 16383 of them are one unit too many.
    s.SetText(1, 3, "ab" + Repeat("\U0001F600", kMaxTextLength / 2));
    // With a limit of 32767 units, 2 + 2 * 16383 = 32768 is one over. Cutting one unit would split
    // a surrogate pair, so the whole last character goes and 32766 units remain. EXPECT_TRUE keeps
    // the huge strings out of a failure message.
    EXPECT_TRUE(s.Text(1, 3) == "ab" + Repeat("\U0001F600", kMaxTextLength / 2 - 1)) << s.Text(1, 3).size();
    s.SetText(1, 4, "x");
    s.SetText(1, 4, "");
    EXPECT_EQ(s.Kind(1, 4), CellKind::Empty);
    EXPECT_FALSE(s.SetText(0, 1, "x"));
    EXPECT_FALSE(s.SetNumber(1, kMaxColumns + 1, 1));
    EXPECT_FALSE(s.SetText(kMaxRows + 1, 1, "x"));
}

// A later width wins where spans overlap. Setting 3 to 6 trims 5 to 12 down to 7 to 12, and
// setting 8 then splits that into 7 and 9 to 12, both keeping width 4.
TEST(WorkbookModel, ColumnWidthSpansStayDisjoint) {
    Workbook book;
    Sheet& s = book.AddSheet("Sheet1");
    s.SetColumnWidth(5, 12, 4);
    s.SetColumnWidth(3, 6, 9);
    s.SetColumnWidth(8, 8, 20);
    // A width of 256 is refused, and the spans checked below show that the call left nothing
    // behind for column 1.
    EXPECT_FALSE(s.SetColumnWidth(1, 1, 256));
    std::vector<std::tuple<int, int, double>> spans;
    for (const ColumnWidth& w : s.column_widths()) {
        spans.emplace_back(w.first_col, w.last_col, w.width);
    }
    EXPECT_EQ(spans,
              (std::vector<std::tuple<int, int, double>>{{3, 6, 9}, {7, 7, 4}, {8, 8, 20}, {9, 12, 4}}));
    EXPECT_EQ(s.ColumnWidthOf(7), 4);
    EXPECT_EQ(s.ColumnWidthOf(1), std::nullopt);
}

}  // namespace
}  // namespace platform::workbook
