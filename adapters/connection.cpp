#include "adapters/connection.h"

#include <chrono>
#include <optional>
#include <utility>

#include "drivers/include/can_ids.h"
#include "platform/text_codec.h"
#include "settings/opt_function1.h"

namespace adapters {
namespace {

constexpr const char* kRateTexts[] = {"1M bps",  "800k bps", "500k bps", "250k bps", "100k bps",
                                      "50k bps", "20k bps",  "10k bps",  "125k bps"};

// Pumps at least this often while frames keep coming, so that Disconnect and the view stay alive.
constexpr auto kFloodPumpInterval = std::chrono::milliseconds(10);
// Asks the adapter at most this often, at a pump, whether it lost frames.
constexpr auto kLossPollInterval = std::chrono::milliseconds(50);

// One frame that passed the kind's acceptance test, in the form the store and the log take it.
struct Frame {
    int32_t id = 0;
    uint8_t ext = 0;  // 1 extended, 0 standard
    int32_t dlc = 0;  // as the adapter reported it; the receive state keeps its lowest byte
    std::array<uint8_t, 8> data{};
    double stamp = 0;  // adapter time stamp handed to the time base
};

// What one read gave: no frame, a failure of the driver, a frame the window does not take, or a
// frame it takes.
enum class ReadOutcome { kNone, kError, kRejected, kAccepted };

// The closing steps after the loop; each kind runs them in an order of its own.
enum class CloseStep {
    ReleaseTimerResolution,
    ShowClosingStatus,
    CloseAdapter,
    WriteFinalLog,
    StopViewTimer
};
using CloseOrder = std::array<CloseStep, 5>;

constexpr CloseOrder kCanUsbClose = {CloseStep::ReleaseTimerResolution, CloseStep::ShowClosingStatus,
                                     CloseStep::CloseAdapter, CloseStep::WriteFinalLog,
                                     CloseStep::StopViewTimer};
constexpr CloseOrder kInterfaceClose = {CloseStep::ReleaseTimerResolution, CloseStep::ShowClosingStatus,
                                        CloseStep::WriteFinalLog, CloseStep::StopViewTimer,
                                        CloseStep::CloseAdapter};
constexpr CloseOrder kKvaserClose = {CloseStep::ReleaseTimerResolution, CloseStep::CloseAdapter,
                                     CloseStep::ShowClosingStatus, CloseStep::WriteFinalLog,
                                     CloseStep::StopViewTimer};

void Refuse(MainWindowPort& port, const char* first_line) {
    port.boxes.Show({std::string(first_line) + "\r\n接続を終了します。", port.device.Application_title,
                     platform::MsgButtons::Ok, platform::MsgIcon::Critical, platform::MsgAnswer::Ok});
}

constexpr const char* kNotWorking = "機器が正常に動作していません。";
void RefuseRate(MainWindowPort& port) {
    port.boxes.Show({"非対応の通信速度が選択されています。\r\n接続をを終了します。",
                     port.device.Application_title, platform::MsgButtons::Ok, platform::MsgIcon::Critical,
                     platform::MsgAnswer::Ok});
}

// What the status box says of a driver library or function that is not there.
std::string MissingText(const platform::DriverMissing& e) {
    return e.Function().empty() ? e.Library() + " を読み込めません"
                                : e.Library() + " に " + e.Function() + " がありません";
}

// Makes one driver call; a function the library lacks is passed over, and the first one is kept in
// `missing`.
template <typename Call>
void PassOverMissing(std::string& missing, Call call) {
    try {
        call();
    } catch (const platform::DriverMissing& e) {
        if (missing.empty()) {
            missing = MissingText(e);
        }
    }
}

int32_t HandleFromText(const std::string& text) {
    try {
        return static_cast<int32_t>(std::stol(text));
    } catch (const std::exception&) {
        return -1;
    }
}

// One adapter kind's own steps of a connection. A driver function that is not there raises
// platform::DriverMissing from the steps, except from CloseAdapter, which makes every call it can
// and says in `missing` what it could not.
class KindSteps {
  public:
    virtual ~KindSteps() = default;
    virtual int32_t Vender() const = 0;
    // The adapter description of the log headers.
    virtual std::string HardwareText(MainWindowPort& port) const {
        return port.Cmb_Serect_Device.Text() + " 、" + port.TB_ODB_Hard_Version.Text();
    }
    // Rate check, open and configuration read. False: refused (the message was shown).
    virtual bool Open(MainWindowPort& port) = 0;
    // After the status text, before the view timer: bus parameters. False: the adapter refused
    // them (setup_error says which call and what it answered).
    virtual bool Configure(MainWindowPort&) { return true; }
    // After the view timer is on: the adapter joins the bus. False as for Configure.
    virtual bool GoOnBus() { return true; }
    // One read and the kind's acceptance test: a data frame of the window's formats.
    virtual ReadOutcome Read(Frame& frame, const ConnectionWindow& window) = 0;
    // The times the adapter has said, since the previous call, that frames were lost before they
    // reached the program (its queue ran over).
    virtual uint64_t TakeLossReports() = 0;
    virtual double WrapValue() const = 0;
    // Whether Open got as far as a handle, so that there is something to close.
    virtual bool AdapterOpen() const = 0;
    virtual void CloseAdapter() = 0;
    virtual const CloseOrder& Order() const = 0;
    // The routine's result (the Interface routines return their last close status, or the status
    // of the step that failed).
    int32_t result = 0;
    // What the driver said when a read failed (kError).
    std::string read_error;
    // What the driver said when Configure or GoOnBus failed, or the function a start step lacked.
    std::string setup_error;
    // The first driver function found missing by a read or a closing call; said when the connection
    // was receiving (a refusal says only why it refused).
    std::string missing;
};

class CanUsbSteps : public KindSteps {
  public:
    CanUsbSteps(CANUSB& u, CAN_DB& d, CanUsbApi& driver)
        : u_(u), d_(d), driver_(driver), reports_losses_(driver.HasStatus()) {}
    int32_t Vender() const override { return 1; }
    bool Open(MainWindowPort& port) override {
        const std::string* rates[] = {&u_.CAN_BAUD_1M,   &u_.CAN_BAUD_800K, &u_.CAN_BAUD_500K,
                                      &u_.CAN_BAUD_250K, &u_.CAN_BAUD_100K, &u_.CAN_BAUD_50K,
                                      &u_.CAN_BAUD_20K,  &u_.CAN_BAUD_10K,  &u_.CAN_BAUD_125K};
        const int32_t rate = port.device.t_bitRate;
        if (rate < 0 || rate > 8) {
            RefuseRate(port);
            return false;
        }
        const std::string serial = platform::Utf8ToCp932(d_.CAN_USB_SelectSerial);
        d_.CAN_USB_Handle = driver_.canusb_Open(serial.c_str(), rates[rate]->c_str(),
                                                static_cast<uint32_t>(u_.CANUSB_ACCEPTANCE_CODE_ALL),
                                                static_cast<uint32_t>(u_.CANUSB_ACCEPTANCE_MASK_ALL),
                                                static_cast<uint32_t>(u_.CANUSB_FLAG_TIMESTAMP));
        if (d_.CAN_USB_Handle < 1) {
            Refuse(port, kNotWorking);
            return false;
        }
        opened_ = true;
        return true;
    }
    ReadOutcome Read(Frame& f, const ConnectionWindow& w) override {
        const auto r = static_cast<int16_t>(driver_.canusb_Read(d_.CAN_USB_Handle, &record_));
        if (r <= 0) {
            if (r == 0 || r == u_.ERROR_CANUSB_NO_MESSAGE) {
                return ReadOutcome::kNone;
            }
            read_error = "canusb_Read " + std::to_string(r);
            return ReadOutcome::kError;
        }
        const auto id = static_cast<int32_t>(record_.id);
        if (w.Extended()) {
            if (id < 0 || id > can::kMaxExtendedId ||
                (record_.flags != 0 && record_.flags != u_.CANMSG_EXTENDED)) {
                return ReadOutcome::kRejected;
            }
        } else if (id < 0 || id > can::kMaxStandardId || record_.flags != 0) {
            return ReadOutcome::kRejected;
        }
        f.id = id;
        f.ext = record_.flags == u_.CANMSG_EXTENDED ? 1 : 0;
        f.dlc = record_.len;
        std::copy(std::begin(record_.data), std::end(record_.data), f.data.begin());
        f.stamp = static_cast<double>(static_cast<int32_t>(record_.timestamp));
        return ReadOutcome::kAccepted;
    }
    uint64_t TakeLossReports() override {
        if (!reports_losses_) {
            return 0;
        }
        const int status = driver_.canusb_Status(d_.CAN_USB_Handle);
        return status > 0 && (status & u_.CANSTATUS_DATA_OVERRUN) != 0 ? 1 : 0;
    }
    double WrapValue() const override { return kCanusbStampRange; }
    bool AdapterOpen() const override { return opened_; }
    void CloseAdapter() override {
        PassOverMissing(missing, [&] { driver_.canusb_Close(d_.CAN_USB_Handle); });
    }
    const CloseOrder& Order() const override { return kCanUsbClose; }

