// The record at its edges, in the whole program: only data frames reach the logs, with times that
// only rise while the adapters' counters go round; frames the adapters lose are said; notices stay
// in the status box after the connection; an adapter that refuses its setup is refused.
#include "e2e_fixture.h"

using namespace e2e;

namespace {

// Changes the stored settings of a program folder.
void ChangeSettings(const fs::path& folder, const std::function<void(settings::ELM327_Info&)>& change) {
    // The assertions return from this helper alone, not from the calling test: after a failed load
    // nothing is changed or saved, the failure is recorded and the test runs on with the old
    // settings. Call it after Folder has made the folder and before the window is made on it.
    settings::ELM327_Info d;
    ScriptedBoxes none;
    ASSERT_EQ(settings::Setting_Load(d, none, folder), settings::kLoadTakenOver);
    change(d);
    ASSERT_TRUE(settings::Setting_Save(d, folder));
}

// For a remote frame only the size of `data` counts: WriteLog writes it as the requested length
// and ignores the bytes.
struct BusFrame {
    uint32_t id;
    bool ext, remote;
    std::vector<uint8_t> data;
};

// Standard, extended and remote frames and identifier 0, one a millisecond.
std::vector<BusFrame> MixedTraffic(int count) {
    std::vector<BusFrame> frames;
    for (int i = 0; i < count; ++i) {
        const auto b = static_cast<uint8_t>(i);
        // The four sorts take turns, so 2000 frames hold 500 of each. The data byte `b` is the low
        // byte of i and starts again at 0 after 255. Case 0 sees multiples of 4 only, so its
        // identifiers are the even ones from 0x100 to 0x130.
        switch (i % 4) {
            case 0:
                frames.push_back({0x100u + static_cast<uint32_t>(i % 50), false, false, {b, 0x55}});
                break;
            case 1:
                frames.push_back({0x18DA0000u + static_cast<uint32_t>(i % 20), true, false, {1, 2, 3, b}});
                break;
            case 2:
                frames.push_back({0x127, false, true, {0, 0, 0}});  // "127#R3"
                break;
            default:
                frames.push_back({0x000, false, false, {0x01, 0x02}});
                break;
        }
    }
    return frames;
}

void WriteLog(const fs::path& file, const std::vector<BusFrame>& frames, int us_apart) {
    std::ofstream out(file);
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frame 1500 at 1000 us apart gives us = 1500000, written as (1700000001.500000). The
        // fraction keeps its leading zeros, or 5 ms would read as half a second.
        const long us = static_cast<long>(i) * us_apart;
        char line[96];
        // The number of identifier digits carries the format in a candump log: three for a
        // standard frame, eight for an extended one. `n` is where the rest of the line goes on;
        // the longest line, with eight data bytes, takes 50 characters of the 96.
        int n = std::snprintf(line, sizeof line, "(%ld.%06ld) can0 %0*X#", 1700000000 + us / 1000000,
                              us % 1000000, frames[i].ext ? 8 : 3, frames[i].id);
        if (frames[i].remote) {
            std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "R%zu", frames[i].data.size());
        } else {
            for (uint8_t byte : frames[i].data) {
                n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X", byte);
            }
        }
        out << line << "\n";
    }
}

// The csv row of a frame without its time, as the standard or the extended table logs it.
std::string Row(const BusFrame& f, bool extended_table) {
    char row[96];
    // A standard frame 0x100 with the bytes 00 55 gives " 100 , 2 ,  00,55". In the extended table
    // the same frame has a blank where an extended one has "*", and its identifier is padded to
    // 00000100. The row begins with the space that follows the comma after the time.
    int n = extended_table
                ? std::snprintf(row, sizeof row, " %s , %08X , %zu", f.ext ? "*" : " ", f.id, f.data.size())
                : std::snprintf(row, sizeof row, " %03X , %zu", f.id, f.data.size());
    for (size_t k = 0; k < f.data.size(); ++k) {
        // The first byte is set off by a wider separator than the others; a frame without data
        // ends after its length.
        n += std::snprintf(row + n, sizeof row - static_cast<size_t>(n), "%s%02X", k == 0 ? " ,  " : ",",
                           f.data[k]);
    }
    return row;
}

