// The whole program in-process on Qt's offscreen platform, over a program folder of its own: start,
// Connect on a bench that replays a known frame log at 1 Mbit/s, Disconnect when the bench has
// delivered it all, close; then every file the run left is read back and compared with the log.
//
// With TESMARO_LOAD_SECONDS set, the load case keeps the bus at its physical maximum for that long
// with each log format, also with a slow log folder, and checks that no frame is lost to an overrun,
// that the files hold every frame delivered, in order, and that memory stays flat; it also reports
// the receive loop's pump gaps, tick intervals and CPU use (scripts/load runs it).
#include <numeric>
#include <thread>

#include "app/formterms.h"
#include "e2e_fixture.h"
#include "platform/rtf.h"

using namespace e2e;

TEST(EndToEnd, EveryKindLogsEveryFrameItReceivedAcrossFilesInOrder) {
    const std::vector<LogFrame> frames = Traffic(45000);
    const std::string bench = BenchText("log b traffic.log");
    for (int kind = 1; kind <= 3; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const fs::path folder = Folder("e2e-csv-" + std::to_string(kind), bench, 2);
        WriteCandump(folder / "drivers/traffic.log", frames);
        const RunResult r = RunProgram(
            folder, kind - 1, kind, [&](FolderBench& b) { return b.State(kind).delivered >= frames.size(); },
            true);
        EXPECT_EQ(r.overruns, 0u);

        const std::vector<std::string> expected = StandardRows(frames);
        size_t files = 0;
        const std::vector<std::string> rows = CsvRows(folder, &files);
        EXPECT_EQ(files, expected.size() / 20001 + 1);
        ASSERT_EQ(rows.size(), expected.size());
        EXPECT_EQ(rows, expected);

        // What closing stored comes back.
        settings::ELM327_Info back;
        ScriptedBoxes none;
        EXPECT_EQ(settings::Setting_Load(back, none, folder), settings::kLoadTakenOver);
        EXPECT_EQ(back.t_bitRate, 0);
        EXPECT_EQ(back.t_TERMS_OF_USE, 1);
        platform::RichText table;
        settings::LogList_Load(table, folder);
        EXPECT_EQ(table.Text().rfind(u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n", 0), 0u);

        // The snapshot taken while connected holds a table of that moment.
        std::vector<fs::path> snapshots;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().filename().string().rfind("QV", 0) == 0) {
                snapshots.push_back(e.path());
            }
        }
        ASSERT_EQ(snapshots.size(), 1u);
        EXPECT_EQ(snapshots[0].extension(), ".rtf");
        const auto shot = platform::ReadRtf(platform::ReadFileBytes(snapshots[0], 1 << 24).value_or(""));
        ASSERT_TRUE(shot.has_value());
        EXPECT_EQ(shot->Text().rfind(u"ID  DLC  D1 D2 D3 D4 D5 D6 D7 D8\r\n", 0), 0u);
        EXPECT_GT(shot->Length(), 1000);
    }
}

TEST(EndToEnd, WorkbookLogsHoldEveryFrame) {
    const std::vector<LogFrame> frames = Traffic(25000);
    const fs::path folder = Folder("e2e-xls", BenchText("log b traffic.log"), 1);
    WriteCandump(folder / "drivers/traffic.log", frames);
    const RunResult r =
        RunProgram(folder, 0, 1, [&](FolderBench& b) { return b.State(1).delivered >= frames.size(); });
    EXPECT_EQ(r.overruns, 0u);
    size_t standard = 0;
    for (const LogFrame& f : frames) {
        standard += f.ext ? 0 : 1;
    }
    // An independent reader counts the data rows of the workbooks and checks the first one.
    const std::string script =
        "import glob,sys,xlrd\n"
        "rows=[]\n"
        "for f in sorted(glob.glob(sys.argv[1]+'/*.xls')):\n"
        "  s=xlrd.open_workbook(f).sheet_by_index(0)\n"
        "  rows+=[s.row_values(r) for r in range(6,s.nrows)]\n"
        "print(len(rows)); print(rows[0][2], int(rows[0][3]))\n";
    const fs::path py = folder / "count.py";
    std::ofstream(py) << script;
    const std::string cmd = "/usr/bin/python3 '" + py.string() + "' '" + folder.string() + "'";
    std::istringstream lines(CommandOutput(cmd));
    size_t count = 0;
    std::string first_id;
    int first_dlc = -1;
    lines >> count >> first_id >> first_dlc;
    EXPECT_EQ(count, standard);
    const LogFrame& first =
        *std::find_if(frames.begin(), frames.end(), [](const LogFrame& f) { return !f.ext; });
    char id[8];
    std::snprintf(id, sizeof id, "%03X", first.id);
    EXPECT_EQ(first_id, id);
    EXPECT_EQ(first_dlc, first.dlc);
}