  private:
    CANUSB& u_;
    CAN_DB& d_;
    CanUsbApi& driver_;
    const bool reports_losses_;
    bool opened_ = false;
    canusb_frame record_{};
};

class InterfaceSteps : public KindSteps {
  public:
    InterfaceSteps(InterfaceCAN& u, CAN_DB_Interface& d, IfCanApi& driver)
        : u_(u), d_(d), driver_(driver), reports_losses_(driver.HasGetEvent()) {}
    int32_t Vender() const override { return 2; }
    std::string HardwareText(MainWindowPort& port) const override { return port.TB_ODB_Hard_Version.Text(); }
    bool Open(MainWindowPort& port) override {
        const int32_t codes[] = {u_.CAN_BAUDRATE_1M,
                                 0,
                                 u_.CAN_BAUDRATE_500k,
                                 u_.CAN_BAUDRATE_250k,
                                 u_.CAN_BAUDRATE_100k,
                                 u_.CAN_BAUDRATE_50k,
                                 0,
                                 0,
                                 u_.CAN_BAUDRATE_125k};
        const int32_t rate = port.device.t_bitRate;
        if (rate < 0 || rate > 8 || codes[rate] == 0) {
            RefuseRate(port);
            result = u_.IFCAN_ERROR_SUCCESS;
            return false;
        }
        const std::string name = "IFCAN" + std::to_string(d_.Interface_CAN_FindNo(d_.Interface_CAN_SelectNo));
        const int32_t opened = driver_.CanOpenPort(name.c_str());
        handle_ = opened;
        d_.Interface_CAN_Handle = std::to_string(handle_);
        const int32_t config_status = driver_.CanGetConfig(handle_, &config_);
        if (config_status != u_.IFCAN_ERROR_SUCCESS) {
            PassOverMissing(missing, [&] { driver_.CanClosePort(handle_); });
            d_.Interface_CAN_Handle = "-1";
        }
        handle_ = HandleFromText(d_.Interface_CAN_Handle);
        if (handle_ == -1) {
            Refuse(port, kNotWorking);
            CloseAdapter();  // with the handle -1
            if (opened != -1) {
                // The port opened but its configuration could not be read: that is the reason.
                result = config_status;
            }
            return false;
        }
        config_.ulBaudRate = static_cast<uint32_t>(codes[rate]);
        if (port.device.t_silent_mode == 0) {
            config_.ulMode = static_cast<uint32_t>(u_.CAN_NORMAL_MODE);
        } else if (port.device.t_silent_mode == 1) {
            config_.ulMode = static_cast<uint32_t>(u_.CAN_LISTEN_ONLY_MODE);
        }
        return true;
    }
    bool GoOnBus() override {
        result = driver_.CanSetConfig(handle_, &config_);
        if (result == u_.IFCAN_ERROR_SUCCESS) {
            result = driver_.CanActivate(handle_);
        }
        return result == u_.IFCAN_ERROR_SUCCESS;
    }
    ReadOutcome Read(Frame& f, const ConnectionWindow& w) override {
        int32_t count = 1;
        const int32_t status = driver_.CanReceiveMessage(handle_, &message_, &count);
        if (status != u_.IFCAN_ERROR_SUCCESS) {
            if (status == u_.IFCAN_ERROR_BUFFER_IS_EMPTY) {
                return ReadOutcome::kNone;
            }
            read_error = u_.Get_Status_Message(status);
            return ReadOutcome::kError;
        }
        const auto field = static_cast<int32_t>(message_.ulId);
        const uint8_t ext = (message_.ulId & static_cast<uint32_t>(u_.CAN_EXT_FRAME)) != 0 ? 1 : 0;
        if ((message_.ulFlags & static_cast<uint32_t>(u_.CAN_MSG_RTR)) != 0 ||
            (!w.Extended() && (field < 0 || field > can::kMaxStandardId))) {
            return ReadOutcome::kRejected;
        }
        f.id = w.Extended() ? static_cast<int32_t>(message_.ulId & static_cast<uint32_t>(can::kMaxExtendedId))
                            : field;
        f.ext = ext;
        f.dlc = static_cast<int32_t>(message_.ulDataLength);
        std::copy(std::begin(message_.data), std::end(message_.data), f.data.begin());
        f.stamp = static_cast<double>(static_cast<int32_t>(message_.ulTimeStamp) / 1000);
        return ReadOutcome::kAccepted;
    }
    uint64_t TakeLossReports() override {
        uint32_t events = 0;
        return reports_losses_ && driver_.CanGetEvent(handle_, &events) == u_.IFCAN_ERROR_SUCCESS &&
                       (events & static_cast<uint32_t>(u_.CAN_EVENT_DETECT_OVERRUN)) != 0
                   ? 1
                   : 0;
    }
    double WrapValue() const override { return kInterfaceStampRange; }
    bool AdapterOpen() const override { return handle_ != -1; }
    void CloseAdapter() override {
        PassOverMissing(missing, [&] { driver_.CanDeactivate(handle_); });
        PassOverMissing(missing, [&] { result = driver_.CanClosePort(handle_); });
    }
    const CloseOrder& Order() const override { return kInterfaceClose; }

