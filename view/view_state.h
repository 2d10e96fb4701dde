// The view state of the table views: what a table carries from one tick to the next. For every row,
// where each colourable cell stood in the text of the tick that last placed it and how much of its
// fade is left; for each of the eight user markers, its span; and the exclusion footer. A connection
// resets it at its start; during the connection only the view tick changes it.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace view {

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

// What one row keeps from tick to tick.
//   bytes[k - 1]: data byte k (ViewColorlength_dk_start, ViewColorlength_dk_end, which holds a
//                 length, and ViewColorlength_dk_timerCounter), k = 1 to 8
//   period:       the period value and "ms" (ViewColorlength_dt_start, _end, _timerCounter)
struct RowViewState {
    std::array<CellSpan, 8> bytes{};
    CellSpan period{};
    bool operator==(const RowViewState&) const = default;
};

// The span of marker m in the row of its identifier (ViewColorMsgMarker_start, ViewColorMsgMarker_end,
// a length) and ViewColorMsgMarker_color, which is cleared with the rest and otherwise unused.
struct MarkerSpan {
    int32_t start = 0;
    int32_t length = 0;
    int32_t color = 0;
    bool operator==(const MarkerSpan&) const = default;
};

inline constexpr int32_t kMarkerCount = 8;
using MarkerSpans = std::array<MarkerSpan, kMarkerCount>;

// View state of the standard table: rows indexed by identifier 0 to 2048 (the tick uses 1 to 2047),
// markers by marker number 0 to 7. An index outside the table throws std::out_of_range.
class CAN_ViewDB {
  public:
    static constexpr int32_t kElements = 2049;

    CAN_ViewDB() : rows_(kElements) {}

    // Empties the footer and sets every span and counter to 0.
    void Param_ALL_Clear() {
        DisableID_Status_Buffer.clear();
        rows_.assign(kElements, RowViewState{});
        markers_.fill(MarkerSpan{});
    }

    // The exclusion footer listed under the last row (UTF-8), set when a connection starts.
    std::string DisableID_Status_Buffer;

    RowViewState& Row(int32_t id) { return rows_[Checked(id, kElements, "standard view row")]; }
    const RowViewState& Row(int32_t id) const { return rows_[Checked(id, kElements, "standard view row")]; }
    MarkerSpan& Marker(int32_t m) { return markers_[Checked(m, kMarkerCount, "marker")]; }
    const MarkerSpan& Marker(int32_t m) const { return markers_[Checked(m, kMarkerCount, "marker")]; }
    MarkerSpans& Markers() { return markers_; }
    const MarkerSpans& Markers() const { return markers_; }

  private:
    static size_t Checked(int32_t i, int32_t size, const char* what) {
        if (i < 0 || i >= size) {
            throw std::out_of_range(what);
        }
        return static_cast<size_t>(i);
    }

    std::vector<RowViewState> rows_;
    MarkerSpans markers_{};
};

// View state of the extended table (slots 0 to 4000).
class CAN_ViewDB29 {
  public:
    void Param_ALL_Clear() { DisableID_Status_Buffer.clear(); }
    std::string DisableID_Status_Buffer;
};

}  // namespace view
