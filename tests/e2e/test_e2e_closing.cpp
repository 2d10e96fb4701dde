// What a run leaves at its edges: the logs of a run whose config.dat holds damaged values;
// ending the program from outside, by a signal while a connection logs (in-process) and by each
// signal to the built program itself, started over a program folder of its own, also while a dialog
// shows a window of its own.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <regex>
#include <thread>

#include "e2e_fixture.h"
#include "platform/qt/end_requests.h"

extern char** environ;

using namespace e2e;

namespace {

// Every data row of the run's .xls log files, in name order, as "ID DLC D1 D2 ..." (read by xlrd).
std::vector<std::string> XlsRows(const fs::path& folder) {
    const fs::path py = folder / "rows.py";
    std::ofstream(py) << "import glob,sys,xlrd\n"
                         "for f in sorted(glob.glob(sys.argv[1]+'/QL*.xls')):\n"
                         "  s=xlrd.open_workbook(f).sheet_by_index(0)\n"
                         "  for r in range(6,s.nrows):\n"
                         "    v=s.row_values(r); n=int(v[3])\n"
                         "    print(' '.join([v[2],str(n)]+v[4:4+n]))\n";
    const std::string cmd = "/usr/bin/python3 '" + py.string() + "' '" + folder.string() + "'";
    std::istringstream out(CommandOutput(cmd));
    std::vector<std::string> rows;
    for (std::string line; std::getline(out, line);) {
        rows.push_back(line);
    }
    return rows;
}

std::string XlsRow(const LogFrame& f) {
    char row[64];
    int n = std::snprintf(row, sizeof row, "%03X %d", f.id, f.dlc);
    for (int k = 0; k < f.dlc; ++k) {
        n += std::snprintf(row + n, sizeof row - static_cast<size_t>(n), " %02X", f.data[k]);
    }
    return row;
}

// Whether the process has its own handler for every signal that asks it to end (start-up is over).
bool CatchesEndSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const uint64_t caught = std::stoull(line.substr(7), nullptr, 16);
            return std::all_of(platform::qt::EndRequests::kSignals.begin(),
                               platform::qt::EndRequests::kSignals.end(),
                               [caught](int sig) { return (caught >> (sig - 1) & 1) != 0; });
        }
    }
    return false;
}

// Waits for the process to end (killing it after a minute); its wait status.
int WaitForEnd(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 3000; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the program did not end";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return status;
}

// A program folder with the built program and the terms accepted; its comment has spaces at both
// ends.
fs::path ProgramWithComment(const std::string& name) {
    const fs::path folder = MakeProgramFolder(name, testing_support::kOneOfEach);
    fs::copy_file(fs::path(TESMARO_PROGRAM_DIR) / "tesmaro", folder / "tesmaro");
    settings::ELM327_Info d;
    d.t_TERMS_OF_USE = 1;
    d.t_LogComment = "  シグナル  ";
    EXPECT_TRUE(settings::Setting_Save(d, folder));
    return folder;
}

