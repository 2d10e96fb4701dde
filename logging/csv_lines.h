// The csv lines of logged frames: what a csv log file holds after its headers.
#pragma once

#include <span>
#include <string>

#include "logging/excel_output_db.h"

namespace logging {

// The lines of a text buffer, in code page 932 (they are ASCII).
std::string CsvLines(std::span<const LoggedFrame> rows);

}  // namespace logging