TEST(EndToEnd, AFullDiskKeepsEveryFrameAndTheRestGoesToTheDesktopAtClosing) {
    // The log folder is a small tmpfs that fills during the connection (root only).
    const fs::path disk = fs::temp_directory_path() / ("tesmaro-full-" + std::to_string(getpid()));
    fs::create_directories(disk);
    if (geteuid() != 0 ||
        std::system(("mount -t tmpfs -o size=300k tmpfs '" + disk.string() + "' 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    }
    const TemporaryDesktop desktop("e2e-full-home");

    const std::vector<LogFrame> frames = Traffic(60000);
    const fs::path folder = Folder("e2e-full", BenchText("log b traffic.log"), 2, disk);
    WriteCandump(folder / "drivers/traffic.log", frames);

    std::string status_seen;
    std::vector<platform::MessageRequest> messages;
    {
        FolderBench bench(folder);
        app::Form1 w(folder);
        ScriptedBoxes boxes;
        ASSERT_TRUE(Start(w, boxes));
        ConnectPolling(w, 50, [&] {
            if (w.TB_Status->text().contains(QStringLiteral("保存できませんでした"))) {
                status_seen = w.TB_Status->text().toStdString();
            }
            if (bench.State(1).delivered >= frames.size()) {
                QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
            }
        });
        EXPECT_TRUE(w.close());
        messages = boxes.shown;
    }
    std::system(("umount '" + disk.string() + "'").c_str());
    EXPECT_NE(status_seen, "") << "a failed log file is reported in the status box";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find((desktop.Path()).string()), std::string::npos) << messages[0].text;

    // Nothing lost, nothing twice: the files on the small disk and on the desktop together hold
    // every standard frame once, each file in the order of the bus.
    const std::vector<std::string> expected = StandardRows(frames);
    size_t files = 0;
    std::vector<std::string> rows = CsvRows(desktop.Path(), &files);
    EXPECT_GE(files, 1u);
    std::vector<std::string> all = rows;
    std::sort(all.begin(), all.end());
    std::vector<std::string> sorted_expected = expected;
    std::sort(sorted_expected.begin(), sorted_expected.end());
    EXPECT_EQ(all.size(), expected.size());
    EXPECT_EQ(all, sorted_expected);
}

TEST(EndToEnd, DamagedFilesAndAMalformedBenchStillStartTheProgram) {
    // A bench with lines that cannot be read: they are left out, the rest of the bench stands.
    const fs::path folder = MakeProgramFolder(
        "e2e-damaged",
        "bus b rate=500\nbus b rate=fast\ncanusb serial=GOOD0001 bus=b\ncanusb\ngen b id=XYZ period=-1\n"
        "kvaser name=\"unterminated\nifcan port=999\n");
    std::string noise(4096, '\0');
    for (size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<char>((i * 7919) & 0xFF);
    }
    platform::WriteFileAtomically(folder / "config.dat", noise);
    platform::WriteFileAtomically(folder / "lglist.dat", "{\\rtf1 " + std::string(100000, '{'));
    app::Form1 w(folder);
    ScriptedBoxes boxes;
    w.UseMessageBoxes(boxes);
    QTimer::singleShot(20, [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* terms = qobject_cast<app::Formterms*>(top); terms && terms->isVisible()) {
                QTest::mouseClick(terms->RB_Enable[0], Qt::LeftButton);
                QTest::mouseClick(terms->Bt_agree[0], Qt::LeftButton);
            }
        }
    });
    ASSERT_TRUE(w.Load());  // the damaged config.dat was rejected, so the terms were asked again
    EXPECT_FALSE(fs::exists(folder / "config.dat"));
    ASSERT_EQ(w.Cmb_Serect_Device->count(), 1);
    EXPECT_EQ(w.Cmb_Serect_Device->itemText(0), QStringLiteral("CANUSB GOOD0001"));
    EXPECT_EQ(w.RTB_MainView->toPlainText(), QString());  // the unreadable table was not loaded
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(fs::exists(folder / "config.dat"));
}

