// Excel_OutputDB's buffers: the row buffers of a workbook log and the text buffers of a csv log, the
// csv headers, and what the file of a buffer holds when it is handed over.
#include "logging/excel_output_db.h"

#include <algorithm>
#include <cstring>

namespace logging {
namespace {

constexpr const char* kCsvTitlesStandard = "  時間[ms] , ID  ,DLC,  D1,D2,D3,D4,D5,D6,D7,D8";
constexpr const char* kCsvTitlesExtended = "  時間[ms] , E ,    ID    ,DLC,  D1,D2,D3,D4,D5,D6,D7,D8";
// Compared with t_msgID_type in two places, the csv column titles and the workbook header's
// extended flag, so both formats pick the same table.
constexpr int kExtendedTable = 128;

}  // namespace

// ---- State and row buffers ----

Excel_OutputDB::Excel_OutputDB() {
    // StoreRow writes by index, so these rows must exist from the start. The csv buffers grow by
    // emplace_back, so they get only capacity, which spares the receive loop a reallocation up to
    // kRows lines.
    Excel_DB_Arayy1.rows.resize(kRows);
    Excel_DB_Arayy2.rows.resize(kRows);
    csv_DB_Buffer1.reserve(kRows);
    csv_DB_Buffer2.reserve(kRows);
}

// Run this before str_bitrate is set, since it empties that text. The csv buffers keep their lines
// here; csv_DB_Initialize empties them. Dropping the built flag makes the next csv output rebuild
// its headers if csv_DB_Initialize(0) has not run by then.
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

// A row is emptied by setting its digits to 0; its other fields keep old values, so readers must
// test digits first. Arayy2_MAX is checked for its sign but otherwise has no effect, as a row is
// always emptied whole.
void Excel_OutputDB::Arayy_ALL_Clear_zero_string(int32_t Arayy1_MAX, int32_t Arayy2_MAX, RowBuffer& Arayy) {
    if (Arayy1_MAX < 0 || Arayy2_MAX < 0) {
        return;
    }
    const int32_t last = std::min(Arayy1_MAX, kRows - 1);
    for (int32_t i = 0; i <= last && i < Arayy.used; ++i) {
        Arayy.rows[static_cast<size_t>(i)].digits = 0;
    }
    // The used mark falls to 0 only when the cleared range reaches every used row. With used at 5,
    // a bound of 4 resets it, while a bound of 3 leaves it at 5 because row 4 still holds a frame.
    if (last + 1 >= Arayy.used) {
        Arayy.used = 0;
    }
}

// The span points into the buffer itself, so it must be read before the buffer is cleared or
// appended to. For a workbook it can include emptied rows, those with digits 0.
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
            // Column 4 is data byte 1, at data[0]. With a length of 2, column 5 passes (2 < 2 is
            // false) and shows data[1], while column 6 is empty. A length above 8 is harmless, as
            // the last column, 11, reads data[7].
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
    // Every field is overwritten, because a workbook row is reused and may still hold the values
    // of an earlier frame.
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
    // Unlike the csv path, a full row buffer drops the frame here without advancing the counter.
    if (i < 0 || i >= kRows) {
        return;
    }
    RowBuffer& buf = Rows(b);
    FillRow(buf.rows[static_cast<size_t>(i)], now_time, can_ID, can_DLC, can_DATA, can_Flag, digits);
    // The caller may set the counter back to 0 while later rows still hold frames, so used keeps
    // the highest row reached and does not follow the counter down.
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
    // The line goes at the end of the vector whatever the counter says. The counter only tells the
    // caller when to hand the buffer over; past kRows lines the vector simply grows.
    FillRow(CsvBuffer(b).emplace_back(), now_time, can_ID, can_DLC, can_DATA, can_Flag, digits);
    ++Excel_DB_ArayyCounter;
}

void Excel_OutputDB::csv_DataInput(double now_time, int32_t can_ID, int32_t can_DLC,
                                   std::span<const uint8_t, 8> can_DATA) {
    // Three digits also mean that CsvLine leaves out the mark column, which matches the standard
    // titles.
    AppendCsvLine(Excel_DB_ArayyCh == 1 ? 0 : 1, now_time, can_ID, can_DLC, can_DATA, 0, 3);
}

void Excel_OutputDB::csv_DataInput29(double now_time, int32_t can_ID, int32_t can_DLC,
                                     std::span<const uint8_t, 8> can_DATA, int32_t can_Flag) {
    AppendCsvLine(Excel_DB_ArayyCh == 1 ? 0 : 1, now_time, can_ID, can_DLC, can_DATA, can_Flag, 8);
}

// The headers are a snapshot: str_bitrate and hardware_information must be set before this runs,
// since later changes do not reach the texts until they are built again.
void Excel_OutputDB::BuildCsvHeaders(const settings::ELM327_Info& device) {
    // The commas place the texts in cells: the title in column 1, Copy_light in column 4 and
    // Homepage_URL in column 8, as long as the texts hold no commas themselves.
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
    // Buffer numbers are 1-based for callers and 0-based inside, so cmd_ch 2 empties index 1
    // alone. Clearing keeps the reserved capacity for the next turn.
    for (int b = 0; b < 2; ++b) {
        if (cmd_ch == 0 || cmd_ch == b + 1) {
            CsvBuffer(b).clear();
        }
    }
}

// ---- What the file of a buffer holds ----

Excel_OutputDB::LogFile Excel_OutputDB::DescribeOutput(int b, const settings::ELM327_Info& device) {
    // Describes the file without its frames: rows stays empty here and only their count is set.
    // Texts are copied, so later changes to the settings do not alter this file's headers.
    LogFile file;
    file.workbook = device.t_LogSaveFormat == 1;
    if (file.workbook) {
        // The version is tested before the chosen format, so a version of 11 gives .xls even when
        // t_Excel_Format is 2.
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
        // The values are matched by position, so their order must follow the WorkbookHeader
        // declaration; two swapped texts would still compile.
        file.header = WorkbookHeader{device.Application_title,
                                     device.Homepage_URL,
                                     hardware_information,
                                     device.t_LogComment,
                                     device.Copy_light,
                                     str_bitrate,
                                     device.t_Save_ID_DisableMode == 1,
                                     device.t_msgID_type == kExtendedTable};
        const RowBuffer& buf = Rows(b);
        // Rows below used may have been emptied, so they are counted by digits; csv lines have no
        // such gaps and their number is the vector's size.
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

}  // namespace logging
