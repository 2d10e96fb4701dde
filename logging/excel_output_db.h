// The log writer of a connection window: it collects the received frames of one connection in two
// buffers of 20001 frames and has each full buffer, and the last one at the end of the connection,
// written to a new log file: a comma-separated text file (code page 932, CR LF) or a workbook (.xls
// or .xlsx) made through the spreadsheet application object.
//
// The buffers hold the frames as they were received (time, identifier, length, 8 bytes, mark);
// the cells and csv lines are made from them when a file is written. Logging a frame is a store
// into a preallocated buffer.
//
// The connection routine drives it:
//   Param_ALL_Clear(); hardware_information = ...;      at the start, before the adapter opens
//   str_bitrate = ...; csv_DB_Initialize(0, device);     after it opened (the latter for csv logs)
//   Excel_DataInput / csv_DataInput (or the ...29 forms) for every kept frame, then
//   if (Excel_DB_ArayyCounter > Excel_DB_ArayyCounter_MAX) { counter = 0; hand the active buffer
//       over with Excel_DataOutput; make the other buffer active }
//   ReportNotices(env) now and then, where the routine pumps its window messages;
//   Excel_DataOutput(Excel_DB_ArayyCh, ...) once more at the end of the connection, then
//   WaitWritten(env).
//
// Files are written by a thread of the writer's own, one after the other in the order the buffers
// were handed over, so that the receive loop goes on while a file is saved. A hand-over copies the
// buffer's frames to that thread and empties the buffer for its next turn; the log folder is chosen
// at the hand-over, on the thread of the settings. The receive loop waits only when kMaxBehind
// buffers are not written yet.
//
// Files are never overwritten, and a log file has its name only once it is whole: it is written as
// "QL...-001.csv.未完了", created exclusively, and renamed to its log name without replacing
// anything when it is done, so a name that is taken is skipped. What a killed save leaves keeps
// that name; its number counts as taken and nothing removes it. An output that fails (folder gone,
// no permission, disk full, every number of the hour taken) is reported in the status box and
// writes nothing that stays; its frames are carried: they become a file of their own that the next
// output writes first, before its own buffer. Carried frames stay in the writer across
// Param_ALL_Clear, so the next connection of the window writes them when the last output of a
// connection fails. Beyond kMaxCarriedFiles the frames of a failed file are dropped, and the status
// box says how many the connection has dropped in all.
//
// Its parts: the buffers, the csv headers and what a handed-over file holds in excel_output_db.cpp;
// the csv lines in csv_lines.h/.cpp; the layout of a workbook log in log_workbook.cpp; the hand-over,
// the file numbers, the unfinished names and the carried files in log_files.cpp; the comment
// sub-folder in log_folders.h/.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "logging/log_environment.h"
#include "logging/log_folders.h"
#include "logging/log_writer.h"
#include "platform/automation.h"
#include "settings/elm327_info.h"

namespace logging {

// What a log file's name carries until the file is whole (and after a kill that cut its save short).
inline constexpr std::string_view kUnfinishedSuffix = ".未完了";

// One logged frame in a buffer, formatted when its file is written.
struct LoggedFrame {
    double time = 0;
    int32_t id = 0;
    int32_t dlc = 0;  // as received; only the 8 bytes are ever read
    uint8_t data[8] = {};
    uint8_t mark = 0;    // 1: an extended frame of the extended table ("*")
    uint8_t digits = 0;  // identifier digits, 3 or 8; 0: the row holds nothing
};

// What the writer thread uses of the LogEnvironment of a hand-over, and where its notices go.
struct FileOutput {
    WriteAllFunction write_all;
    FileHook file_hook;
    LogWriter* notices = nullptr;
};

class Excel_OutputDB {
  public:
    // A buffer holds rows 0 to 20000.
    static constexpr int32_t kRows = 20001;
    static constexpr int16_t kColumns = 12;
    // How many failed files' worth of frames the writer carries at most (about 1.3 million frames);
    // beyond that the frames of a failed file are dropped, and the status box says how many.
    static constexpr size_t kMaxCarriedFiles = 64;
    // How many handed-over buffers may wait for the writer thread before a hand-over waits too. A
    // buffer's frames take 20001 x 32 bytes, 0.64 MB, so the writer holds at most 41 MB of them,
    // about a minute of traffic at the bus's maximum: a folder that stalls for that long (a network
    // share, a USB stick) costs no frame, one that stays slower than the bus cannot grow memory.
    static constexpr size_t kMaxBehind = 64;

    Excel_OutputDB();

    // The row in the active buffer at which the next frame lands; also the frames it holds.
    int32_t Excel_DB_ArayyCounter = 0;
    // 20000 after the reset: a buffer is full when the counter is above it.
    int32_t Excel_DB_ArayyCounter_MAX = 0;
    // The active buffer: 1, or 2 for any other value.
    int32_t Excel_DB_ArayyCh = 0;
    double StartTime = 0;
    // The bit-rate text and the adapter description of the log headers.
    std::string str_bitrate;
    std::string hardware_information;

