// The rules of closing the main window, without any window: when closing is refused, and what it
// stores.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/main_fields.h"
#include "platform/message_box.h"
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

}  // namespace app