// The built program in its folder on Qt's offscreen platform, with more environment variables; its
// output goes to a file of the folder.
struct Started {
    explicit Started(const fs::path& folder, std::vector<std::string> env = {})
        : output(folder / "output.txt") {
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::string_view(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) {
                env.emplace_back(*e);
            }
        }
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        const std::string program = (folder / "tesmaro").string();
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Polls `ready` for a minute while the program runs; false when it ended or never got ready.
    bool WaitUntil(const std::function<bool()>& ready) const {
        for (int i = 0; i < 3000; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                return false;
            }
            if (ready()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string Output() const { return testing_support::ReadAll(output); }

    fs::path output;
    pid_t pid = 0;
};

// What the closing of the program in the folder (made by ProgramWithComment) stored.
void ExpectStoredAtClosing(const fs::path& folder) {
    EXPECT_TRUE(fs::exists(folder / "lglist.dat"));
    settings::ELM327_Info stored;
    ScriptedBoxes none;
    ASSERT_EQ(settings::Setting_Load(stored, none, folder), settings::kLoadTakenOver);
    EXPECT_EQ(stored.t_LogComment, "シグナル");  // the comment box's text, trimmed at closing
}

// A program folder that logs the traffic as csv, its config.dat damaged as `damage` says.
fs::path FolderWithDamagedSettings(const std::string& name, const std::vector<LogFrame>& frames,
                                   const std::function<void(settings::ELM327_Info&)>& damage) {
    const fs::path folder = Folder(name, BenchText("log b traffic.log"), 2);
    WriteCandump(folder / "drivers/traffic.log", frames);
    settings::ELM327_Info d;
    ScriptedBoxes none;
    EXPECT_EQ(settings::Setting_Load(d, none, folder), settings::kLoadTakenOver);
    damage(d);
    EXPECT_TRUE(settings::Setting_Save(d, folder));
    return folder;
}

}  // namespace

TEST(EndToEnd, ADamagedDividingRatioInConfigDatSpoilsNoLoggedTime) {
    const std::vector<LogFrame> frames = Traffic(5000);
    const fs::path folder = FolderWithDamagedSettings("e2e-nan-ratio", frames, [](settings::ELM327_Info& d) {
        d.t_dividend_ratio = std::numeric_limits<double>::quiet_NaN();
    });

    RunProgram(folder, 0, 1, [&](FolderBench& b) { return b.State(1).delivered >= frames.size(); });
    size_t files = 0;
    EXPECT_EQ(CsvRows(folder, &files).size(), StandardRows(frames).size());
    // Every time field of every row is a number.
    size_t times = 0;
    std::vector<std::string> spoiled;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".csv") {
            continue;
        }
        std::istringstream in(testing_support::ReadAll(e.path()));
        bool data = false;
        for (std::string line; std::getline(in, line);) {
            if (data) {
                const char* first = line.data() + line.find_first_not_of(' ');
                double ms = 0;
                const auto r = std::from_chars(first, line.data() + line.size(), ms);
                if (r.ec != std::errc() || !std::isfinite(ms)) {
                    spoiled.push_back(line);
                }
                ++times;
            } else {
                data = line.find("D1,D2") != std::string::npos;
            }
        }
    }
    EXPECT_EQ(times, StandardRows(frames).size());
    EXPECT_TRUE(spoiled.empty()) << spoiled.size() << " rows, the first: " << spoiled.front();
    // What closing stored has the default ratio, not the damaged one.
    const std::string record = testing_support::ReadAll(folder / settings::kConfigFileName);
    ASSERT_GE(record.size(), 8u);
    double stored = 0;
    std::memcpy(&stored, record.data() + record.size() - 8, 8);
    EXPECT_EQ(stored, 1.0);
}

TEST(EndToEnd, AnUnknownTimeBaseOrReceiveFilterInConfigDatLosesNoFrameAndNoTime) {
    // Through the filtering window (exclusions apply to the logs, none enabled), on the Interface port.
    const std::vector<LogFrame> frames = Traffic(5000);
    const fs::path folder =
        FolderWithDamagedSettings("e2e-unknown-modes", frames, [](settings::ELM327_Info& d) {
            d.t_Timer_Mode = 2;
            d.t_MsgFmtTyp = 2;
            d.t_Save_ID_DisableMode = 1;
        });

    const RunResult r =
        RunProgram(folder, 1, 2, [&](FolderBench& b) { return b.State(2).delivered >= frames.size(); });
    size_t files = 0;
    EXPECT_EQ(CsvRows(folder, &files), StandardRows(frames));
    // The times rise with the traffic (5000 frames at 21,000 a second) instead of all being 0.
    std::vector<double> times;
    for (const std::string& line : CsvLines(folder, &files)) {
        const char* first = line.data() + line.find_first_not_of(' ');
        double ms = -1;
        std::from_chars(first, line.data() + line.size(), ms);
        times.push_back(ms);
    }
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.front(), 0.0);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_GT(times.back(), 200.0);
    // The table shows periods, not the same 0 (or "----") in every row.
    EXPECT_TRUE(std::regex_search(r.view_after, std::regex("   [1-9][0-9]*ms")))
        << r.view_after.substr(0, 400);
}