  private:
    InterfaceCAN& u_;
    CAN_DB_Interface& d_;
    IfCanApi& driver_;
    const bool reports_losses_;
    int32_t handle_ = -1;
    IfcanConfig config_{};
    IfcanMessage message_{};
};

class KvaserSteps : public KindSteps {
  public:
    KvaserSteps(KvaserCAN& u, CAN_DB_Kvaser& d, CanlibApi& driver) : u_(u), d_(d), driver_(driver) {}
    int32_t Vender() const override { return 3; }
    bool Open(MainWindowPort& port) override {
        const int32_t rates[] = {
            u_.canBITRATE_1M,  0, u_.canBITRATE_500K, u_.canBITRATE_250K, u_.canBITRATE_100K,
            u_.canBITRATE_50K, 0, u_.canBITRATE_10K,  u_.canBITRATE_125K};
        const int32_t rate = port.device.t_bitRate;
        if (rate < 0 || rate > 8 || rates[rate] == 0) {
            RefuseRate(port);
            return false;
        }
        rate_ = rates[rate];
        const canHandle handle = driver_.canOpenChannel(d_.Kvaser_DevChannel(d_.KvCAN_SelectNo - 1),
                                                        u_.canOPEN_REQUIRE_INIT_ACCESS);
        if (handle < 0) {
            Refuse(port, kNotWorking);
            return false;
        }
        d_.KvCAN_Handle = std::to_string(handle);
        handle_ = HandleFromText(d_.KvCAN_Handle);
        return true;
    }
    bool Configure(MainWindowPort& port) override {
        if (!Succeeded("canSetBusParams", driver_.canSetBusParams(handle_, rate_, 5, 2, 1, 1, 0))) {
            return false;
        }
        const int32_t silent = port.device.t_silent_mode;
        if (silent != 0 && silent != 1) {
            return true;  // any other value sets no output mode
        }
        const int32_t output = silent == 0 ? u_.canDRIVER_NORMAL : u_.canDRIVER_SILENT;
        return Succeeded("canSetBusOutputControl",
                         driver_.canSetBusOutputControl(handle_, static_cast<uint32_t>(output)));
    }
    bool GoOnBus() override { return Succeeded("canBusOn", driver_.canBusOn(handle_)); }
    ReadOutcome Read(Frame& f, const ConnectionWindow& w) override {
        const canStatus status = driver_.canRead(handle_, &id_, data_.data(), &dlc_, &flag_, &time_);
        if (status < u_.canOK) {
            if (status == u_.canERR_NOMSG) {
                return ReadOutcome::kNone;
            }
            read_error = "canRead " + std::to_string(status);
            return ReadOutcome::kError;
        }
        if ((flag_ & static_cast<uint32_t>(u_.canMSGERR_OVERRUN)) != 0) {
            ++loss_reports_;
        }
        // The frame type alone decides: a data frame is kept whatever status bits (an overrun
        // mark, for one) it carries.
        const auto type =
            static_cast<int32_t>(flag_ & static_cast<uint32_t>(u_.canMSG_RTR | u_.canMSG_STD | u_.canMSG_EXT |
                                                               u_.canMSG_ERROR_FRAME));
        if (w.Extended()) {
            if (id_ < 0 || id_ > can::kMaxExtendedId || (type != u_.canMSG_STD && type != u_.canMSG_EXT)) {
                return ReadOutcome::kRejected;
            }
        } else if (type != u_.canMSG_STD || id_ < 0 || id_ > can::kMaxStandardId) {
            return ReadOutcome::kRejected;
        }
        f.id = id_;
        f.ext = type == u_.canMSG_EXT ? 1 : 0;
        f.dlc = static_cast<int32_t>(dlc_);
        f.data = data_;
        f.stamp = static_cast<double>(time_);
        return ReadOutcome::kAccepted;
    }
    uint64_t TakeLossReports() override { return std::exchange(loss_reports_, 0); }
    double WrapValue() const override { return kKvaserStampRange; }
    bool AdapterOpen() const override { return handle_ >= 0; }
    void CloseAdapter() override {
        PassOverMissing(missing, [&] { driver_.canBusOff(handle_); });
        PassOverMissing(missing, [&] { driver_.canClose(handle_); });
    }
    const CloseOrder& Order() const override { return kKvaserClose; }

