// What the log writer and the snapshots use of the program around them, for tests, fuzz targets and
// benchmarks: a clock the test sets, a status box that keeps what it was given, and a pump that
// counts (counting_pump.h).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "logging/log_environment.h"
#include "tests/support/counting_pump.h"

namespace testing_support {

// Reads `now`, 16 May 2024 13:59:10 unless the test sets another time.
class FixedClock : public logging::Clock {
  public:
    FixedClock() = default;
    explicit FixedClock(const logging::LocalTime& at) : now(at) {}
    logging::LocalTime Now() const override { return now; }

    logging::LocalTime now{2024, 5, 16, 13, 59, 10};
};

// Keeps what the log output said, in order: the texts, their kinds, and the waits for the writer.
class RecordingBox : public logging::LogStatus {
  public:
    std::vector<std::string> texts;
    std::vector<logging::NoticeKind> kinds;
    std::vector<size_t> waits;  // files behind, 0 when a wait ended
    void Say(const logging::Notice& notice) override {
        texts.push_back(notice.text);
        kinds.push_back(notice.kind);
    }
    void Waiting(size_t files_behind) override { waits.push_back(files_behind); }
};

}  // namespace testing_support
