// The bench's control functions, bound by name from the libcanbench.so in the build's program folder,
// the one the driver libraries of that folder load, so that a test and the drivers share one bench.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "drivers/bench/bench_control.h"
#include "platform/driver_library.h"

namespace testing_support {

inline const std::filesystem::path kDrivers = std::filesystem::path(TESMARO_PROGRAM_DIR) / "drivers";

class BenchControl {
  public:
    BenchControl() : library_(kDrivers / "libcanbench.so") {}

    // Loads a bench; every line of the text must be read without a problem.
    void Load(const std::string& text) { ASSERT_EQ(load_(text.c_str(), nullptr), 0) << text; }
    void Reset() { reset_(); }
    // 1: every bus delivers as fast as it is read; -1: as the bench says.
    void SetFast(int fast) { set_fast_(fast); }
    void SetFaults(int kind, int index, uint32_t faults) { ASSERT_EQ(set_faults_(kind, index, faults), 0); }
    bench_adapter_state State(int kind, int index) {
        bench_adapter_state s{};
        EXPECT_EQ(get_state_(kind, index, &s), 0);
        return s;
    }
    void ClearJournal() { journal_clear_(); }
    // The journal entries that start with prefix.
    std::vector<std::string> Calls(const std::string& prefix) {
        std::vector<std::string> calls;
        const int n = journal_count_();
        for (int i = 0; i < n; ++i) {
            char entry[256];
            journal_entry_(i, entry, sizeof entry);
            if (std::string(entry).rfind(prefix, 0) == 0) {
                calls.emplace_back(entry);
            }
        }
        return calls;
    }

  private:
    platform::DriverLibrary library_;
    platform::DriverFunction<decltype(::bench_load_text)> load_{library_, "bench_load_text"};
    platform::DriverFunction<decltype(::bench_reset)> reset_{library_, "bench_reset"};
    platform::DriverFunction<decltype(::bench_set_fast)> set_fast_{library_, "bench_set_fast"};
    platform::DriverFunction<decltype(::bench_set_faults)> set_faults_{library_, "bench_set_faults"};
    platform::DriverFunction<decltype(::bench_get_state)> get_state_{library_, "bench_get_state"};
    platform::DriverFunction<decltype(::bench_journal_count)> journal_count_{library_, "bench_journal_count"};
    platform::DriverFunction<decltype(::bench_journal_entry)> journal_entry_{library_, "bench_journal_entry"};
    platform::DriverFunction<decltype(::bench_journal_clear)> journal_clear_{library_, "bench_journal_clear"};
};

}  // namespace testing_support
