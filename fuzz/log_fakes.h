// What the log writer uses of the program around it, for the fuzz targets: a clock that always
// reads the same time, and a status box that keeps every notice it was given.
#pragma once

#include <string>
#include <vector>

#include "logging/log_environment.h"

namespace fuzzsupport {

class FixedClock : public logging::Clock {
  public:
    logging::LocalTime Now() const override { return {2024, 5, 16, 13, 59, 10}; }
};

class RecordingBox : public logging::LogStatus {
  public:
    std::vector<std::string> texts;
    void Say(const logging::Notice& notice) override { texts.push_back(notice.text); }
    void Waiting(size_t) override {}
};

}  // namespace fuzzsupport