TEST(EndToEnd, ASignalWhileLoggingDisconnectsAndClosesAsTheMenuDoes) {
    // A connection logs .xls files; SIGTERM arrives with one file written and the next one half full.
    const std::vector<LogFrame> frames = Traffic(60000);
    const fs::path folder = Folder("e2e-signal-xls", BenchText("log b traffic.log"), 1);
    WriteCandump(folder / "drivers/traffic.log", frames);
    FolderBench bench(folder);
    app::Form1 w(folder);
    ScriptedBoxes boxes;
    w.UseMessageBoxes(boxes);
    ASSERT_TRUE(w.Load());
    const platform::qt::EndRequests ending([&w] { w.RequestEnd(); });  // as the program's main has it
    w.show();
    w.TB_LogComment->setText(QStringLiteral("  シグナル  "));
    w.Cmb_Serect_Device->setCurrentIndex(0);

    bool raised = false;
    ConnectPolling(w, 20, [&] {
        if (!raised && bench.State(1).delivered >= 30000) {
            raised = true;
            ::raise(SIGTERM);
        }
    });
    ASSERT_TRUE(raised);
    EXPECT_FALSE(w.isVisible()) << "closed once the connection had ended";
    EXPECT_TRUE(boxes.shown.empty());

    // Every frame the program read is in the log files, in order: the last file too.
    const bench_adapter_state s = bench.State(1);
    EXPECT_EQ(s.overruns, 0u);
    ASSERT_LT(s.delivered, frames.size());
    std::vector<std::string> expected;
    for (size_t i = 0; i < s.delivered; ++i) {
        if (!frames[i].ext) {
            expected.push_back(XlsRow(frames[i]));
        }
    }
    const std::vector<std::string> rows = XlsRows(folder);
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(rows, expected);

    // Closing stored the table and the settings with the comment.
    platform::RichText table;
    settings::LogList_Load(table, folder);
    EXPECT_EQ(table.Text().rfind(u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n", 0), 0u);
    settings::ELM327_Info stored;
    ScriptedBoxes none;
    ASSERT_EQ(settings::Setting_Load(stored, none, folder), settings::kLoadTakenOver);
    EXPECT_EQ(stored.t_LogComment, "シグナル");
}

TEST(EndToEnd, AnEndRequestBehindASlowLogWriterStoresTheSettingsAndTheTableFirst) {
    // The log folder takes as long as the test wants for each file: the first one is held until
    // the test has seen what the program stored, so SIGTERM finds every log file still to be written.
    const std::vector<LogFrame> frames = Traffic(70000);
    const fs::path folder = Folder("e2e-signal-backlog", BenchText("log b traffic.log"), 2);
    WriteCandump(folder / "drivers/traffic.log", frames);
    FolderBench bench(folder);
    std::atomic<bool> held = true;
    std::atomic<int> files_begun = 0;
    struct Release {
        std::atomic<bool>& held;
        ~Release() { held = false; }  // the writer never outlives the test held
    } release{held};
    app::Form1 w(folder);
    ScriptedBoxes boxes;
    w.UseMessageBoxes(boxes);
    ASSERT_TRUE(w.Load());
    const platform::qt::EndRequests ending([&w] { w.RequestEnd(); });
    w.show();
    w.TB_LogComment->setText(QStringLiteral("  後で  "));
    w.Cmb_Serect_Device->setCurrentIndex(0);
    w.log_environment().file_hook = [&](const std::string&) {
        ++files_begun;
        while (held) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };

    const auto stored_comment = [&] {
        settings::ELM327_Info d;
        ScriptedBoxes none;
        return settings::Setting_Load(d, none, folder) == settings::kLoadTakenOver ? d.t_LogComment : "";
    };
    std::optional<std::chrono::steady_clock::time_point> raised;
    bool stored_first = false;
    platform::RichText table_first;
    ConnectPolling(w, 20, [&] {
        if (!raised && bench.State(1).delivered >= 45000) {
            raised = std::chrono::steady_clock::now();
            ::raise(SIGTERM);
        } else if (raised && held) {
            if (stored_comment() == "後で" && fs::exists(folder / "lglist.dat")) {
                stored_first = true;
                EXPECT_EQ(files_begun, 1);  // the first log file is still being written
                settings::LogList_Load(table_first, folder);
                held = false;
            } else if (std::chrono::steady_clock::now() - *raised > std::chrono::seconds(5)) {
                held = false;  // never stored: the test fails below instead of waiting for ever
            }
        }
    });
    ASSERT_TRUE(raised);
    EXPECT_TRUE(stored_first) << "config.dat and lglist.dat were not stored before the log backlog";
    EXPECT_EQ(table_first.Text().rfind(u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n", 0), 0u);
    EXPECT_FALSE(w.isVisible()) << "closed once the log writer had finished";
    EXPECT_TRUE(boxes.shown.empty());

    // The backlog was still written, every frame the program read, in order.
    const bench_adapter_state s = bench.State(1);
    EXPECT_EQ(s.overruns, 0u);
    ASSERT_LT(s.delivered, frames.size());
    EXPECT_GE(files_begun, 3);
    const std::vector<LogFrame> read(frames.begin(), frames.begin() + static_cast<ptrdiff_t>(s.delivered));
    size_t files = 0;
    EXPECT_EQ(CsvRows(folder, &files), StandardRows(read));
    EXPECT_EQ(stored_comment(), "後で");
}

TEST(EndToEnd, TheProgramEndedByEachSignalStoresWhatItsMenuStores) {
    for (const int sig : platform::qt::EndRequests::kSignals) {
        SCOPED_TRACE(strsignal(sig));
        const TemporaryDesktop desktop("e2e-signal-home-" + std::to_string(sig));
        const fs::path folder = ProgramWithComment("e2e-signal-" + std::to_string(sig));
        std::ofstream(folder / ".config.dat.tesmaro-save-k3J9qZ") << "a save that was killed";
        std::ofstream(folder / "config.dat.backup") << "the user's copy";

        const Started program(folder);
        ASSERT_TRUE(program.WaitUntil([&] { return CatchesEndSignals(program.pid); })) << program.Output();
        kill(program.pid, sig);
        const int status = WaitForEnd(program.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n"
                                                                   << program.Output();
        ExpectStoredAtClosing(folder);
        EXPECT_FALSE(fs::exists(folder / ".config.dat.tesmaro-save-k3J9qZ"));
        EXPECT_TRUE(fs::exists(folder / "config.dat.backup"));
    }
}

TEST(EndToEnd, AnEndRequestWhileADialogShowsAWindowOfItsOwnClosesThatWindowFirst) {
    // A user at the window opens it; the end may not wait for a click, nor pull the dialog from
    // under it.
    const std::pair<const char*, int> windows[] = {
        {"colour", SIGTERM}, {"refusal", SIGINT}, {"saved", SIGHUP}};
    for (const auto& [window, sig] : windows) {
        SCOPED_TRACE(window);
        const TemporaryDesktop desktop(std::string("e2e-nested-home-") + window);
        const fs::path folder = ProgramWithComment(std::string("e2e-nested-") + window);
        const fs::path refused = folder / "Données été";
        fs::create_directories(refused);
        const fs::path ready = folder / "window-open";

        const Started program(
            folder, {"LD_PRELOAD=" E2E_WINDOW_USER, std::string("TESMARO_E2E_WINDOW=") + window,
                     "TESMARO_E2E_FOLDER=" + refused.string(), "TESMARO_E2E_READY=" + ready.string()});
        ASSERT_TRUE(program.WaitUntil([&] { return CatchesEndSignals(program.pid) && fs::exists(ready); }))
            << program.Output();
        kill(program.pid, sig);
        const int status = WaitForEnd(program.pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status << "\n"
                                                                   << program.Output();
        ExpectStoredAtClosing(folder);
    }
}