  private:
    bool Succeeded(const char* call, canStatus status) {
        if (status < u_.canOK) {
            setup_error = std::string(call) + " " + std::to_string(status);
            return false;
        }
        return true;
    }

    KvaserCAN& u_;
    CAN_DB_Kvaser& d_;
    CanlibApi& driver_;
    canHandle handle_ = -1;
    int32_t rate_ = 0;
    int32_t id_ = 0;
    std::array<uint8_t, 8> data_{};
    uint32_t dlc_ = 0;
    uint32_t flag_ = 0;
    uint32_t time_ = 0;
    uint64_t loss_reports_ = 0;
};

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

// The status box of a running connection. It shows what the user must know first (a notice of the
// connection itself, the notices of the log output, one of each kind, frames the adapter lost, the
// times the receive loop was held up by the log writer, a full key table), then the state of the
// connection (or the failure of the driver's reads), or the wait for the log writer while it lasts.
class ConnectionStatus final : public platform::TextBox, public logging::LogStatus {
  public:
    explicit ConnectionStatus(platform::TextBox& box) : box_(box) {}

    std::string Text() const override { return box_.Text(); }
    // A notice of the connection itself (a refused setup).
    void SetText(const std::string& notice) override {
        notice_ = notice;
        Show();
    }
    void Say(const logging::Notice& notice) override {
        log_notices_[static_cast<size_t>(notice.kind)] = notice.text;
        Show();
    }
    void Waiting(size_t files_behind) override {
        if (files_behind != waiting_) {
            waiting_ = files_behind;
            Show();
        }
    }
    void SetState(std::string state) {
        state_ = std::move(state);
        Show();
    }
    // From now on a wait for the log writer is part of ending the connection.
    void SetClosing() {
        closing_ = true;
        SetState("終了処理中");
    }
    void SetReadError(std::string error) {
        read_error_ = std::move(error);
        Show();
    }
    void AddLossReports(uint64_t reports) {
        if (reports > 0) {
            loss_reports_ += reports;
            Show();
        }
    }
    void SetLogWaits(uint64_t waits) {
        log_waits_ = waits;
        Show();
    }
    void SetKeyTableFull() {
        key_table_full_ = true;
        Show();
    }
    // What stays said when the connection has ended: everything but the state.
    std::string Notices() const {
        std::string text = notice_;
        for (const std::string& notice : log_notices_) {
            AppendStatusPart(text, notice);
        }
        if (loss_reports_ > 0) {
            AppendStatusPart(text, "受信バッファのあふれでフレームが失われました（" +
                                       std::to_string(loss_reports_) + " 回）");
        }
        if (log_waits_ > 0) {
            AppendStatusPart(text,
                             "ログの保存待ちで受信が止まりました（" + std::to_string(log_waits_) + " 回）");
        }
        if (key_table_full_) {
            AppendStatusPart(text,
                             "ID数が上限の4001に達したため、新しいIDは表示せずログにのみ記録しています");
        }
        return text;
    }
    bool ReadFailing() const { return !read_error_.empty(); }

