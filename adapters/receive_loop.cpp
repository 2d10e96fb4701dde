#include "adapters/receive_loop.h"

#include <chrono>
#include <optional>

#include "adapters/connection.h"
#include "adapters/receive_state.h"
#include "logging/excel_output_db.h"
#include "platform/timer_resolution.h"
#include "settings/opt_function1.h"

namespace adapters {
namespace {

// Pumps at least this often while frames keep coming, so that Disconnect and the view stay alive.
constexpr auto kFloodPumpInterval = std::chrono::milliseconds(10);
// Asks the adapter at most this often, at a pump, whether it lost frames.
constexpr auto kLossPollInterval = std::chrono::milliseconds(50);

void StoreRecord(ReceiveRecord& r, bool seen, const Frame& f, TimeBase& time_base, double wrap,
                 const settings::ELM327_Info& device, platform::ZentrikApi& zentrik) {
    r.Received = 2;
    r.DLC = static_cast<uint8_t>(f.dlc);
    Time_Accumulate(device.t_Timer_Mode, time_base, f.stamp, wrap, device.t_dividend_ratio, zentrik);
    r.ReadTime_old = zentrik.zk_timeGetTime();
    r.ReceivedTime_writting = 1;
    r.ReceivedTime_old = r.ReceivedTime;
    r.ReceivedTime = time_base.Total_Time;
    r.ReceivedTime_writting = 0;
    r.Data_old = seen ? r.Data : f.data;
    r.Data = f.data;
    r.Received = seen ? 1 : 3;
}

// The frame-format choice of the filtering windows: 1 keeps extended frames only in the extended
// table, while the standard table, which holds standard frames alone, keeps them; a value other
// than 0 and 1 keeps nothing.
bool FormatChosen(const ConnectionWindow& w, const settings::ELM327_Info& device, uint8_t ext) {
    if (!w.Filtering()) {
        return true;
    }
    const int32_t fmt = device.t_MsgFmtTyp;
    return fmt == 0 || (fmt == 1 && (ext == 1 || !w.Extended()));
}

}  // namespace

int32_t ReceiveLoop::Run() {
    const int32_t result = Connection();
    w_.Notice = status_.Notices();
    port_.RxFlag = 0;
    return result;
}

int32_t ReceiveLoop::Connection() {
    settings::ELM327_Info& d = port_.device;
    if (d.t_LogSave_subFolder == 1) {
        w_.Excel_DB.Get_SubFolder_Name(d, folder_name_, env_);
    }
    w_.rx_vender_ = kind_.Vender();
    if (w_.Extended()) {
        w_.extended_->Param_ALL_Clear();
    } else {
        w_.standard_->Param_ALL_Clear();
    }
    if (w_.ResetViewState) {
        w_.ResetViewState(d);
    }
    w_.frames_stored = 0;
    w_.frames_logged = 0;
    w_.log_waits = 0;
    w_.Excel_DB.Param_ALL_Clear();
    w_.Excel_DB.hardware_information = kind_.HardwareText(port_);

    if (!SetUp([&] { return kind_.Open(port_); })) {
        // The kind has refused and said why, unless a driver function was missing.
        return kind_.setup_error.empty() ? kind_.result : RefuseSetup();
    }
    const std::string rate_text = BitRateText(d.t_bitRate);
    port_.TB_Protocol.SetText(rate_text);
    w_.Excel_DB.str_bitrate = rate_text;
    if (d.t_LogSave_Enable == 1 && d.t_LogSaveFormat == 1) {
        status_.SetState("通信中　ログ出力(Excel)");
    } else if (d.t_LogSave_Enable == 1 && d.t_LogSaveFormat == 2) {
        w_.Excel_DB.csv_DB_Initialize(0, d);
        status_.SetState("通信中　ログ出力(csv)");
    } else {
        status_.SetState("通信中");
    }
    if (!SetUp([&] { return kind_.Configure(port_); })) {
        return RefuseSetup();
    }
    w_.TimerBackView.SetEnabled(true);
    if (!SetUp([&] { return kind_.GoOnBus(); })) {
        w_.TimerBackView.SetEnabled(false);
        return RefuseSetup();
    }
    std::optional<platform::TimerResolution> resolution(std::in_place);

    Loop();
    status_.AddLossReports(kind_.TakeLossReports());  // what the adapter said since the last pump

    for (const CloseStep step : kind_.Order()) {
        switch (step) {
            case CloseStep::ReleaseTimerResolution:
                resolution.reset();
                break;
            case CloseStep::ShowClosingStatus:
                status_.SetClosing();
                break;
            case CloseStep::CloseAdapter:
                kind_.CloseAdapter();
                break;
            case CloseStep::WriteFinalLog:
                if (d.t_LogSave_Enable == 1) {
                    Output(w_.Excel_DB.Excel_DB_ArayyCh);
                    // Every file of the connection is on the disk (or said not to be) before
                    // the routine goes on.
                    w_.Excel_DB.WaitWritten(env_);
                }
                break;
            case CloseStep::StopViewTimer:
                if (w_.TimerBackView.Enabled()) {
                    w_.TimerBackView.SetEnabled(false);
                }
                break;
        }
    }
    if (!kind_.missing.empty()) {
        // Said once all is closed and written.
        status_.SetText("接続を終了しました（" + kind_.missing + "）");
        Refuse(port_, kNotWorking);
    }
    return kind_.result;
}

template <typename Step>
bool ReceiveLoop::SetUp(Step step) {
    try {
        return step();
    } catch (const platform::DriverMissing& e) {
        kind_.setup_error = MissingText(e);
        return false;
    }
}

int32_t ReceiveLoop::RefuseSetup() {
    const int32_t failed = kind_.result;
    if (kind_.AdapterOpen()) {
        kind_.CloseAdapter();
    }
    kind_.result = failed;
    status_.SetState({});
    if (!kind_.setup_error.empty()) {
        status_.SetText("接続できませんでした（" + kind_.setup_error + "）");
    }
    Refuse(port_, kNotWorking);
    return kind_.result;
}

void ReceiveLoop::Loop() {
    const settings::ELM327_Info& d = port_.device;
    const double wrap = kind_.WrapValue();
    const bool filtering = w_.Filtering();
    auto last_pump = std::chrono::steady_clock::now();
    auto last_loss_poll = last_pump;
    unsigned since_clock_check = 0;
    // Lets the window run; shows what the log writer said; asks the adapter now and then whether
    // it lost frames.
    const auto pumped = [&](std::chrono::steady_clock::time_point now) {
        last_pump = now;
        w_.Excel_DB.ReportNotices(env_);
        if (now - last_loss_poll >= kLossPollInterval) {
            last_loss_poll = now;
            status_.AddLossReports(kind_.TakeLossReports());
        }
    };
    Frame f;
    while (port_.RxFlag == 1) {
        ReadOutcome outcome = ReadOutcome::kNone;
        try {
            outcome = kind_.Read(f, w_.Extended());
        } catch (const platform::DriverMissing& e) {
            // The connection ends as at Disconnect.
            kind_.missing = MissingText(e);
            port_.RxFlag = 0;
            break;
        }
        if (outcome == ReadOutcome::kAccepted && !FormatChosen(w_, d, f.ext)) {
            outcome = ReadOutcome::kRejected;
        }
        if (outcome == ReadOutcome::kError && !status_.ReadFailing()) {
            // The loop goes on reading, but the user is told; the state comes back with the
            // next frame.
            status_.SetReadError("受信エラー（" + kind_.read_error + "）");
        } else if (outcome == ReadOutcome::kAccepted && status_.ReadFailing()) {
            status_.SetReadError({});
        }
        if (outcome != ReadOutcome::kAccepted) {
            // Nothing stored in this pass: let the window run. Only a read that found nothing
            // (or failed) may wait a moment for the next event.
            if (outcome == ReadOutcome::kRejected) {
                port_.pump.Pump();
            } else {
                port_.pump.PumpIdle(1);
            }
            pumped(std::chrono::steady_clock::now());
            continue;
        }
        if (!(filtering && d.t_Save_ID_DisableMode == 1 && settings::DisableID_Check(f.id, d) != 0)) {
            Store(f, wrap);
            Log(f);
        }
        // A queue that never runs empty must not starve the window: pump now and then anyway.
        if (++since_clock_check >= 256) {
            since_clock_check = 0;
            const auto now = std::chrono::steady_clock::now();
            if (now - last_pump >= kFloodPumpInterval) {
                port_.pump.Pump();
                pumped(now);
            }
        }
    }
}

void ReceiveLoop::Store(const Frame& f, double wrap) {
    const settings::ELM327_Info& d = port_.device;
    if (!w_.Extended()) {
        ReceiveRecord& r = w_.standard_->Record(f.id);
        StoreRecord(r, r.Received != 0, f, time_base_, wrap, d, port_.zentrik);
        ++w_.frames_stored;
        return;
    }
    CAN_ReadDB29& table = *w_.extended_;
    int32_t position = table.FindKey(f.id, f.ext);
    const bool seen = position >= 0;
    if (!seen) {
        position = Insert_CAN29_ID(table, f.id, f.ext);
    }
    if (position < 0) {
        // The key table is full: the frame is not stored, but its log row still gets its own time.
        Time_Accumulate(d.t_Timer_Mode, time_base_, f.stamp, wrap, d.t_dividend_ratio, port_.zentrik);
        if (!key_table_full_) {
            key_table_full_ = true;
            status_.SetKeyTableFull();
        }
        return;
    }
    StoreRecord(table.Record(table.CAN29_ArrayNo(position)), seen, f, time_base_, wrap, d, port_.zentrik);
    ++w_.frames_stored;
}

void ReceiveLoop::Log(const Frame& f) {
    const settings::ELM327_Info& d = port_.device;
    if (d.t_LogSave_Enable != 1) {
        return;
    }
    logging::Excel_OutputDB& db = w_.Excel_DB;
    const double t = time_base_.Total_Time;
    if (d.t_LogSaveFormat == 1) {
        if (w_.Extended()) {
            db.Excel_DataInput29(t, f.id, f.dlc, f.data, f.ext);
        } else {
            db.Excel_DataInput(t, f.id, f.dlc, f.data, 0);
        }
    } else if (w_.Extended()) {
        db.csv_DataInput29(t, f.id, f.dlc, f.data, f.ext);
    } else {
        db.csv_DataInput(t, f.id, f.dlc, f.data);
    }
    ++w_.frames_logged;
    if (db.Excel_DB_ArayyCounter > db.Excel_DB_ArayyCounter_MAX) {
        db.Excel_DB_ArayyCounter = 0;
        if (Output(db.Excel_DB_ArayyCh)) {
            // The log writer was too far behind: the loop read nothing while it waited.
            status_.SetLogWaits(++w_.log_waits);
        }
        db.Excel_DB_ArayyCh = db.Excel_DB_ArayyCh == 1 ? 2 : 1;
    }
}

bool ReceiveLoop::Output(int32_t channel) {
    return w_.Excel_DB.Excel_DataOutput(channel, port_.device, port_.objExcel, file_name_date_, file_name_no_,
                                        folder_name_, env_);
}

}  // namespace adapters
