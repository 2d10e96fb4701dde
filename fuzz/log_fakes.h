// What the log writer and the edit menu use of the program around them, for the fuzz targets: a
// clock that always reads the same time, and a status box that keeps every text it was given.
#pragma once

#include <string>
#include <vector>

#include "logging/log_environment.h"
#include "platform/text_box.h"

namespace fuzzsupport {

class FixedClock : public logging::Clock {
  public:
    logging::LocalTime Now() const override { return {2024, 5, 16, 13, 59, 10}; }
};

class RecordingBox : public platform::TextBox {
  public:
    std::vector<std::string> texts;
    std::string Text() const override { return texts.empty() ? std::string() : texts.back(); }
    void SetText(const std::string& text) override { texts.push_back(text); }
};

}  // namespace fuzzsupport