  private:
    void Show() {
        std::string text = Notices();
        const std::string files = std::to_string(waiting_) + " ファイル";
        if (waiting_ > 0 && !closing_) {
            AppendStatusPart(
                text, "ログファイルの保存が追いつかないため受信を止めています（保存待ち " + files + "）");
        } else if (waiting_ > 0) {
            AppendStatusPart(text, state_ + "（ログファイルの保存待ち " + files + "）");
        } else {
            AppendStatusPart(text, read_error_.empty() ? state_ : read_error_);
        }
        box_.SetText(text);
    }

    platform::TextBox& box_;
    std::string notice_;
    std::array<std::string, logging::kNoticeKinds> log_notices_;
    std::string state_;
    std::string read_error_;
    size_t waiting_ = 0;
    bool closing_ = false;
    uint64_t loss_reports_ = 0;
    uint64_t log_waits_ = 0;
    bool key_table_full_ = false;
};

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

// The receive loop and the frame around it, shared by all twelve routines.
class ReceiveLoop {
  public:
    ReceiveLoop(ConnectionWindow& w, MainWindowPort& port, KindSteps& kind)
        : w_(w), port_(port), kind_(kind), status_(port.TB_Status), env_(port.log_environment) {
        env_.status = &status_;
    }

    int32_t Run() {
        const int32_t result = Connection();
        w_.Notice = status_.Notices();
        port_.RxFlag = 0;
        return result;
    }

