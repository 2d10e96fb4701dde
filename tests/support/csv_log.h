// The data lines of a csv log file as text: the lines after the header line of the data columns
// ("...,D1,D2,..."), each without its CR.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/text_codec.h"

namespace testing_support {

inline std::vector<std::string> CsvDataLines(const std::filesystem::path& file) {
    std::istringstream in(platform::Cp932ToUtf8(platform::ReadFileBytes(file, 1 << 28).value_or("")));
    std::vector<std::string> lines;
    bool data = false;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (data) {
            lines.push_back(line);
        } else if (line.find("D1,D2") != std::string::npos) {
            data = true;
        }
    }
    return lines;
}

}  // namespace testing_support
