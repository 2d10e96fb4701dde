// Log files of fuzzed frames and header texts, through the log writer as a connection drives it:
// built once per file format (LOG_FORMAT 0 csv, 1 .xls, 2 .xlsx). Frames come with any time (whole,
// fractional, huge, tiny, not finite), identifier, data length and bytes; the header texts with any
// bytes, some of them many kilobytes long.
//
// Property: the file is written without a failure and reads back as what the writer was given.
// A workbook is read by our own reader of the format (fuzz/readers/): exactly the header cells, the
// column titles and one row per frame, texts as the writer takes them (invalid UTF-8 as U+FFFD, at
// most 32767 UTF-16 units), numbers as the time the writer shows and the data length, every number
// finite. A csv file holds one line per frame after its title line, each line as the general
// formatting functions write the frame, its time reading back as the number a workbook holds.
//
// With TESMARO_FUZZ_KEEP set to a folder, each file is also kept there with a file of what it must
// hold (<file>.expect), for fuzz/read_back.py to read with independent readers; also a file that
// fails a check here.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/log_fakes.h"
#include "fuzz/readers/sheet_cells.h"
#include "logging/excel_output_db.h"
#include "logging/log_text.h"
#include "platform/file_io.h"
#include "platform/text_codec.h"

#ifndef LOG_FORMAT
#error "LOG_FORMAT: 0 csv, 1 xls, 2 xlsx"
#endif

