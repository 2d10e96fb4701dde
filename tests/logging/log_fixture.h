// A connection's worth of logging through the writer's own interface: the connection routine's
// steps (reset, headers, a frame at a time with the buffer switch, the last output and the wait for
// the writer thread) over the clock, status box and pump of tests/support/log_environment.h; with
// the frame times of a csv file, a write that finds the disk full, a gate that holds threads up and
// python's reading of the files.
#pragma once

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "logging/excel_output_db.h"
#include "platform/file_io.h"
#include "tests/support/files.h"
#include "tests/support/log_environment.h"
#include "tests/support/scoped_env.h"

namespace logtest {

namespace fs = std::filesystem;
using testing_support::CommandOutput;
using testing_support::CountingPump;
using testing_support::FileNames;
using testing_support::FixedClock;
using testing_support::FreshFolder;
using testing_support::ReadAll;
using testing_support::RecordingBox;
using testing_support::ScopedEnv;

// The frame times of a csv log (the tests log frame n at n ms).
inline std::vector<int64_t> CsvFrameTimes(const fs::path& file) {
    const std::string text = ReadAll(file);
    std::vector<int64_t> times;
    size_t at = text.find("D8\r\n");
    if (at == std::string::npos) {
        return {-1};
    }
    for (at += 4; at < text.size();) {
        const size_t end = text.find("\r\n", at);
        size_t p = text.find_first_not_of(' ', at);
        int64_t t = -1;
        std::from_chars(text.data() + p, text.data() + end, t);
        times.push_back(t);
        at = end + 2;
    }
    return times;
}

inline std::vector<int64_t> Range(int64_t first, int64_t last) {
    std::vector<int64_t> v;
    for (int64_t n = first; n <= last; ++n) {
        v.push_back(n);
    }
    return v;
}

// A write_all whose n-th write finds the disk full (a csv file is written in four parts: three
// header parts, then the frames). The copies that the writer thread is handed share the count.
inline logging::WriteAllFunction DiskFullAtWrite(int n) {
    return [writes = std::make_shared<int>(0), n](int fd, std::string_view bytes) {
        if (++*writes == n) {
            errno = ENOSPC;
            return false;
        }
        return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    };
}

// Holds up the threads that pass it while it is shut.
class Gate {
  public:
    void Open() { Set(true); }
    void Shut() { Set(false); }
    void Pass() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }

  private:
    void Set(bool open) {
        {
            std::lock_guard lock(mutex_);
            open_ = open;
        }
        changed_.notify_all();
    }
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// Runs a python script of the system's python (its readers are the system's modules) with the
// arguments and gives what it printed.
inline std::string RunPython(const std::string& script, const std::vector<std::string>& args) {
    const fs::path file = fs::temp_directory_path() / ("tesmaro-log-" + std::to_string(getpid()) + ".py");
    { std::ofstream(file) << script; }
    std::string cmd = std::string(SYSTEM_PYTHON3) + " " + file.string();
    for (const std::string& a : args) {
        cmd += " '" + a + "'";
    }
    return CommandOutput(cmd + " 2>&1");
}

// The data bytes of the n-th frame of a test: n in the first four (low byte first), then 4 to 7.
inline std::array<uint8_t, 8> FrameBytes(int64_t n) {
    std::array<uint8_t, 8> d{};
    for (int k = 0; k < 8; ++k) {
        d[static_cast<size_t>(k)] = static_cast<uint8_t>(k < 4 ? (n >> (8 * k)) & 0xFF : k);
    }
    return d;
}

// One window's writer driven as its connection routine drives it.
struct Connection {
    settings::ELM327_Info device;
    logging::Excel_OutputDB db;
    FixedClock clock;
    RecordingBox status;
    CountingPump pump;
    std::unique_ptr<platform::SpreadsheetApplication> objExcel;
    logging::LogEnvironment env;
    std::string FileName_Date, FileName_No, FolderName;
    bool extended = false;
    uint64_t waits = 0;

    // Logs into `folder` (folder mode 2) as csv.
    explicit Connection(const fs::path& folder) {
        device.Application_title = "TITLE";
        device.Copy_light = "MAKER";
        device.Homepage_URL = "PAGE";
        device.t_LogComment = "COMMENT";
        device.t_LogSaveFormat = 2;
        device.t_LogSaveFilePath_mode = 2;
        device.t_LogSaveFilePath = folder.string();
        device.ExcelInstallCheck = 1;
        device.ExcelInstallVersion = 16;
        env.pump = &pump;
        env.status = &status;
        env.clock = &clock;
    }

    // Reset, adapter text, bit rate and (csv) headers; the naming memory starts empty.
    void Start() {
        FileName_Date.clear();
        FileName_No.clear();
        db.Param_ALL_Clear();
        db.hardware_information = "ADAPTER";
        db.str_bitrate = "500k bps";
        if (device.t_LogSaveFormat == 1) {
            objExcel = platform::CreateSpreadsheet("Excel.Application");
        } else {
            objExcel.reset();
            db.csv_DB_Initialize(0, device);
        }
    }

    // Hands buffer ch over; its file is written by the writer thread. True when the hand-over had to
    // wait for the writer; Frame counts those in waits.
    bool Output(int32_t ch) {
        return db.Excel_DataOutput(ch, device, objExcel.get(), FileName_Date, FileName_No, FolderName, env);
    }
    // Every buffer handed over is written, and what the writer said is in the status box.
    void Wait() { db.WaitWritten(env); }

    // One logged frame and the routine's buffer switch after it.
    void Frame(double time, int32_t id, int32_t dlc, const std::array<uint8_t, 8>& data, int32_t flag = 0) {
        if (device.t_LogSaveFormat == 1) {
            extended ? db.Excel_DataInput29(time, id, dlc, data, flag)
                     : db.Excel_DataInput(time, id, dlc, data, flag);
        } else {
            extended ? db.csv_DataInput29(time, id, dlc, data, flag) : db.csv_DataInput(time, id, dlc, data);
        }
        if (db.Excel_DB_ArayyCounter > db.Excel_DB_ArayyCounter_MAX) {
            db.Excel_DB_ArayyCounter = 0;
            if (db.Excel_DB_ArayyCh == 1) {
                waits += Output(1);
                db.Excel_DB_ArayyCh = 2;
            } else {
                waits += Output(2);
                db.Excel_DB_ArayyCh = 1;
            }
        }
    }

    // Frames first to first + count - 1: time n ms, identifier n mod 0x800, 8 bytes.
    void Frames(int64_t first, int64_t count) {
        for (int64_t n = first; n < first + count; ++n) {
            Frame(static_cast<double>(n), static_cast<int32_t>(n % 0x800), 8, FrameBytes(n));
        }
    }

    void End() {
        Output(db.Excel_DB_ArayyCh);
        Wait();
    }
};

}  // namespace logtest