    // Counter 0, maximum 20000, buffer 1 active, StartTime 0, str_bitrate empty, both row buffers
    // empty, no frame dropped in the connection. hardware_information, the csv headers and text
    // buffers, frames carried from a failed output and DroppedFrameCount stay.
    void Param_ALL_Clear();

    // Cell (row i, column j) of row buffer 1 or 2 as the workbook shows it: time, "*", identifier,
    // data length, data bytes 1 to 8. The empty text for an empty cell or an index outside the buffer.
    std::string Time_ID_DLC_Data1(int16_t i, int16_t j) const;
    std::string Time_ID_DLC_Data2(int16_t i, int16_t j) const;

    // One frame as a workbook row at row Excel_DB_ArayyCounter of the active row buffer, then the
    // counter goes up by one. Excel_DataInput writes the identifier with 3 digits, Excel_DataInput29
    // with 8; can_Flag 1 marks an extended frame. A data length above 8 is kept as it is, with the 8
    // bytes. A counter outside 0 to 20000 stores nothing and stays.
    void Excel_DataInput(double now_time, int32_t can_ID, int32_t can_DLC,
                         std::span<const uint8_t, 8> can_DATA, int32_t can_Flag);
    void Excel_DataInput29(double now_time, int32_t can_ID, int32_t can_DLC,
                           std::span<const uint8_t, 8> can_DATA, int32_t can_Flag);

    // One frame as a csv line appended to the active text buffer, then the counter goes up by one.
    // csv_DataInput29 writes the extended mark ("*" for can_Flag 1) and an 8-digit identifier.
    void csv_DataInput(double now_time, int32_t can_ID, int32_t can_DLC,
                       std::span<const uint8_t, 8> can_DATA);
    void csv_DataInput29(double now_time, int32_t can_ID, int32_t can_DLC,
                         std::span<const uint8_t, 8> can_DATA, int32_t can_Flag);

    // Hands buffer Output_ch (1, or 2 for any other value) over to be written to the next free log
    // file of the hour, after the files of frames carried from failed outputs, and empties it. The
    // clock, the log folder (which may change t_LogSaveFilePath, see LogBaseFolder) and the file's
    // headers are taken now; the file is written by the writer thread. Returns at once, unless
    // kMaxBehind buffers are not written yet: then it first waits, pumping env.pump and saying the
    // wait to env.status, until the oldest is, and gives true. FileName_Date and FileName_No are the
    // connection's naming memory (empty at its start); FolderName is the comment sub-folder of
    // Get_SubFolder_Name. objExcel is the spreadsheet application of a workbook log; it may be null
    // for csv logs. The writer thread uses the naming memory and objExcel until WaitWritten returns:
    // the caller leaves them alone until then. Never throws; failures go to env.status (those of the
    // writer thread through ReportNotices and WaitWritten).
    bool Excel_DataOutput(int32_t Output_ch, settings::ELM327_Info& device,
                          platform::SpreadsheetApplication* objExcel, std::string& FileName_Date,
                          std::string& FileName_No, std::string FolderName, const LogEnvironment& env);
    // Waits until every buffer handed over is written (or carried), pumping env.pump and saying the
    // wait, then reports.
    void WaitWritten(const LogEnvironment& env);
    // Passes what the writer thread has said since the last call (failed files, carried frames
    // written, frames dropped) to env.status.
    void ReportNotices(const LogEnvironment& env);

    // 0: builds both csv header parts from the settings and the writer's texts, then empties both
    // text buffers; 1 or 2: empties that text buffer; any other value: nothing.
    void csv_DB_Initialize(int32_t cmd_ch, const settings::ELM327_Info& device);

    // The comment sub-folder of a connection, made in the log base folder (see log_folders.h).
    void Get_SubFolder_Name(settings::ELM327_Info& device, std::string& FolderName,
                            const LogEnvironment& env) {
        logging::Get_SubFolder_Name(device, FolderName, env);
    }

    // Frames of failed outputs that wait for the next output, and the files they will make, once
    // every buffer handed over is written.
    int64_t CarriedFrameCount();
    size_t CarriedFileCount();
    // Frames dropped since the window was made, because too many failed files' frames waited.
    int64_t DroppedFrameCount() const { return dropped_; }

    // What became of the carried frames at the last resort.
    struct Rescue {
        int64_t saved = 0;   // frames written
        int64_t left = 0;    // frames that could not be written
        std::string reason;  // why not, when left > 0
    };
    // The last resort for frames that no log output could write (at shut-down): once every buffer
    // handed over is written, writes them into the folder, oldest first, under new names, until
    // one fails.
    Rescue SaveCarriedFrames(const std::filesystem::path& folder, const LogEnvironment& env);

    // Cannot be copied: the buffers are large and belong to one window.
    Excel_OutputDB(const Excel_OutputDB&) = delete;
    Excel_OutputDB& operator=(const Excel_OutputDB&) = delete;