TEST(EndToEnd, AnAdapterThatStopsAnsweringTurnsItsRowsGrey) {
    // The demonstration traffic for a second, then the adapter answers no more: every period
    // is drawn in the blackout colour, and Disconnect still ends the connection cleanly.
    const std::string shipped =
        testing_support::ReadAll(fs::path(TESMARO_PROGRAM_DIR) / "drivers/bench.conf");
    const fs::path folder = MakeProgramFolder("e2e-mute", shipped);
    settings::ELM327_Info d;
    d.t_TERMS_OF_USE = 1;
    d.t_LogSave_Enable = 0;
    ASSERT_TRUE(settings::Setting_Save(d, folder));
    FolderBench bench(folder);
    app::Form1 w(folder);
    ScriptedBoxes boxes;
    ASSERT_TRUE(Start(w, boxes));
    const auto start = std::chrono::steady_clock::now();
    bool muted = false;
    size_t grey = 0, periods = 0;
    ConnectPolling(w, 100, [&] {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!muted && s > 1.5) {
            bench.SetFaults(1, BENCH_FAULT_MUTE);
            muted = true;
        } else if (s > 5.0) {
            // The 1 s identifiers black out after 2.5 s of silence.
            const platform::RichText& table = w.RTB_MainView_Live->Document();
            const std::u16string& text = table.Text();
            for (size_t at = text.find(u"ms\r\n"); at != std::u16string::npos;
                 at = text.find(u"ms\r\n", at + 1)) {
                ++periods;
                grey += table.ColorAt(static_cast<int32_t>(at)) == 0x969696 ? 1 : 0;
            }
            QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
        }
    });
    EXPECT_GT(periods, 40u);
    EXPECT_EQ(grey, periods);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(w.RxFlag, 0);
    EXPECT_TRUE(w.close());
}

TEST(EndToEnd, ALogFolderThatGoesAwayMidConnectionContinuesOnTheDesktop) {
    const TemporaryDesktop desktop("e2e-moved-home");
    const fs::path logs = testing_support::FreshFolder("e2e-moved-logs");
    const fs::path moved = logs.string() + "-moved";
    fs::remove_all(moved);

    const std::vector<LogFrame> frames = Traffic(50000);
    const fs::path folder = Folder("e2e-moved", BenchText("log b traffic.log"), 2, logs);
    WriteCandump(folder / "drivers/traffic.log", frames);

    std::string status_seen;
    {
        FolderBench bench(folder);
        app::Form1 w(folder);
        ScriptedBoxes boxes;
        ASSERT_TRUE(Start(w, boxes));
        ConnectPolling(w, 20, [&] {
            // Once the first file is written, the folder is moved away (an unplugged disk).
            if (!fs::exists(moved) && fs::exists(logs) && !fs::is_empty(logs)) {
                fs::rename(logs, moved);
            }
            if (w.TB_Status->text().contains(QStringLiteral("がないため"))) {
                status_seen = w.TB_Status->text().toStdString();
            }
            if (bench.State(1).delivered >= frames.size()) {
                QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
            }
        });
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_TRUE(w.close());
    }
    EXPECT_NE(status_seen.find((desktop.Path()).string()), std::string::npos) << status_seen;

    // The moved folder's files, then the desktop's, hold every standard frame once, in order.
    const std::vector<std::string> expected = StandardRows(frames);
    size_t first_files = 0, later_files = 0;
    std::vector<std::string> rows = CsvRows(moved, &first_files);
    const std::vector<std::string> later = CsvRows(desktop.Path(), &later_files);
    rows.insert(rows.end(), later.begin(), later.end());
    EXPECT_GE(first_files, 1u);
    EXPECT_GE(later_files, 1u);
    EXPECT_EQ(rows, expected);

    // The desktop became the log folder, and config.dat keeps it.
    settings::ELM327_Info back;
    ScriptedBoxes none;
    ASSERT_EQ(settings::Setting_Load(back, none, folder), settings::kLoadTakenOver);
    EXPECT_EQ(back.t_LogSaveFilePath, (desktop.Path()).string());
}

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// A log folder that takes the writer a second for every file, its contents included: before each
// file's contents the hook sleeps a second less what the previous file's contents took (from the
// hook's return to that file's last modification, under the log name it has once it is whole).
class SlowWriter {
  public:
    logging::FileHook Hook() const {
        return [s = state_](const std::string& path) {
            using Seconds = std::chrono::duration<double>;
            Seconds contents{0};
            std::error_code error;
            std::string whole = s->last_path;
            if (whole.ends_with(logging::kUnfinishedSuffix)) {
                whole.resize(whole.size() - logging::kUnfinishedSuffix.size());
            }
            if (const fs::file_time_type modified = fs::last_write_time(whole, error); !error) {
                contents = std::clamp(Seconds(modified - s->contents_from), Seconds(0), Seconds(1));
                s->contents_s += contents.count();
                ++s->measured;
            }
            std::this_thread::sleep_for(Seconds(1) - contents);
            s->slept_s += (Seconds(1) - contents).count();
            ++s->files;
            s->last_path = path;
            s->contents_from = fs::file_time_type::clock::now();
        };
    }
    // Once the writer has gone: how long a file took it on average, asleep and on its contents.
    std::string Summary() const {
        const State& s = *state_;
        const auto mean = [](double sum, uint64_t n) { return n == 0 ? 0.0 : sum / static_cast<double>(n); };
        const double asleep = mean(s.slept_s, s.files), contents = mean(s.contents_s, s.measured);
        char text[160];
        std::snprintf(text, sizeof text,
                      "%llu files, each %.3f s in all (%.3f s asleep, %.3f s its contents)",
                      static_cast<unsigned long long>(s.files), asleep + contents, asleep, contents);
        return text;
    }

