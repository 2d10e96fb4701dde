// The status box of a running connection, and how its texts are put together.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "logging/log_environment.h"
#include "platform/text_box.h"

namespace adapters {

// Adds a part to a status box text: parts stand apart by an ideographic space; an empty part adds
// nothing.
void AppendStatusPart(std::string& text, const std::string& part);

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

}  // namespace adapters