// The adapters of the record tests: each kind's counter starts just before it goes round, the
// Kvaser one also 1648 ms before 2^31, where a signed reading turns negative.
std::string RecordBench(const std::string& traffic, const std::string& extra = "") {
    // `traffic` is joined straight to the bus line, so it must begin with a space, to add an
    // option there, or with a line break. `extra` goes on all three adapter lines and needs its
    // leading space. The 2000 frames of the first test span 1999 ms, longer than the 1648 ms that
    // the Kvaser counter has left before 2^31.
    return "bus b rate=1000" + traffic + "\ncanusb serial=E2E00001 version=\"E2E CANUSB\" bus=b stamp=59000" +
           extra + "\nifcan port=1 bus=b stamp=429490000" + extra +
           "\nkvaser name=\"E2E Kvaser\" serial=1 bus=b stamp=2147482000" + extra + "\n";
}

}  // namespace

TEST(EndToEndRecord, OnlyDataFramesOfTheChosenFormatsAreLoggedWithTimesThatOnlyRise) {
    const std::vector<BusFrame> frames = MixedTraffic(2000);
    struct Case {
        int32_t id_type, fmt;  // the table and "29ビットＣＡＮのみ"
    };
    // Four settings times three adapters make twelve runs; the folder name holds all three
    // numbers, so no run reads the csv files of another.
    for (const Case c : {Case{0, 0}, Case{0, 1}, Case{128, 0}, Case{128, 1}}) {
        for (int kind = 1; kind <= 3; ++kind) {
            SCOPED_TRACE("kind " + std::to_string(kind) + " table " + std::to_string(c.id_type) + " fmt " +
                         std::to_string(c.fmt));
            const fs::path folder = Folder("e2e-record-" + std::to_string(kind) + "-" +
                                               std::to_string(c.id_type) + "-" + std::to_string(c.fmt),
                                           RecordBench(" pace=fast\nlog b traffic.log"), 2);
            ChangeSettings(folder, [&](settings::ELM327_Info& d) {
                d.t_msgID_type = c.id_type;
                d.t_MsgFmtTyp = c.fmt;
            });
            WriteLog(folder / "drivers/traffic.log", frames, 1000);
            // The wait counts all 2000 bus frames, also those that must not be logged; ending at
            // the last expected row could miss a wrong one after it.
            const RunResult r = RunProgram(folder, kind - 1, kind, [&](FolderBench& b) {
                return b.State(kind).delivered >= frames.size();
            });

            std::vector<std::string> expected;
            std::vector<double> expected_times;
            for (size_t i = 0; i < frames.size(); ++i) {
                const BusFrame& f = frames[i];
                // The standard table takes standard data frames whatever `fmt` says: 1000 of the
                // 2000. The extended table takes all 1500 data frames with fmt 0 and the 500
                // extended ones with fmt 1.
                const bool kept = !f.remote && (c.id_type == 128 ? (c.fmt == 0 || f.ext) : !f.ext);
                if (kept) {
                    expected.push_back(Row(f, c.id_type == 128));
                    expected_times.push_back(static_cast<double>(i));
                }
            }
            size_t files = 0;
            std::vector<std::string> rows;
            std::vector<double> times;
            for (const std::string& line : CsvLines(folder, &files)) {
                // The first comma ends the time; the rest, with its leading space, is compared
                // with Row.
                times.push_back(std::stod(line.substr(0, line.find(','))));
                rows.push_back(line.substr(line.find(',') + 1));
            }
            EXPECT_EQ(rows, expected);
            // The first kept frame is time 0; frames are 1 ms apart on the bus.
            ASSERT_FALSE(expected_times.empty());
            // With the extended frames alone the first one kept is i = 1, so 1, 5, 9 become 0, 4,
            // 8. Whole milliseconds are exact in a double, so the times can be compared for
            // equality.
            const double first = expected_times.front();
            for (double& t : expected_times) {
                t -= first;
            }
            EXPECT_EQ(times, expected_times);
            if (c.id_type == 0) {
                // The line break in the searched text ties 000 to the start of a line, so the end
                // of a longer number cannot match.
                EXPECT_NE(r.view_after.find("\n000  2   01 02"), std::string::npos)
                    << "identifier 0 is listed";
            }
        }
    }
}