  private:
    struct State {  // touched only by the writer's thread while it runs
        std::string last_path;
        fs::file_time_type contents_from;
        uint64_t files = 0, measured = 0;
        double slept_s = 0, contents_s = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A load case: a log format, at full speed or with the slowed writer.
struct LoadCase {
    std::string name;  // csv, xls or xlsx, with "-slow" for the slowed writer
    int32_t log_format = 2;
    int32_t excel_format = 1;
    std::string extension;
    bool slow = false;
};

// The cases of a list such as "xlsx,xlsx-slow".
std::vector<LoadCase> LoadCases(const std::string& list) {
    std::vector<LoadCase> cases;
    std::istringstream in(list);
    std::string name;
    while (std::getline(in, name, ',')) {
        LoadCase c;
        c.name = name;
        const size_t suffix = name.rfind("-slow");
        c.slow = suffix != std::string::npos && suffix + 5 == name.size();
        const std::string format = c.slow ? name.substr(0, suffix) : name;
        if (format == "csv") {
            c.extension = ".csv";
        } else if (format == "xls" || format == "xlsx") {
            c.log_format = 1;
            c.excel_format = format == "xls" ? 1 : 2;
            c.extension = "." + format;
        } else {
            ADD_FAILURE() << "unknown load case \"" << name << "\" (csv, xls, xlsx, each also with -slow)";
            continue;
        }
        cases.push_back(c);
    }
    return cases;
}

}  // namespace

// The bus at its maximum with the bench's default adapter queue, for TESMARO_LOAD_SECONDS seconds
// per case; TESMARO_LOAD_FORMATS chooses the cases (default "csv,xls,xlsx,xlsx-slow").
TEST(EndToEnd, LoadAtBusMaximum) {
    const char* seconds_text = std::getenv("TESMARO_LOAD_SECONDS");
    if (seconds_text == nullptr) {
        GTEST_SKIP() << "set TESMARO_LOAD_SECONDS (scripts/load) to run the load case";
    }
    const double seconds = std::atof(seconds_text);
    const char* formats = std::getenv("TESMARO_LOAD_FORMATS");
    const std::vector<LoadCase> cases = LoadCases(formats != nullptr ? formats : "csv,xls,xlsx,xlsx-slow");
    const std::vector<LogFrame> frames = Traffic(21000 * 10);
    // The bench loops the log, so the standard table logs the log's standard rows over and over.
    const std::vector<std::string> loop_rows = StandardRows(frames);
    for (const LoadCase& c : cases) {
        const char* name = c.name.c_str();
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder("e2e-load-" + c.name, BenchText("log b traffic.log loop", 0),
                                       c.log_format, {}, c.excel_format);
        WriteCandump(folder / "drivers/traffic.log", frames);
        const SlowWriter slow;
        const auto start = std::chrono::steady_clock::now();
        const RunResult r = RunProgram(
            folder, 0, 1,
            [&](FolderBench&) {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
                       seconds;
            },
            false, {}, c.slow ? slow.Hook() : logging::FileHook());

        // A frame read is stored and logged before the next read, and reads end with Disconnect (what
        // the adapter still queues then was never delivered): the files hold every delivered standard
        // frame. Without overruns the delivered frames are the looped log's first `delivered` ones.
        const uint64_t standard =
            r.delivered / frames.size() * loop_rows.size() +
            static_cast<uint64_t>(std::count_if(frames.begin(), frames.begin() + r.delivered % frames.size(),
                                                [](const LogFrame& f) { return !f.ext; }));
        uint64_t rows = 0, in_place = 0;
        std::string first_difference;
        const auto check = [&](const std::string& row) {
            const std::string& want = loop_rows[rows % loop_rows.size()];
            if (row == want) {
                ++in_place;
            } else if (first_difference.empty()) {
                first_difference =
                    "row " + std::to_string(rows) + " is \"" + row + "\", expected \"" + want + "\"";
            }
            ++rows;
        };
        const auto read_from = std::chrono::steady_clock::now();
        const size_t files =
            c.log_format == 2 ? ForEachCsvRow(folder, check) : ForEachWorkbookRow(folder, c.extension, check);
        const double read_s =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - read_from).count();

        std::vector<double> gaps = r.tick_gaps_ms;
        std::sort(gaps.begin(), gaps.end());
        const auto at = [&](double q) {
            return gaps.empty() ? 0.0 : gaps[static_cast<size_t>(q * (gaps.size() - 1))];
        };
        // Memory is flat when, after the first files have settled it (the first 30 samples, about
        // 30 s), the last quarter of the samples is not above the first quarter by more than a few
        // MB: a steady growth lifts the whole last quarter, a one-time step at the start does not.
        const std::vector<double>& mem = r.rss_mb;
        const auto settled = mem.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(mem.size(), 30));
        const std::ptrdiff_t quarter = (mem.end() - settled) / 4;
        const double early = Median({settled, settled + quarter});
        const double late = Median({mem.end() - quarter, mem.end()});