namespace {

namespace fs = std::filesystem;
using fuzzread::CellValue;
using fuzzsupport::Check;
using fuzzsupport::FixedClock;
using fuzzsupport::RecordingBox;

constexpr int kCsv = 0, kXls = 1, kXlsx = 2;
constexpr size_t kMaxFrames = 2000;
constexpr size_t kMaxTextUnits = 32767;
constexpr int kTitleRow = 6;

// A header text: a piece of any bytes, most often once, sometimes repeated into kilobytes.
std::string HeaderText(FuzzedDataProvider& in) {
    const std::string piece = in.ConsumeRandomLengthString(64);
    const auto r = in.ConsumeIntegral<uint8_t>();
    const size_t times = r < 192 ? 1 : 1 + static_cast<size_t>(r - 192) * 32;
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

double FrameTime(FuzzedDataProvider& in) {
    static constexpr double kSpecial[] = {std::numeric_limits<double>::quiet_NaN(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::denorm_min(),
                                          -0.0,
                                          1e15,
                                          999999999999999.5,
                                          1e-4,
                                          9.99999999999999e-5};
    const auto v = in.ConsumeIntegral<uint32_t>();
    switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return v;  // whole milliseconds
        case 1:
            return v / 4.0;
        case 2:
            return v / 1000.0;  // microseconds
        case 3:
            return kSpecial[v % std::size(kSpecial)];
        case 4:
            return static_cast<double>(v) * 1e9 + in.ConsumeIntegral<uint16_t>() / 7.0;
        default: {
            const uint64_t bits = static_cast<uint64_t>(v) << 32 | in.ConsumeIntegral<uint32_t>();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
    }
}

struct Frame {
    double time = 0;
    int32_t id = 0;
    int32_t dlc = 0;
    std::array<uint8_t, 8> data{};
    int32_t flag = 0;
    int digits = 3;
};

Frame NextFrame(FuzzedDataProvider& in) {
    Frame f;
    f.time = FrameTime(in);
    const auto kind = in.ConsumeIntegral<uint8_t>();
    f.digits = (kind & 1) != 0 ? 8 : 3;
    f.flag = (kind & 2) != 0 ? 1 : (kind & 4) != 0 ? in.ConsumeIntegral<int32_t>() : 0;
    const auto id = in.ConsumeIntegral<int32_t>();
    f.id = (kind & 8) != 0
               ? id
               : static_cast<int32_t>(static_cast<uint32_t>(id) % (f.digits == 8 ? 0x20000000u : 0x800u));
    const auto dlc = in.ConsumeIntegral<int32_t>();
    f.dlc = (kind & 0x30) == 0x30
                ? dlc
                : static_cast<int32_t>(static_cast<uint32_t>(dlc) % ((kind & 0x10) != 0 ? 16u : 9u));
    const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(8);
    std::copy(bytes.begin(), bytes.end(), f.data.begin());
    return f;
}

std::string IdText(const Frame& f) {
    char text[logging::kTimeTextMax];
    return std::string(text, logging::FormatIdentifier(f.id, f.digits, text));
}

std::string ByteText(uint8_t b) {
    char text[2];
    logging::FormatByte(b, text);
    return std::string(text, 2);
}

// A text as a workbook cell holds it: invalid UTF-8 bytes as U+FFFD, cut to kMaxTextUnits UTF-16
// units without parting a surrogate pair.
std::string CellText(const std::string& utf8) {
    std::u16string units = platform::Utf8ToUtf16(utf8);
    if (units.size() > kMaxTextUnits) {
        const bool parts_pair = units[kMaxTextUnits] >= 0xDC00 && units[kMaxTextUnits] <= 0xDFFF;
        units.resize(kMaxTextUnits - (parts_pair ? 1 : 0));
    }
    return platform::Utf16ToUtf8(units);
}

struct Expected {
    fuzzread::SheetCells cells;            // finite values
    std::vector<std::pair<int, int>> any;  // cells of a time that is not finite: their value is open
};

void PutText(Expected& e, int row, int col, const std::string& text) {
    if (!text.empty()) {
        e.cells[{row, col}] = {CellValue::Text, CellText(text), 0};
    }
}

Expected WorkbookCells(const settings::ELM327_Info& device, const logging::Excel_OutputDB& db,
                       const std::vector<Frame>& frames) {
    static const char* const kTitles[] = {
        "経過時間 [ms]", "EX", "CAN ID", "DLC", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8"};
    Expected e;
    PutText(e, 1, 1, device.Application_title);
    PutText(e, 2, 1, device.Homepage_URL);
    PutText(e, 3, 1, db.hardware_information);
    PutText(e, 4, 1, device.t_LogComment);
    PutText(e, 1, 3, device.Copy_light);
    PutText(e, 2, 4, "bit rate：" + db.str_bitrate);
    PutText(e, 1, 8, logging::DateTimeText(FixedClock().Now()));
    if (device.t_Save_ID_DisableMode == 1) {
        PutText(e, 2, 11, "除外ON");
    }
    for (int c = 0; c < 12; ++c) {
        PutText(e, kTitleRow, c + 1, kTitles[c]);
    }
    int row = kTitleRow;
    for (const Frame& f : frames) {
        ++row;
        if (std::isfinite(f.time)) {
            e.cells[{row, 1}] = {CellValue::Number, {}, logging::FrameTimeValue(f.time)};
        } else {
            e.any.emplace_back(row, 1);
        }
        if (f.flag == 1) {
            PutText(e, row, 2, "*");
        }
        PutText(e, row, 3, IdText(f));
        e.cells[{row, 4}] = {CellValue::Number, {}, static_cast<double>(f.dlc)};
        for (int k = 1; k <= 8 && k <= f.dlc; ++k) {
            PutText(e, row, 4 + k, ByteText(f.data[k - 1]));
        }
    }
    return e;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (const unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + '"';
}

// libxlsxwriter writes numbers with 16 significant digits.
bool SameNumber(double read, double written) {
    if (LOG_FORMAT == kXls) {
        return read == written;
    }
    return std::fabs(read - written) <= 1e-15 * std::fabs(written);
}

// An .xlsx writes a NUL and a literal "_xHHHH_" as escapes of seven characters each, which count
// against a cell's 32767 characters: a long text that needs them may lose its end, nothing else.
bool SameText(const std::string& read, const std::string& written) {
    if (read == written) {
        return true;
    }
    const bool may_be_cut =
        LOG_FORMAT == kXlsx && written.size() > 32767 / 7 &&
        (written.find('\0') != std::string::npos || written.find("_x") != std::string::npos);
    return may_be_cut && read.size() < written.size() && written.compare(0, read.size(), read) == 0;
}

void CheckWorkbook(const std::string& bytes, const Expected& expected) {
    const fuzzread::ReadResult read =
        LOG_FORMAT == kXls ? fuzzread::ReadXls(bytes) : fuzzread::ReadXlsx(bytes);
    if (!read.cells) {
        std::fprintf(stderr, "the workbook does not read back: %s\n", read.error.c_str());
        std::abort();
    }
    fuzzread::SheetCells cells = *read.cells;
    for (const auto& [at, cell] : cells) {
        Check(cell.kind != CellValue::Number || std::isfinite(cell.number), "a number cell is finite");
    }
    for (const auto& at : expected.any) {
        cells.erase(at);
    }
    for (const auto& [at, want] : expected.cells) {
        const auto it = cells.find(at);
        const bool same = it != cells.end() && it->second.kind == want.kind &&
                          (want.kind == CellValue::Text ? SameText(it->second.text, want.text)
                                                        : SameNumber(it->second.number, want.number));
        if (!same) {
            const std::string read =
                it == cells.end() ? "nothing"
                                  : JsonString(it->second.text) + " " + std::to_string(it->second.number);
            std::fprintf(stderr, "cell (%d, %d): written %s %.17g, read %s\n", at.first, at.second,
                         JsonString(want.text).c_str(), want.number, read.c_str());
        }
        Check(same, "a cell reads back as it was written");
    }
    Check(cells.size() == expected.cells.size(), "the workbook holds the cells written and no others");
}

// The csv line of a frame, from the general formatting functions.
std::string CsvLine(const Frame& f) {
    std::string time = logging::FrameTimeText(f.time);
    std::string line = std::string(time.size() < 10 ? 10 - time.size() : 0, ' ') + time + " , ";
    if (f.digits == 8) {
        line += f.flag == 1 ? "* , " : "  , ";
    }
    char dlc[16];
    line += IdText(f) + " , " + std::string(dlc, logging::FormatDecimal(f.dlc, dlc));
    for (int k = 0; k < 8 && k < f.dlc; ++k) {
        line += (k == 0 ? " ,  " : ",") + ByteText(f.data[k]);
    }
    return line + "\r\n";
}

void CheckCsv(const std::string& bytes, const std::vector<Frame>& frames,
              const settings::ELM327_Info& device) {
    const std::string titles = platform::Utf8ToCp932(
        device.t_msgID_type == 128 ? "  時間[ms] , E ,    ID    ,DLC,  D1,D2,D3,D4,D5,D6,D7,D8\r\n"
                                   : "  時間[ms] , ID  ,DLC,  D1,D2,D3,D4,D5,D6,D7,D8\r\n");
    const size_t at = bytes.rfind(titles);
    Check(at != std::string::npos, "the csv file has its title line");
    std::string lines;
    for (const Frame& f : frames) {
        lines += CsvLine(f);
        // The time a workbook holds is the number its text reads; only the 15 digits of the times
        // nearest to the largest number round to a text beyond it.
        const std::string time = logging::FrameTimeText(f.time);
        double value = 0;
        const auto [end, ec] = std::from_chars(time.data(), time.data() + time.size(), value);
        const bool reads =
            end == time.data() + time.size() && (ec == std::errc() ? value == logging::FrameTimeValue(f.time)
                                                                   : time.ends_with("1.79769313486232E+308"));
        if (std::isfinite(f.time) && !reads) {
            std::fprintf(stderr, "time %.17g: text %s reads %.17g, the workbook holds %.17g\n", f.time,
                         time.c_str(), value, logging::FrameTimeValue(f.time));
            Check(false, "a csv time reads as the number of the workbook's time");
        }
    }
    Check(bytes.compare(at + titles.size(), std::string::npos, lines) == 0,
          "the csv lines are those of the frames");
}

// What fuzz/read_back.py checks: one JSON value a line.
void Keep(const fs::path& file, const Expected& expected, const std::vector<Frame>& frames) {
    const char* keep = std::getenv("TESMARO_FUZZ_KEEP");
    if (keep == nullptr) {
        return;
    }
    static int count = 0;
    const fs::path target = fs::path(keep) / (std::to_string(getpid()) + "-" + std::to_string(++count) +
                                              file.extension().string());
    fs::copy_file(file, target, fs::copy_options::overwrite_existing);
    std::ofstream out(target.string() + ".expect", std::ios::binary);
    if (LOG_FORMAT == kCsv) {
        for (const Frame& f : frames) {
            out << JsonString(CsvLine(f)) << "\n";
        }
        return;
    }
    char number[32];
    for (const auto& [at, cell] : expected.cells) {
        out << "[" << at.first << "," << at.second << ",";
        if (cell.kind == CellValue::Text) {
            out << JsonString(cell.text);
        } else {
            out << std::string(number, std::to_chars(number, number + sizeof number, cell.number).ptr);
        }
        out << "]\n";
    }
    for (const auto& at : expected.any) {
        out << "[" << at.first << "," << at.second << ",null]\n";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const fs::path folder = fuzzsupport::WorkFolder() / "logs";
    fs::remove_all(folder);
    fs::create_directories(folder);

    settings::ELM327_Info device;
    device.t_LogSaveFilePath_mode = 2;
    device.t_LogSaveFilePath = folder.string();
    device.t_LogSaveFormat = LOG_FORMAT == kCsv ? 2 : 1;
    device.ExcelInstallCheck = 1;
    const auto options = in.ConsumeIntegral<uint8_t>();
    device.ExcelInstallVersion = LOG_FORMAT == kXls && (options & 1) != 0 ? 11 : 16;
    device.t_Excel_Format = LOG_FORMAT == kXlsx ? 2 : 1;
    device.t_msgID_type = (options & 2) != 0 ? 128 : 0;
    device.t_Save_ID_DisableMode = (options & 4) != 0 ? 1 : 0;
    device.Application_title = HeaderText(in);
    device.Copy_light = HeaderText(in);
    device.Homepage_URL = HeaderText(in);
    device.t_LogComment = HeaderText(in);

    // One writer for all runs, as a window keeps its writer for all its connections: its buffers
    // are large.
    static logging::Excel_OutputDB db;
    db.Param_ALL_Clear();
    db.hardware_information = HeaderText(in);
    db.str_bitrate = HeaderText(in);
    std::unique_ptr<platform::SpreadsheetApplication> app;
    if (LOG_FORMAT == kCsv) {
        db.csv_DB_Initialize(0, device);
    } else {
        app = platform::CreateSpreadsheet("Excel.Application");
    }
    std::vector<Frame> frames;
    while (in.remaining_bytes() > 0 && frames.size() < kMaxFrames) {
        const Frame f = NextFrame(in);
        if (LOG_FORMAT == kCsv) {
            f.digits == 8 ? db.csv_DataInput29(f.time, f.id, f.dlc, f.data, f.flag)
                          : db.csv_DataInput(f.time, f.id, f.dlc, f.data);
        } else {
            f.digits == 8 ? db.Excel_DataInput29(f.time, f.id, f.dlc, f.data, f.flag)
                          : db.Excel_DataInput(f.time, f.id, f.dlc, f.data, f.flag);
        }
        frames.push_back(f);
    }

    const FixedClock clock;
    RecordingBox status;
    logging::LogEnvironment env;
    env.status = &status;
    env.clock = &clock;
    std::string file_date, file_number;
    db.Excel_DataOutput(1, device, app.get(), file_date, file_number, "", env);
    db.WaitWritten(env);  // the file is written by the log writer's thread
    for (const std::string& text : status.texts) {
        std::fprintf(stderr, "status: %s\n", text.c_str());
    }
    Check(status.texts.empty(), "the log file is written without a failure");

    static const char* const kExtensions[] = {".csv", ".xls", ".xlsx"};
    const fs::path file = folder / (std::string("QL24051613-001") + kExtensions[LOG_FORMAT]);
    const std::optional<std::string> bytes = platform::ReadFileBytes(file, 1u << 30);
    Check(bytes.has_value() && std::distance(fs::directory_iterator(folder), fs::directory_iterator()) == 1,
          "the log file is the one file in the folder");
    const Expected expected = LOG_FORMAT == kCsv ? Expected{} : WorkbookCells(device, db, frames);
    Keep(file, expected, frames);  // before the checks, so that a file that fails one is kept too
    if (LOG_FORMAT == kCsv) {
        CheckCsv(*bytes, frames, device);
    } else {
        CheckWorkbook(*bytes, expected);
    }
    return 0;
}