TEST(EndToEndRecord, FramesTheAdapterLostAreSaidAndEveryDeliveredFrameIsLogged) {
    // Five bursts of 300 frames into queues of 100, 200 ms apart.
    std::vector<BusFrame> frames;
    // Each burst runs through the identifiers 0x100 to 0x22B, and its data byte is the number of
    // the burst.
    for (int burst = 0; burst < 5; ++burst) {
        for (int i = 0; i < 300; ++i) {
            frames.push_back(
                {0x100u + static_cast<uint32_t>(i), false, false, {static_cast<uint8_t>(burst)}});
        }
    }
    for (int kind = 1; kind <= 3; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        const fs::path folder =
            Folder("e2e-lost-" + std::to_string(kind), RecordBench("\nlog b bursts.log", " queue=100"), 2);
        {
            std::ofstream out(folder / "drivers/bursts.log");
            for (size_t i = 0; i < frames.size(); ++i) {
                char line[64];
                // The integer division comes first: frames 0 to 299 get .000, frame 300 gets .200
                // and the last burst .800. WriteLog cannot write this, as it spaces frames evenly.
                std::snprintf(line, sizeof line, "(1700000000.%03zu000) can0 %03X#%02X\n", i / 300 * 200,
                              frames[i].id, frames[i].data[0]);
                out << line;
            }
        }
        bool said_while_connected = false;
        const RunResult r = RunProgram(
            folder, kind - 1, kind,
            [&](FolderBench& b) { return b.State(kind).delivered + b.State(kind).overruns >= frames.size(); },
            false,
            [&](app::Form1& w) {
                const QString status = w.TB_Status->text();
                // The status is looked at many times, and one look that finds the loss and the
                // running connection together is enough; a later look does not clear it.
                said_while_connected |= status.contains(QStringLiteral("フレームが失われました")) &&
                                        status.contains(QStringLiteral("通信中"));
            });
        // A burst of 300 fills the queue of 100 and loses 200, so five bursts lose 1000 and
        // deliver 500. This needs the queue to be emptied in the 200 ms between bursts.
        EXPECT_EQ(r.overruns, 1000u);
        size_t files = 0;
        EXPECT_EQ(CsvRows(folder, &files).size(), r.delivered);
        EXPECT_EQ(r.delivered, 500u);
        EXPECT_TRUE(said_while_connected);
        EXPECT_NE(r.status_after.find("受信バッファのあふれでフレームが失われました"), std::string::npos)
            << r.status_after;
    }
}

