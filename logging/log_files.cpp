// The file output of Excel_OutputDB: buffers handed over to the writer thread and the waits for
// it, the number of a log file and its unfinished name, and the files carried from failed outputs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <exception>
#include <optional>

#include "logging/csv_lines.h"
#include "logging/excel_output_db.h"
#include "logging/log_folders.h"
#include "logging/log_text.h"
#include "platform/file_io.h"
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

}  // namespace logging