  private:
    using Row = LoggedFrame;
    struct RowBuffer {
        std::vector<Row> rows;  // kRows, never resized
        int32_t used = 0;       // rows below this may hold frames
    };

    // The header texts of a workbook, as they were when its frames were logged.
    struct WorkbookHeader {
        std::string title, homepage, hardware, comment, copyright, bitrate;
        bool exclusion = false;
        bool extended = false;
    };

    // A file that an output has to write: what it holds and how it is saved.
    struct LogFile {
        bool workbook = false;
        std::string extension;  // ".csv", ".xls", ".xlsx"
        int file_format = 0;    // SaveAs FileFormat; 0: SaveAs with the name alone
        std::string csv_header1, csv_header2;
        WorkbookHeader header;
        std::vector<Row> rows;  // its frames, once handed over
        int64_t frames = 0;
    };

    // A buffer handed over, with all its file needs: the writer thread's from then on.
    struct HandedBuffer {
        LogFile file;
        std::filesystem::path folder;
        std::string stamp, date_text;
        platform::SpreadsheetApplication* objExcel = nullptr;
        bool no_spreadsheet = false;
        std::string* FileName_Date = nullptr;
        std::string* FileName_No = nullptr;
        FileOutput output;
    };

    struct WriteResult {
        bool ok = false;
        std::string name;    // the file name, without its folder
        std::string reason;  // why it failed
    };

    void StoreRow(int b, double now_time, int32_t can_ID, int32_t can_DLC,
                  std::span<const uint8_t, 8> can_DATA, int32_t can_Flag, uint8_t digits);
    void AppendCsvLine(int b, double now_time, int32_t can_ID, int32_t can_DLC,
                       std::span<const uint8_t, 8> can_DATA, int32_t can_Flag, uint8_t digits);
    // Empties rows 0 to Arayy1_MAX of a row buffer; nothing when either bound is negative.
    static void Arayy_ALL_Clear_zero_string(int32_t Arayy1_MAX, int32_t Arayy2_MAX, RowBuffer& Arayy);
    RowBuffer& Rows(int b) { return b == 0 ? Excel_DB_Arayy1 : Excel_DB_Arayy2; }
    const RowBuffer& Rows(int b) const { return b == 0 ? Excel_DB_Arayy1 : Excel_DB_Arayy2; }
    std::vector<Row>& CsvBuffer(int b) { return b == 0 ? csv_DB_Buffer1 : csv_DB_Buffer2; }
    std::string Cell(int b, int16_t i, int16_t j) const;
    // The frames of buffer b: the row buffer of a workbook log, else the text buffer.
    std::span<const Row> BufferRows(int b, bool workbook) const;

    void BuildCsvHeaders(const settings::ELM327_Info& device);
    LogFile DescribeOutput(int b, const settings::ELM327_Info& device);
    // On the writer thread: the file of a buffer handed over, after the carried files.
    void WriteOutput(HandedBuffer& handed);
    int64_t CarriedFrames() const;
    // On the writer thread: frames that no file will hold, counted and said.
    void Dropped(int64_t frames, const FileOutput& env);
    // Writes the carried files into the folder, oldest first, until one fails; gives that failure.
    std::optional<WriteResult> WriteCarried(const std::filesystem::path& folder, const std::string& stamp,
                                            int& number, std::string& FileName_No,
                                            const std::string& date_text,
                                            platform::SpreadsheetApplication* objExcel, const FileOutput& env,
                                            int64_t& frames_written, std::string& first_name);
    WriteResult WriteFile(const LogFile& file, std::span<const Row> rows, const std::filesystem::path& folder,
                          const std::string& stamp, int& number, std::string& FileName_No,
                          const std::string& date_text, platform::SpreadsheetApplication* objExcel,
                          const FileOutput& env);
    WriteResult WriteWorkbook(const LogFile& file, std::span<const Row> rows, const std::string& path,
                              const std::string& date_text, platform::SpreadsheetApplication& app);

    RowBuffer Excel_DB_Arayy1;
    RowBuffer Excel_DB_Arayy2;
    std::string csv_DB_Header1;
    std::string csv_DB_Header2;
    // The lines of the text buffers, in the order of logging; room for a full buffer is kept.
    std::vector<Row> csv_DB_Buffer1;
    std::vector<Row> csv_DB_Buffer2;
    bool csv_headers_built_ = false;  // by csv_DB_Initialize(0) since the last reset
    // The writer thread's: touched by the user-interface thread only while the writer is idle.
    std::deque<LogFile> carried_;
    // Frames dropped in the connection and since the window was made; the writer thread adds.
    std::atomic<int64_t> dropped_in_connection_ = 0;
    std::atomic<int64_t> dropped_ = 0;
    // Last, so that its thread has finished before the rest goes.
    LogWriter writer_{kMaxBehind};
};

}  // namespace logging