TEST(EndToEndRecord, NoticesOfTheLogOutputStayAfterTheConnection) {
    const TemporaryDesktop desktop("e2e-notices-home");
    const std::vector<BusFrame> frames = MixedTraffic(400);
    struct Case {
        const char* name;
        std::function<void(settings::ELM327_Info&)> change;
        const char* notice;
        bool while_connected;  // the log folder is first needed when the connection ends
    };
    const Case cases[] = {
        {"missing-folder",
         [](settings::ELM327_Info& d) {
             d.t_LogSaveFilePath_mode = 2;
             d.t_LogSaveFilePath = "/nonexistent/tesmaro-logs";
         },
         "ログの保存先 /nonexistent/tesmaro-logs がないため、", false},
        {"comment",
         [](settings::ELM327_Info& d) {
             d.t_LogSave_subFolder = 1;
             // As a folder name ".." would mean the folder above, so the comment cannot name the
             // subfolder.
             d.t_LogComment = "..";
         },
         "はフォルダ名にできません。", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder =
            Folder(std::string("e2e-notice-") + c.name, RecordBench(" pace=fast\nlog b traffic.log"), 2);
        ChangeSettings(folder, c.change);
        WriteLog(folder / "drivers/traffic.log", frames, 1000);
        bool said_while_connected = false;
        const RunResult r = RunProgram(
            folder, 0, 1, [&](FolderBench& b) { return b.State(1).delivered >= frames.size(); }, false,
            [&](app::Form1& w) {
                const std::string status = w.TB_Status->text().toStdString();
                said_while_connected |=
                    status.find(c.notice) != std::string::npos && status.find("通信中") != std::string::npos;
            });
        // This holds in both directions: the notice of the missing folder must not appear while
        // the connection still runs.
        EXPECT_EQ(said_while_connected, c.while_connected);
        EXPECT_NE(r.status_after.find(c.notice), std::string::npos) << r.status_after;
    }
}

TEST(EndToEndRecord, EveryKindOfLogNoticeKeepsItsPartAndClosingSaysWhyFramesWereLeft) {
    // Declared before the window, so it is removed after it: the closing below still tries to
    // store frames there.
    const TemporaryDesktop desktop("e2e-failing-logs-home");
    const std::vector<BusFrame> frames = MixedTraffic(400);
    const fs::path folder = Folder("e2e-failing-logs", RecordBench(" pace=fast\nlog b traffic.log"), 2);
    // This setting brings the first notice and the file hook below the second, so one connection
    // has both to show.
    ChangeSettings(folder, [](settings::ELM327_Info& d) {
        d.t_LogSave_subFolder = 1;
        d.t_LogComment = "..";
    });
    WriteLog(folder / "drivers/traffic.log", frames, 1000);
    FolderBench bench(folder);
    app::Form1 w(folder);
    ScriptedBoxes boxes;
    ASSERT_TRUE(Start(w, boxes));
    w.Cmb_Serect_Device->setCurrentIndex(0);
    // Every log file, the desktop's too, loses its name before it is whole.
    w.log_environment().file_hook = [](const std::string& path) { fs::remove(path); };
    ConnectPolling(w, 50, [&] {
        // The button is enabled only at times, so the poll clicks only when a click can take
        // effect.
        if (bench.State(1).delivered >= frames.size() && w.Bt_Disconnect->isEnabled()) {
            QTest::mouseClick(w.Bt_Disconnect, Qt::LeftButton);
        }
    });
    // Both texts must be in the same status: a later notice may not replace an earlier one of
    // another kind.
    const std::string status = w.TB_Status->text().toStdString();
    EXPECT_NE(status.find("はフォルダ名にできません。"), std::string::npos) << status;
    EXPECT_NE(status.find("を保存できませんでした（このフォルダには作成できません）。"), std::string::npos)
        << status;

    EXPECT_TRUE(w.close());
    // A count of one also shows that the failed saves opened no box during the connection; the one
    // box comes from closing and tells how many frames could not be stored on the desktop.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(" 件を " + desktop.Path().string() +
                                       " に保存できませんでした（このフォルダには作成できません）。"),
              std::string::npos)
        << boxes.shown[0].text;
}

TEST(EndToEndRecord, AnAdapterThatRefusesItsSetupIsRefused) {
    struct Case {
        int kind;
        const char* fault;
        const char* status;
    };
    // The fault is put on all three adapter lines, but only the adapter of the chosen kind is
    // connected.
    const Case cases[] = {{2, "setup", "USB communicate failed."},
                          {3, "buson", "接続できませんでした（canBusOn -15）"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // The generator keeps the bus busy, so the zero reads checked below mean that no read was
        // tried, not that there was nothing to receive.
        const fs::path folder =
            Folder(std::string("e2e-refused-") + c.fault,
                   RecordBench("\ngen b id=100 period=1", std::string(" fault=") + c.fault), 2);
        FolderBench bench(folder);
        app::Form1 w(folder);
        ScriptedBoxes boxes;
        ASSERT_TRUE(Start(w, boxes));
        w.Cmb_Serect_Device->setCurrentIndex(c.kind - 1);
        QTest::mouseClick(w.Bt_Connect, Qt::LeftButton);  // returns at once
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "機器が正常に動作していません。\r\n接続を終了します。");
        EXPECT_EQ(w.TB_Status->text().toStdString(), c.status);
        EXPECT_EQ(w.RxFlag, 0);
        EXPECT_TRUE(w.Bt_Connect->isEnabled());
        // A refused setup must still give back what was opened before it, the port or the channel.
        EXPECT_EQ(bench.State(c.kind).open, 0);
        EXPECT_EQ(bench.State(c.kind).reads, 0u);
        EXPECT_TRUE(w.close());
        size_t files = 0;
        EXPECT_TRUE(CsvRows(folder, &files).empty());
        // Not even an empty csv file may be left, neither by the refused connection nor by closing
        // the window.
        EXPECT_EQ(files, 0u);
    }
}