  private:
    int32_t Connection() {
        settings::ELM327_Info& d = port_.device;
        if (d.t_LogSave_subFolder == 1) {
            w_.Excel_DB.Get_SubFolder_Name(d, folder_name_, env_);
        }
        w_.rx_vender_ = kind_.Vender();
        if (w_.Extended()) {
            w_.extended_->Param_ALL_Clear();
            w_.View_CAN29.Param_ALL_Clear();
            w_.View_CAN29.DisableID_Status_Buffer = settings::DisableID_StatusText(d);
        } else {
            w_.standard_->Param_ALL_Clear();
            w_.View_CAN.Param_ALL_Clear();
            w_.View_CAN.DisableID_Status_Buffer = settings::DisableID_StatusText(d);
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

    // Runs one of the kind's start steps; one that meets a driver function that is not there fails,
    // setup_error saying which.
    template <typename Step>
    bool SetUp(Step step) {
        try {
            return step();
        } catch (const platform::DriverMissing& e) {
            kind_.setup_error = MissingText(e);
            return false;
        }
    }

    // An adapter that refused its configuration or the bus, or a start step that met a driver
    // function that is not there: the connection is refused as for an adapter that does not open,
    // and what opened is closed again. The routine's result is the status of the step that failed.
    int32_t RefuseSetup() {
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

    void Loop() {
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
                outcome = kind_.Read(f, w_);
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

    void Store(const Frame& f, double wrap) {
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

    void Log(const Frame& f) {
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

    // Hands the buffer to the log writer's thread; true when it waited, the writer being far behind.
    bool Output(int32_t channel) {
        return w_.Excel_DB.Excel_DataOutput(channel, port_.device, port_.objExcel, file_name_date_,
                                            file_name_no_, folder_name_, env_);
    }

    ConnectionWindow& w_;
    MainWindowPort& port_;
    KindSteps& kind_;
    ConnectionStatus status_;
    logging::LogEnvironment env_;  // the main window's, with the status box of the connection
    TimeBase time_base_;
    bool key_table_full_ = false;
    // The naming memory of the log files: the log writer's thread keeps it until WaitWritten.
    std::string file_name_date_;
    std::string file_name_no_;
    std::string folder_name_;
};

void AppendStatusPart(std::string& text, const std::string& part) {
    if (!part.empty()) {
        text += text.empty() ? part : "　" + part;
    }
}

std::string BitRateText(int32_t t_bitRate) {
    return t_bitRate >= 0 && t_bitRate <= 8 ? kRateTexts[t_bitRate] : std::string();
}

ConnectionWindow::ConnectionWindow(WindowKind kind, platform::ViewTimer& timer)
    : TimerBackView(timer), kind_(kind) {
    if (Extended()) {
        extended_ = std::make_unique<CAN_ReadDB29>();
    } else {
        standard_ = std::make_unique<CAN_ReadDB>();
    }
}

void ConnectionWindow::Open_CANUSB(MainWindowPort& port, CANUSB& CAN_u, CAN_DB& CAN_d, CanUsbApi& driver) {
    CanUsbSteps kind(CAN_u, CAN_d, driver);
    ReceiveLoop(*this, port, kind).Run();
}

int32_t ConnectionWindow::Open_InterfaceCAN(MainWindowPort& port, InterfaceCAN& IfCan_u,
                                            CAN_DB_Interface& IfCan_d, IfCanApi& driver) {
    InterfaceSteps kind(IfCan_u, IfCan_d, driver);
    return ReceiveLoop(*this, port, kind).Run();
}

void ConnectionWindow::Open_KvaserCAN(MainWindowPort& port, KvaserCAN& kvCan_u, CAN_DB_Kvaser& kvCan_d,
                                      CanlibApi& driver) {
    KvaserSteps kind(kvCan_u, kvCan_d, driver);
    ReceiveLoop(*this, port, kind).Run();
}

}  // namespace adapters
