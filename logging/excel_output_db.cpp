#include "logging/excel_output_db.h"

#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <optional>

#include "logging/log_folders.h"
#include "platform/folders.h"
#include "platform/rename.h"
#include "platform/text_codec.h"

namespace logging {

LocalTime SystemClock::Now() const {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {

constexpr const char* kCsvTitlesStandard = "  時間[ms] , ID  ,DLC,  D1,D2,D3,D4,D5,D6,D7,D8";
constexpr const char* kCsvTitlesExtended = "  時間[ms] , E ,    ID    ,DLC,  D1,D2,D3,D4,D5,D6,D7,D8";
constexpr const char* kWorkbookTitles[] = {
    "経過時間 [ms]", "EX", "CAN ID", "DLC", "D1", "D2", "D3", "D4", "D5", "D6", "D7", "D8"};
constexpr int kTitleRow = 6;
constexpr int kFirstDataRow = 7;
constexpr int kTitleColorIndex = 36;

struct ColumnWidthRule {
    const char* columns;
    double width;
};
// Column C is set apart: it is wider in the extended table.
constexpr ColumnWidthRule kColumnWidths[] = {{"A", 11}, {"B", 4}, {"D", 5}, {"E:L", 4}};
constexpr double kIdWidthStandard = 7;
constexpr double kIdWidthExtended = 9;

constexpr int kLastFileNumber = 1000;
constexpr int kExtendedTable = 128;

// A wait of the user-interface thread for the writer thread: it pumps its window messages, and the
// status box says the wait while it lasts.
class WriterWait {
  public:
    WriterWait(const LogEnvironment& env, LogWriter& writer) : env_(env), writer_(writer) {}
    ~WriterWait() {
        if (said_) {
            env_.status->Waiting(0);
        }
    }
    WriterWait(const WriterWait&) = delete;
    WriterWait& operator=(const WriterWait&) = delete;

    // What the waiting thread does now and then; none when there is nothing to do.
    LogWriter::WhileWaiting Step() {
        if (env_.pump == nullptr && env_.status == nullptr) {
            return {};
        }
        return [this] {
            if (env_.status != nullptr) {
                env_.status->Waiting(std::max<size_t>(writer_.Behind(), 1));
                said_ = true;
            }
            if (env_.pump != nullptr) {
                env_.pump->Pump();
            }
        };
    }

  private:
    const LogEnvironment& env_;
    LogWriter& writer_;
    bool said_ = false;
};

void Report(const LogEnvironment& env, NoticeKind kind, const std::string& text) {
    if (env.status != nullptr) {
        env.status->Say({kind, text});
    }
}

// What the writer thread says goes to the user-interface thread, which shows it.
void Report(const FileOutput& env, NoticeKind kind, const std::string& text) {
    env.notices->Notify({kind, text});
}

std::string OutputFailure(const std::exception& e) {
    return std::string("ログファイルを保存できませんでした（") + e.what() + "）。";
}

const Clock& ClockOf(const LogEnvironment& env, const SystemClock& system_clock) {
    return env.clock != nullptr ? *env.clock : system_clock;
}

// A name of one folder inside the log folder, as Get_SubFolder_Name gives it.
bool IsSingleFolderName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The name of a log file while it is written, and after a kill that cut its save short.
std::string UnfinishedName(const std::string& path) {
    return path + std::string(kUnfinishedSuffix);
}

// Whether anything (a file, a folder, a link, also a dangling one) has the name.
bool NameTaken(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A log file on its way under its unfinished name; removed again when its output fails.
struct UnfinishedFile {
    UnfinishedFile(int descriptor, std::string name) : fd(descriptor), path(std::move(name)) {}
    ~UnfinishedFile() {
        if (!named) {
            ::unlink(path.c_str());
        }
    }
    UnfinishedFile(const UnfinishedFile&) = delete;
    UnfinishedFile& operator=(const UnfinishedFile&) = delete;

    platform::Fd fd;
    std::string path;
    bool named = false;  // it has its log name: nothing is left under the unfinished one
};

}  // namespace

// ---- State and row buffers ----

Excel_OutputDB::Excel_OutputDB() {
    Excel_DB_Arayy1.rows.resize(kRows);
    Excel_DB_Arayy2.rows.resize(kRows);
    csv_DB_Buffer1.reserve(kRows);
    csv_DB_Buffer2.reserve(kRows);
}

void Excel_OutputDB::Param_ALL_Clear() {
    Excel_DB_ArayyCounter = 0;
    Excel_DB_ArayyCounter_MAX = kRows - 1;
    Excel_DB_ArayyCh = 1;
    StartTime = 0;
    str_bitrate.clear();
    Arayy_ALL_Clear_zero_string(kRows - 1, kColumns - 1, Excel_DB_Arayy1);
    Arayy_ALL_Clear_zero_string(kRows - 1, kColumns - 1, Excel_DB_Arayy2);
    csv_headers_built_ = false;
    dropped_in_connection_ = 0;
}

void Excel_OutputDB::Arayy_ALL_Clear_zero_string(int32_t Arayy1_MAX, int32_t Arayy2_MAX, RowBuffer& Arayy) {
    if (Arayy1_MAX < 0 || Arayy2_MAX < 0) {
        return;
    }
    const int32_t last = std::min(Arayy1_MAX, kRows - 1);
    for (int32_t i = 0; i <= last && i < Arayy.used; ++i) {
        Arayy.rows[static_cast<size_t>(i)].digits = 0;
    }
    if (last + 1 >= Arayy.used) {
        Arayy.used = 0;
    }
}

int64_t Excel_OutputDB::CarriedFrames() const {
    int64_t n = 0;
    for (const LogFile& f : carried_) {
        n += f.frames;
    }
    return n;
}

int64_t Excel_OutputDB::CarriedFrameCount() {
    writer_.WaitIdle();
    return CarriedFrames();
}

size_t Excel_OutputDB::CarriedFileCount() {
    writer_.WaitIdle();
    return carried_.size();
}

std::span<const Excel_OutputDB::Row> Excel_OutputDB::BufferRows(int b, bool workbook) const {
    if (workbook) {
        const RowBuffer& buf = Rows(b);
        return {buf.rows.data(), static_cast<size_t>(buf.used)};
    }
    const std::vector<Row>& lines = b == 0 ? csv_DB_Buffer1 : csv_DB_Buffer2;
    return {lines.data(), lines.size()};
}

std::string Excel_OutputDB::Cell(int b, int16_t i, int16_t j) const {
    const RowBuffer& buf = Rows(b);
    if (i < 0 || i >= buf.used || j < 0 || j >= kColumns) {
        return {};
    }
    const Row& row = buf.rows[static_cast<size_t>(i)];
    if (row.digits == 0) {
        return {};
    }
    char text[kTimeTextMax];
    switch (j) {
        case 0:
            return std::string(text, FormatFrameTime(row.time, text));
        case 1:
            return row.mark ? "*" : "";
        case 2:
            return std::string(text, FormatIdentifier(row.id, row.digits, text));
        case 3:
            return std::string(text, FormatDecimal(row.dlc, text));
        default:
            if (row.dlc < j - 3) {
                return {};
            }
            FormatByte(row.data[j - 4], text);
            return std::string(text, 2);
    }
}

std::string Excel_OutputDB::Time_ID_DLC_Data1(int16_t i, int16_t j) const {
    return Cell(0, i, j);
}
std::string Excel_OutputDB::Time_ID_DLC_Data2(int16_t i, int16_t j) const {
    return Cell(1, i, j);
}

namespace {

// A logged frame as the row and csv buffers keep it: can_Flag 1 marks an extended frame of the
// extended table.
void FillRow(LoggedFrame& row, double now_time, int32_t can_ID, int32_t can_DLC,
             std::span<const uint8_t, 8> can_DATA, int32_t can_Flag, uint8_t digits) {
    row.time = now_time;
    row.id = can_ID;
    row.dlc = can_DLC;
    std::memcpy(row.data, can_DATA.data(), sizeof row.data);
    row.mark = can_Flag == 1 ? 1 : 0;
    row.digits = digits;
}

}  // namespace

void Excel_OutputDB::StoreRow(int b, double now_time, int32_t can_ID, int32_t can_DLC,
                              std::span<const uint8_t, 8> can_DATA, int32_t can_Flag, uint8_t digits) {
    const int32_t i = Excel_DB_ArayyCounter;
    if (i < 0 || i >= kRows) {
        return;
    }
    RowBuffer& buf = Rows(b);
    FillRow(buf.rows[static_cast<size_t>(i)], now_time, can_ID, can_DLC, can_DATA, can_Flag, digits);
    buf.used = std::max(buf.used, i + 1);
    ++Excel_DB_ArayyCounter;
}

void Excel_OutputDB::Excel_DataInput(double now_time, int32_t can_ID, int32_t can_DLC,
                                     std::span<const uint8_t, 8> can_DATA, int32_t can_Flag) {
    StoreRow(Excel_DB_ArayyCh == 1 ? 0 : 1, now_time, can_ID, can_DLC, can_DATA, can_Flag, 3);
}

void Excel_OutputDB::Excel_DataInput29(double now_time, int32_t can_ID, int32_t can_DLC,
                                       std::span<const uint8_t, 8> can_DATA, int32_t can_Flag) {
    StoreRow(Excel_DB_ArayyCh == 1 ? 0 : 1, now_time, can_ID, can_DLC, can_DATA, can_Flag, 8);
}

// ---- csv lines and headers ----

void Excel_OutputDB::AppendCsvLine(int b, double now_time, int32_t can_ID, int32_t can_DLC,
                                   std::span<const uint8_t, 8> can_DATA, int32_t can_Flag, uint8_t digits) {
    FillRow(CsvBuffer(b).emplace_back(), now_time, can_ID, can_DLC, can_DATA, can_Flag, digits);
    ++Excel_DB_ArayyCounter;
}

void Excel_OutputDB::csv_DataInput(double now_time, int32_t can_ID, int32_t can_DLC,
                                   std::span<const uint8_t, 8> can_DATA) {
    AppendCsvLine(Excel_DB_ArayyCh == 1 ? 0 : 1, now_time, can_ID, can_DLC, can_DATA, 0, 3);
}

void Excel_OutputDB::csv_DataInput29(double now_time, int32_t can_ID, int32_t can_DLC,
                                     std::span<const uint8_t, 8> can_DATA, int32_t can_Flag) {
    AppendCsvLine(Excel_DB_ArayyCh == 1 ? 0 : 1, now_time, can_ID, can_DLC, can_DATA, can_Flag, 8);
}

namespace {

// "00" to "99" and "00" to "FF" as character pairs, for the digits of the csv lines.
struct DigitPairs {
    char decimal[200];
    char hex[512];
};
constexpr DigitPairs kPairs = [] {
    DigitPairs p{};
    constexpr char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 100; ++i) {
        p.decimal[2 * i] = static_cast<char>('0' + i / 10);
        p.decimal[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    for (int i = 0; i < 256; ++i) {
        p.hex[2 * i] = kHex[i >> 4];
        p.hex[2 * i + 1] = kHex[i & 0xF];
    }
    return p;
}();

// Writes v in decimal so that it ends just before `end`; returns where it starts.
char* DecimalBackward(uint64_t v, char* end) {
    while (v >= 100) {
        end -= 2;
        std::memcpy(end, &kPairs.decimal[(v % 100) * 2], 2);
        v /= 100;
    }
    if (v >= 10) {
        end -= 2;
        std::memcpy(end, &kPairs.decimal[v * 2], 2);
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

char* Put(char* o, std::string_view s) {
    std::memcpy(o, s.data(), s.size());
    return o + s.size();
}

// The longest line: a time of 32, the mark, 15 identifier digits, 11 length digits and 8 bytes.
constexpr size_t kMaxCsvLine = 128;

// Writes the csv line of a frame, CR LF included, and returns its end.
char* CsvLine(const LoggedFrame& row, char* o) {
    // The time, right-aligned in 10 characters; whole times, the usual case, directly.
    char time[kTimeTextMax];
    char* const time_end = time + kTimeTextMax;
    const char* t = time;
    size_t n;
    if (row.time >= 0 && row.time < 1e15 &&
        row.time == static_cast<double>(static_cast<uint64_t>(row.time))) {
        t = DecimalBackward(static_cast<uint64_t>(row.time), time_end);
        n = static_cast<size_t>(time_end - t);
    } else {
        n = FormatFrameTime(row.time, time);
    }
    if (n < 10) {
        std::memset(o, ' ', 10 - n);
        o += 10 - n;
    }
    o = Put(o, std::string_view(t, n));
    o = Put(o, " , ");
    if (row.digits == 8) {
        o = Put(o, row.mark ? "* , " : "  , ");
    }
    if (row.id >= 0 && (row.digits == 8 || row.id < 0x1000)) {
        // Exactly as many digits as the table has.
        auto v = static_cast<uint32_t>(row.id);
        for (int i = row.digits - 1; i >= 0; --i, v >>= 4) {
            o[i] = kPairs.hex[(v & 0xF) * 2 + 1];
        }
        o += row.digits;
    } else {
        o += FormatIdentifier(row.id, row.digits, o);
    }
    o = Put(o, " , ");
    if (row.dlc >= 0 && row.dlc <= 9) {
        *o++ = static_cast<char>('0' + row.dlc);
    } else {
        o += FormatDecimal(row.dlc, o);
    }
    const int bytes = std::min(row.dlc, 8);
    for (int k = 0; k < bytes; ++k) {
        o = k == 0 ? Put(o, " ,  ") : Put(o, ",");
        std::memcpy(o, &kPairs.hex[static_cast<size_t>(row.data[k]) * 2], 2);
        o += 2;
    }
    return Put(o, "\r\n");
}

// The lines of a text buffer, in code page 932 (they are ASCII).
std::string CsvLines(std::span<const LoggedFrame> rows) {
    std::string text(rows.size() * kMaxCsvLine, '\0');
    char* o = text.data();
    for (const LoggedFrame& row : rows) {
        o = CsvLine(row, o);
    }
    text.resize(static_cast<size_t>(o - text.data()));
    return text;
}

}  // namespace

void Excel_OutputDB::BuildCsvHeaders(const settings::ELM327_Info& device) {
    csv_DB_Header1 =
        device.Application_title + ",,," + device.Copy_light + ",,,," + device.Homepage_URL + "\r\n\r\n";
    csv_DB_Header2 = ",,,bit rate：," + str_bitrate + "\r\n" + hardware_information + "\r\n\r\n" +
                     device.t_LogComment + "\r\n\r\n" +
                     (device.t_msgID_type == kExtendedTable ? kCsvTitlesExtended : kCsvTitlesStandard) +
                     "\r\n";
    csv_headers_built_ = true;
}

void Excel_OutputDB::csv_DB_Initialize(int32_t cmd_ch, const settings::ELM327_Info& device) {
    if (cmd_ch == 0) {
        BuildCsvHeaders(device);
    }
    for (int b = 0; b < 2; ++b) {
        if (cmd_ch == 0 || cmd_ch == b + 1) {
            CsvBuffer(b).clear();
        }
    }
}

// ---- File output ----

Excel_OutputDB::LogFile Excel_OutputDB::DescribeOutput(int b, const settings::ELM327_Info& device) {
    LogFile file;
    file.workbook = device.t_LogSaveFormat == 1;
    if (file.workbook) {
        if (device.ExcelInstallVersion < 12) {
            file.extension = ".xls";
            file.file_format = 0;
        } else if (device.t_Excel_Format == 2) {
            file.extension = ".xlsx";
            file.file_format = platform::xlOpenXMLWorkbook;
        } else {
            file.extension = ".xls";
            file.file_format = platform::xlExcel8;
        }
        file.header = WorkbookHeader{device.Application_title,
                                     device.Homepage_URL,
                                     hardware_information,
                                     device.t_LogComment,
                                     device.Copy_light,
                                     str_bitrate,
                                     device.t_Save_ID_DisableMode == 1,
                                     device.t_msgID_type == kExtendedTable};
        const RowBuffer& buf = Rows(b);
        file.frames = std::count_if(buf.rows.begin(), buf.rows.begin() + buf.used,
                                    [](const Row& r) { return r.digits != 0; });
    } else {
        // Every format but the workbook logs csv lines; a connection whose format did not build the
        // headers gets them now, from the same settings.
        if (!csv_headers_built_) {
            BuildCsvHeaders(device);
        }
        file.extension = ".csv";
        file.csv_header1 = csv_DB_Header1;
        file.csv_header2 = csv_DB_Header2;
        file.frames = static_cast<int64_t>(CsvBuffer(b).size());
    }
    return file;
}

Excel_OutputDB::WriteResult Excel_OutputDB::WriteWorkbook(const LogFile& file, std::span<const Row> rows,
                                                          const std::string& path,
                                                          const std::string& date_text,
                                                          platform::SpreadsheetApplication& app) {
    platform::SpreadsheetWorkbook* added = nullptr;
    try {
        added = &app.Workbooks().Add();
        platform::Worksheet& sheet = app.ActiveSheet();
        const WorkbookHeader& h = file.header;

        sheet.Cells().Font().SetSize(10);
        sheet.Cells(1, 1).SetValue(h.title);
        sheet.Cells(2, 1).SetValue(h.homepage);
        sheet.Cells(2, 1).Font().SetSize(8);
        sheet.Cells(3, 1).SetValue(h.hardware);
        sheet.Cells(3, 1).Font().SetSize(9);
        sheet.Cells(4, 1).SetValue(h.comment);
        sheet.Cells(1, 3).SetValue(h.copyright);
        sheet.Cells(1, 3).Font().SetSize(8);
        sheet.Cells(2, 4).SetValue("bit rate：" + h.bitrate);
        sheet.Cells(1, 8).SetValue(date_text);
        sheet.GetRange("H1:K1").SetMergeCells(true);
        sheet.GetRange("H1:K2").SetHorizontalAlignment(platform::xlRight);
        if (h.exclusion) {
            sheet.Cells(2, 11).SetValue("除外ON");
        }

        platform::CellArray titles(1, kColumns);
        for (int c = 0; c < kColumns; ++c) {
            titles.SetText(0, c, kWorkbookTitles[c]);
        }
        const platform::Range title_range =
            sheet.GetRange(sheet.Cells(kTitleRow, 1), sheet.Cells(kTitleRow, kColumns));
        title_range.SetValue(titles);
        title_range.Interior().SetColorIndex(kTitleColorIndex);
        title_range.Borders().SetLineStyle(platform::xlContinuous);
        title_range.Font().SetSize(9);

        for (const ColumnWidthRule& w : kColumnWidths) {
            sheet.Columns(w.columns).SetColumnWidth(w.width);
        }
        sheet.Columns(3).SetColumnWidth(h.extended ? kIdWidthExtended : kIdWidthStandard);

        // The whole buffer at once; rows that no frame reached stay empty.
        platform::CellArray data(kRows, kColumns);
        char text[kTimeTextMax];
        for (size_t i = 0; i < rows.size() && i < static_cast<size_t>(kRows); ++i) {
            const Row& row = rows[i];
            if (row.digits == 0) {
                continue;
            }
            const int r = static_cast<int>(i);
            data.SetNumber(r, 0, FrameTimeValue(row.time));
            if (row.mark) {
                data.SetText(r, 1, "*");
            }
            data.SetText(r, 2, std::string_view(text, FormatIdentifier(row.id, row.digits, text)));
            data.SetNumber(r, 3, row.dlc);
            for (int k = 1; k <= 8 && k <= row.dlc; ++k) {
                FormatByte(row.data[k - 1], text);
                data.SetText(r, 3 + k, std::string_view(text, 2));
            }
        }
        sheet.GetRange(sheet.Cells(kFirstDataRow, 1), sheet.Cells(kFirstDataRow + kRows - 1, kColumns))
            .SetValue(data);
        sheet.Cells(kFirstDataRow, 1).AutoFilter(1);

        if (file.file_format == 0) {
            app.ActiveWorkbook().SaveAs(path);
        } else {
            app.ActiveWorkbook().SaveAs(path, file.file_format);
        }
        app.ActiveWorkbook().Close();
        return WriteResult{true, {}, {}};
    } catch (const std::exception& e) {
        // The unsaved workbook is not kept open (when it is still the active one).
        if (added != nullptr && app.Workbooks().Count() > 0 && &app.ActiveWorkbook() == added) {
            app.ActiveWorkbook().Close();
        }
        const auto* failed = dynamic_cast<const platform::AutomationError*>(&e);
        if (failed != nullptr && failed->system_error() != 0) {
            return WriteResult{
                false, {}, FailureReason(failed->system_error(), std::filesystem::path(path).parent_path())};
        }
        return WriteResult{false, {}, e.what()};
    }
}

Excel_OutputDB::WriteResult Excel_OutputDB::WriteFile(const LogFile& file, std::span<const Row> rows,
                                                      const std::filesystem::path& folder,
                                                      const std::string& stamp, int& number,
                                                      std::string& FileName_No, const std::string& date_text,
                                                      platform::SpreadsheetApplication* objExcel,
                                                      const FileOutput& env) {
    // The first free number from `number` on, claimed by creating its unfinished file exclusively.
    // A number is taken by anything under its log name or its unfinished name: the latter may
    // hold the frames of a save that was killed, and is neither removed nor reused.
    const auto log_path = [&] {
        return (folder / ("QL" + stamp + "-" + FileNumberText(number) + file.extension)).string();
    };
    const auto all_taken = [&](const std::string& path) {
        FileName_No = FileNumberText(number);
        return WriteResult{false, path, "この時間のファイル番号 001～1000 はすべて使われています"};
    };
    std::string path;
    std::string unfinished;
    int fd = -1;
    int err = 0;
    for (;; ++number) {
        path = log_path();
        unfinished = UnfinishedName(path);
        if (!NameTaken(path)) {
            fd = ::open(unfinished.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            err = fd < 0 ? errno : 0;
            if (err != EEXIST) {
                break;
            }
        }
        if (number >= kLastFileNumber) {
            return all_taken(path);
        }
    }
    FileName_No = FileNumberText(number);
    if (fd < 0) {
        return WriteResult{false, path, FailureReason(err, folder)};
    }
    UnfinishedFile out(fd, unfinished);
    if (env.file_hook) {
        env.file_hook(unfinished);
    }

    if (!file.workbook) {
        const std::string header_texts[] = {platform::Utf8ToCp932(file.csv_header1),
                                            platform::Utf8ToCp932(date_text),
                                            platform::Utf8ToCp932(file.csv_header2)};
        const WriteAllFunction& write_all =
            env.write_all ? env.write_all : WriteAllFunction(platform::WriteAll);
        bool ok = true;
        for (const std::string& text : header_texts) {
            ok = ok && write_all(out.fd.get(), text);
        }
        ok = ok && write_all(out.fd.get(), CsvLines(rows));
        err = ok ? 0 : errno;
        if (!out.fd.Close() && ok) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            return WriteResult{false, path, FailureReason(err, folder)};
        }
    } else {
        // The workbook is saved into the unfinished file by its name.
        out.fd.Close();
        if (objExcel == nullptr) {
            return WriteResult{false, path, "表計算ソフトがありません"};
        }
        WriteResult saved = WriteWorkbook(file, rows, unfinished, date_text, *objExcel);
        if (!saved.ok) {
            saved.name = path;
            return saved;
        }
    }

    // Whole now: it gets its log name, which never replaces a file that took the name meanwhile.
    while ((err = platform::RenameWithoutReplacing(unfinished, path)) == EEXIST) {
        do {
            if (number >= kLastFileNumber) {
                return all_taken(path);
            }
            ++number;
            path = log_path();
        } while (NameTaken(path) || NameTaken(UnfinishedName(path)));
        FileName_No = FileNumberText(number);
    }
    if (err != 0) {
        return WriteResult{false, path, FailureReason(err, folder)};
    }
    out.named = true;
    return WriteResult{true, path, {}};
}

std::optional<Excel_OutputDB::WriteResult> Excel_OutputDB::WriteCarried(
    const std::filesystem::path& folder, const std::string& stamp, int& number, std::string& FileName_No,
    const std::string& date_text, platform::SpreadsheetApplication* objExcel, const FileOutput& env,
    int64_t& frames_written, std::string& first_name) {
    std::optional<WriteResult> failure;
    std::unique_ptr<platform::SpreadsheetApplication> own_app;
    while (!carried_.empty()) {
        const LogFile& f = carried_.front();
        platform::SpreadsheetApplication* app = objExcel;
        if (f.workbook && app == nullptr) {
            // A workbook carried from an earlier connection into one that logs csv.
            if (!own_app) {
                own_app = platform::CreateSpreadsheet("Excel.Application");
            }
            app = own_app.get();
        }
        WriteResult r = WriteFile(f, f.rows, folder, stamp, number, FileName_No, date_text, app, env);
        if (!r.ok) {
            failure = std::move(r);
            break;
        }
        frames_written += f.frames;
        if (first_name.empty()) {
            first_name = r.name;
        }
        carried_.pop_front();
    }
    if (own_app) {
        own_app->Quit();
    }
    return failure;
}

Excel_OutputDB::Rescue Excel_OutputDB::SaveCarriedFrames(const std::filesystem::path& folder,
                                                         const LogEnvironment& env) {
    WriterWait wait(env, writer_);
    writer_.WaitIdle(wait.Step());
    Rescue rescue;
    if (carried_.empty()) {
        return rescue;
    }
    const SystemClock system_clock;
    const LocalTime now = ClockOf(env, system_clock).Now();
    const FileOutput output{env.write_all, env.file_hook, &writer_};
    writer_.Hand([&] {
        std::string number_text;
        int number = 1;
        std::string first;
        if (const auto failure = WriteCarried(folder, HourStamp(now), number, number_text, DateTimeText(now),
                                              nullptr, output, rescue.saved, first)) {
            rescue.reason = failure->reason;
        }
        rescue.left = CarriedFrames();
    });
    writer_.WaitIdle(wait.Step());
    return rescue;
}

bool Excel_OutputDB::Excel_DataOutput(int32_t Output_ch, settings::ELM327_Info& device,
                                      platform::SpreadsheetApplication* objExcel, std::string& FileName_Date,
                                      std::string& FileName_No, std::string FolderName,
                                      const LogEnvironment& env) {
    const int b = Output_ch == 1 ? 0 : 1;
    bool waited = false;
    try {
        HandedBuffer handed;
        // One instant for the hour stamp and the date texts: the moment of the hand-over.
        const SystemClock system_clock;
        const LocalTime now = ClockOf(env, system_clock).Now();
        handed.stamp = HourStamp(now);
        handed.date_text = DateTimeText(now);

        // The folder is chosen here, where the settings belong.
        handed.folder = LogBaseFolder(device, env);
        if (device.t_LogSave_subFolder == 1 && IsSingleFolderName(FolderName) &&
            platform::FolderExists(handed.folder / FolderName)) {
            handed.folder /= FolderName;
        }

        handed.file = DescribeOutput(b, device);
        const bool workbook = handed.file.workbook;
        const std::span<const Row> rows = BufferRows(b, workbook);
        handed.file.rows.assign(rows.begin(), rows.end());
        handed.no_spreadsheet = workbook && device.ExcelInstallCheck < 1;
        handed.objExcel = objExcel;
        handed.FileName_Date = &FileName_Date;
        handed.FileName_No = &FileName_No;
        handed.output = FileOutput{env.write_all, env.file_hook, &writer_};
        WriterWait wait(env, writer_);
        waited =
            writer_.Hand([this, handed = std::move(handed)]() mutable { WriteOutput(handed); }, wait.Step());

        // The buffer is empty for its next turn: its frames are the writer thread's now.
        if (workbook) {
            Arayy_ALL_Clear_zero_string(kRows - 1, kColumns - 1, Rows(b));
        } else {
            csv_DB_Initialize(b + 1, device);
        }
    } catch (const std::exception& e) {
        // Nothing was handed over: the frames are still in their buffer.
        Report(env, NoticeKind::FileFailed, OutputFailure(e));
    }
    ReportNotices(env);
    return waited;
}

void Excel_OutputDB::WaitWritten(const LogEnvironment& env) {
    {
        WriterWait wait(env, writer_);
        writer_.WaitIdle(wait.Step());
    }
    ReportNotices(env);
}

void Excel_OutputDB::ReportNotices(const LogEnvironment& env) {
    for (const Notice& notice : writer_.TakeNotices()) {
        Report(env, notice.kind, notice.text);
    }
}

void Excel_OutputDB::WriteOutput(HandedBuffer& handed) {
    const std::string& stamp = handed.stamp;
    const std::string& date_text = handed.date_text;
    const std::filesystem::path& folder = handed.folder;
    std::string& FileName_Date = *handed.FileName_Date;
    std::string& FileName_No = *handed.FileName_No;
    platform::SpreadsheetApplication* const objExcel = handed.objExcel;
    const FileOutput& env = handed.output;
    LogFile& current = handed.file;
    try {
        // Within the hour the search goes on from the last number used.
        int number = 1;
        if (FileName_Date == stamp) {
            number = FileNumberFrom(FileName_No);
        } else {
            FileName_Date = stamp;
        }

        // Files carried from failed outputs go first, oldest first, so the files keep the order
        // of the frames. The first failure stops the output.
        int64_t carried_written = 0;
        std::string first_carried;
        std::optional<WriteResult> failure = WriteCarried(folder, stamp, number, FileName_No, date_text,
                                                          objExcel, env, carried_written, first_carried);

        if (!failure) {
            // Without a spreadsheet program the name is still chosen, but nothing is saved.
            WriteResult r = WriteFile(current, current.rows, folder, stamp, number, FileName_No, date_text,
                                      handed.no_spreadsheet ? nullptr : objExcel, env);
            if (!r.ok) {
                failure = std::move(r);
            }
        }

        // The frames of a file that failed go to the next output, as long as there is room.
        if (failure && current.frames > 0) {
            if (carried_.size() < kMaxCarriedFiles) {
                carried_.push_back(std::move(current));
                current.frames = 0;  // they are the carried file's now
            } else {
                Dropped(current.frames, env);
            }
        }

        if (failure) {
            std::string text =
                "ログファイル " + failure->name + " を保存できませんでした（" + failure->reason + "）。";
            if (const int64_t waiting = CarriedFrames(); waiting > 0) {
                text += "未保存のデータ " + std::to_string(waiting) + " 件は次のログファイルに保存します。";
            }
            Report(env, NoticeKind::FileFailed, text);
        } else if (carried_written > 0) {
            Report(env, NoticeKind::CarriedSaved,
                   "保存できなかったデータ " + std::to_string(carried_written) + " 件を " + first_carried +
                       " から保存しました。");
        }
    } catch (const std::exception& e) {
        // A failure outside the file's own steps (memory): its frames go with it, and it is said.
        Dropped(current.frames, env);
        Report(env, NoticeKind::FileFailed, OutputFailure(e));
    }
}

void Excel_OutputDB::Dropped(int64_t frames, const FileOutput& env) {
    if (frames <= 0) {
        return;
    }
    dropped_ += frames;
    const int64_t in_connection = dropped_in_connection_ += frames;
    Report(env, NoticeKind::Dropped,
           "保存待ちのデータが多すぎるため、受信データ " + std::to_string(in_connection) +
               " 件を破棄しました。");
}

// ---- Comment sub-folder ----

void Excel_OutputDB::Get_SubFolder_Name(settings::ELM327_Info& device, std::string& FolderName,
                                        const LogEnvironment& env) {
    const std::filesystem::path base = LogBaseFolder(device, env);
    const std::optional<std::string> name = SubFolderNameFor(device.t_LogComment);
    if (!name) {
        Report(env, NoticeKind::SubFolder,
               "コメント「" + device.t_LogComment + "」はフォルダ名にできません。ログは " + base.string() +
                   " に保存します。");
        return;
    }
    if (!platform::FolderExists(base)) {
        return;
    }
    // The plain name, then "-002" to "-1000"; the last one is used even when it exists.
    for (int n = 1; n <= kLastFileNumber; ++n) {
        std::string candidate = *name;
        if (n > 1) {
            const std::string suffix = "-" + FileNumberText(n);
            candidate = std::string(CutUtf8(*name, kMaxNameBytes - suffix.size())) + suffix;
        }
        const std::filesystem::path folder = base / candidate;
        if (platform::FolderExists(folder)) {
            if (n == kLastFileNumber) {
                FolderName = candidate;
                return;
            }
            continue;
        }
        if (::mkdir(folder.c_str(), 0755) == 0) {
            FolderName = candidate;
            return;
        }
        const int err = errno;
        if (err == EEXIST && n < kLastFileNumber) {
            continue;  // a file of that name, or a folder made just now
        }
        Report(env, NoticeKind::SubFolder,
               "サブフォルダ " + folder.string() + " を作成できませんでした（" + FailureReason(err, base) +
                   "）。ログは " + base.string() + " に保存します。");
        return;
    }
}

}  // namespace logging
