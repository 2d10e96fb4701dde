// The rules of closing the main window, without any window: when closing is refused, and what it
// stores.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "app/main_fields.h"
#include "logging/excel_output_db.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/rich_text.h"

namespace app {

// Whether closing is refused: while connected, while the view is locked or FormBG's view timer runs.
bool ClosingRefused(const MainFields& f, bool view_locked, bool formbg_timer_enabled);

// What closing stores after a completed start-up: the comment, the table (lglist.dat, unless
// start-up kept a file too large to load) and, when the terms were accepted, the settings
// (config.dat). Returns the one message that names each file that could not be written and why;
// closing shows it and goes on.
std::optional<platform::MessageRequest> StoreAtClosing(MainFields& f, const std::string& comment_text,
                                                       const platform::RichText& view,
                                                       const std::filesystem::path& program_folder);

// A pump that pumps another and then takes a step. The waits for the log writer pump through one,
// so that an end asked for meanwhile stores what the program holds before the backlog is written.
class PumpThen final : public platform::MessagePump {
  public:
    PumpThen(platform::MessagePump& pump, std::function<void()> then) : pump_(pump), then_(std::move(then)) {}
    void Pump() override {
        pump_.Pump();
        then_();
    }

  private:
    platform::MessagePump& pump_;
    std::function<void()> then_;
};

// What closing says about the frames of a connection window that no log file could hold: those it
// wrote to the desktop as a last resort, those it could not (and why), and those dropped because
// too many waited. Nothing when all of them reached a file.
std::optional<platform::MessageRequest> UnwrittenFramesMessage(const logging::Excel_OutputDB::Rescue& rescue,
                                                               int64_t dropped,
                                                               const std::filesystem::path& desktop,
                                                               const std::string& title);

}  // namespace app
