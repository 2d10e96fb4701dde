// The view state of the table views: what a table carries from one tick to the next. For every row,
// where each colourable cell stood in the text of the tick that last placed it and how much of its
// fade is left (and how a fade falls from tick to tick); for each of the eight user markers, its span;
// and the exclusion footer. A connection resets it at its start; during the connection only the view
// tick changes it.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/elm327_info.h"
#include "settings/opt_function1.h"

namespace view {

// Interval of the view timers in milliseconds: the step by which a fade counter falls per tick.
inline constexpr int32_t kViewTimerInterval = 30;

// A fade counter one tick later. A counter that keeps falling (the period of an identifier that
// stays blacked out) stops at the lowest value instead of wrapping round to a high one.
constexpr int32_t StepFade(int32_t counter) {
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    return counter >= lowest + kViewTimerInterval ? counter - kViewTimerInterval : lowest;
}

// One colourable cell of a row: the span of its text (a 0-based position in the table text, CR LF
// counting two, and a length in characters) and its fade counter in milliseconds. The counter is
// set to the hold time when the cell's colour is triggered and falls by the timer interval per tick;
// 0 or below means no fading colour.
struct CellSpan {
    int32_t start = 0;
    int32_t length = 0;
    int32_t counter = 0;
    bool operator==(const CellSpan&) const = default;
};

// What one row keeps from tick to tick (the standard table's names begin ViewColorlength_, the
// extended table's VColorlength_):
//   bytes[k - 1]: data byte k (..._dk_start, ..._dk_end, which holds a length, and
//                 ..._dk_timerCounter), k = 1 to 8
//   period:       the period value and "ms" (..._dt_start, ..._dt_end, ..._dt_timerCounter)
struct RowViewState {
    std::array<CellSpan, 8> bytes{};
    CellSpan period{};
    bool operator==(const RowViewState&) const = default;
};

// The span of marker m in the row of its identifier (ViewColorMsgMarker_start and _end, a length, in
// the standard table; VColorMsgMarker_start and _end in the extended one) and the marker's _color,
// which is cleared with the rest and otherwise unused.
struct MarkerSpan {
    int32_t start = 0;
    int32_t length = 0;
    int32_t color = 0;
    bool operator==(const MarkerSpan&) const = default;
};

inline constexpr int32_t kMarkerCount = 8;
using MarkerSpans = std::array<MarkerSpan, kMarkerCount>;

// The state of one table: rows 0 to Elements - 1, markers by marker number 0 to 7, the footer. An
// index outside the table throws std::out_of_range.
template <int32_t Elements>
class TableViewState {
  public:
    static constexpr int32_t kElements = Elements;

    TableViewState() : rows_(kElements) {}

    // Empties the footer and sets every span and counter to 0.
    void Param_ALL_Clear() {
        DisableID_Status_Buffer.clear();
        rows_.assign(kElements, RowViewState{});
        markers_.fill(MarkerSpan{});
    }

    // The exclusion footer listed under the last row (UTF-8), set when a connection starts.
    std::string DisableID_Status_Buffer;

    RowViewState& Row(int32_t i) { return rows_[Checked(i, kElements)]; }
    const RowViewState& Row(int32_t i) const { return rows_[Checked(i, kElements)]; }
    MarkerSpan& Marker(int32_t m) { return markers_[Checked(m, kMarkerCount)]; }
    const MarkerSpan& Marker(int32_t m) const { return markers_[Checked(m, kMarkerCount)]; }
    MarkerSpans& Markers() { return markers_; }
    const MarkerSpans& Markers() const { return markers_; }

  private:
    static size_t Checked(int32_t i, int32_t size) {
        if (i < 0 || i >= size) {
            throw std::out_of_range("view state index");
        }
        return static_cast<size_t>(i);
    }

    std::vector<RowViewState> rows_;
    MarkerSpans markers_{};
};

// View state of the standard table: rows indexed by identifier 0 to 2048 (the tick uses 0 to 2047).
class CAN_ViewDB : public TableViewState<2049> {};

// View state of the extended table: rows indexed by data slot 0 to 4000 (a key's CAN29_ArrayNo), not
// by key position, so a row's fades stay with its key when keys are inserted before it.
class CAN_ViewDB29 : public TableViewState<4001> {};

// The view states of one connection window; its view ticks use the one of the window's table.
struct WindowViewStates {
    CAN_ViewDB View_CAN;
    CAN_ViewDB29 View_CAN29;

    // What the start of a connection does to them: empties the state of the window's table (the
    // extended one when `extended`) and sets its exclusion footer from the settings.
    void StartConnection(bool extended, const settings::ELM327_Info& device) {
        if (extended) {
            View_CAN29.Param_ALL_Clear();
            View_CAN29.DisableID_Status_Buffer = settings::DisableID_StatusText(device);
        } else {
            View_CAN.Param_ALL_Clear();
            View_CAN.DisableID_Status_Buffer = settings::DisableID_StatusText(device);
        }
    }
};

}  // namespace view