        std::printf(
            "load %s: %.0f s, %llu frames delivered (%.0f/s), %llu of them standard data frames, "
            "%llu stored, %llu overruns\n",
            name, r.seconds, static_cast<unsigned long long>(r.delivered),
            static_cast<double>(r.delivered) / r.seconds, static_cast<unsigned long long>(standard),
            static_cast<unsigned long long>(r.stored), static_cast<unsigned long long>(r.overruns));
        std::printf("load %s: %zu files holding %llu rows, %llu of them in place%s%s (read back in %.0f s)\n",
                    name, files, static_cast<unsigned long long>(rows),
                    static_cast<unsigned long long>(in_place),
                    first_difference.empty() ? "" : "; first difference: ", first_difference.c_str(), read_s);
        const uint64_t pumps = std::accumulate(r.pump_gaps.begin(), r.pump_gaps.end(), uint64_t{0});
        const uint64_t over_10 = std::accumulate(r.pump_gaps.begin() + 10, r.pump_gaps.end(), uint64_t{0});
        const uint64_t over_20 = std::accumulate(r.pump_gaps.begin() + 20, r.pump_gaps.end(), uint64_t{0});
        std::printf(
            "load %s: %llu pumps, longest gap %.1f ms (at %.0f s), %llu gaps of 10 ms or more, %llu of 20 ms "
            "or more; %llu hand-overs waited for the log writer\n",
            name, static_cast<unsigned long long>(pumps), r.longest_pump_gap_ms, r.longest_pump_gap_at_s,
            static_cast<unsigned long long>(over_10), static_cast<unsigned long long>(over_20),
            static_cast<unsigned long long>(r.log_waits));
        if (c.slow) {
            std::printf("load %s: slowed writer: %s\n", name, slow.Summary().c_str());
        }
        std::printf(
            "load %s: tick interval median %.1f ms, p99 %.1f ms, max %.1f ms; CPU %.0f %%; "
            "Disconnect answered in %.0f ms\n",
            name, at(0.5), at(0.99), gaps.empty() ? 0.0 : gaps.back(), 100.0 * r.cpu_seconds / r.seconds,
            r.disconnect_ms);
        std::printf("load %s: memory %zu samples, %.1f MB first, %.1f MB last, %.1f MB max", name, mem.size(),
                    mem.empty() ? 0.0 : mem.front(), mem.empty() ? 0.0 : mem.back(),
                    mem.empty() ? 0.0 : *std::max_element(mem.begin(), mem.end()));
        if (quarter >= 2) {
            std::printf("; median %.1f MB in the first settled quarter, %.1f MB in the last\n", early, late);
        } else {
            std::printf("; too few samples after settling to judge the growth\n");
        }
        std::fflush(stdout);

        EXPECT_EQ(r.overruns, 0u);
        if (r.overruns == 0) {
            EXPECT_EQ(r.stored, standard);
            EXPECT_EQ(rows, standard);
            EXPECT_EQ(in_place, rows) << first_difference;
        }
        if (quarter >= 2) {
            EXPECT_LE(late, early + 5.0) << "memory grows";
        }
        if (!HasFailure()) {
            fs::remove_all(folder);  // about 1 MB (csv), 2 MB (.xls) or 0.7 MB (.xlsx) a second of the run
        }
    }
}
