// The pieces that every table view builds its rows from, whatever its row head (the standard table's
// three-digit identifier, the extended table's mark and eight digits) and however its period column
// reads: the data-byte cells with their change fade, the user markers, the blackout test, the late
// fade of the period cell, and the colour pass of one row.
//
// A row's text is appended to the tick's StringBuilder; every span is the builder's length taken
// right before the text it covers is appended, so it is a position in the hidden rich-text box once
// the whole text is set there. The colour pass then paints, row by row, only spans written in the
// same tick.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/receive_state.h"
#include "platform/rich_text.h"
#include "platform/zentrik_api.h"
#include "settings/elm327_info.h"
#include "view/string_builder.h"
#include "view/view_state.h"

namespace view {

// Interval of the view timers in milliseconds: the step by which a fade counter falls per tick.
inline constexpr int32_t kViewTimerInterval = 30;

// A fade counter one tick later. A counter that keeps falling (the period of an identifier that
// stays blacked out) stops at the lowest value instead of wrapping round to a high one.
constexpr int32_t StepFade(int32_t counter) {
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min();
    return counter >= lowest + kViewTimerInterval ? counter - kViewTimerInterval : lowest;
}

// Whether a row shows data byte k (1 to 8): bytes 1 to 7 up to the data length, byte 8 only for a
// data length of exactly 8. A data length above 8 thus shows bytes 1 to 7.
constexpr bool ByteShown(int32_t k, uint8_t dlc) {
    return k < 8 ? dlc >= k : dlc == 8;
}

// One user marker as a tick applies it: a background colour over data bytes first to last of the
// rows of one identifier.
struct Marker {
    int32_t number = 0;  // 0 to 7, the index of its span
    int32_t id = 0;
    int32_t first_byte = 1;
    int32_t last_byte = 1;
    int32_t color = 0;
};

// The markers that take part in a tick, in marker order: those switched on (exactly 1) whose bytes
// make a range 1 <= first <= last <= 8. A marker with any other bytes (only a hand-made settings
// file holds such) is treated as off: it records no span and paints nothing.
class MarkerTable {
  public:
    static MarkerTable FromSettings(const settings::ELM327_Info& device);

    std::span<const Marker> All() const { return {markers_.data(), static_cast<size_t>(count_)}; }
    // Whether any marker lies on identifier id.
    bool AnyOn(int32_t id) const;

  private:
    std::array<Marker, kMarkerCount> markers_{};
    int32_t count_ = 0;
};

// One row's text, assembled in place and appended to the table in one piece. Position() is where
// the next character lands in the table text, so spans are taken from it exactly as from the
// builder's length.
class RowText {
  public:
    static constexpr size_t kCapacity = 128;  // a row of either table is well under 100 characters

    explicit RowText(const StringBuilder& table) : base_(table.mTextLength) {}

    int32_t Position() const { return base_ + static_cast<int32_t>(n_); }
    void Put(std::string_view ascii) {
        Room(ascii.size());
        // Pieces are a few characters long: a plain loop beats a call to memmove.
        for (const char c : ascii) {
            chars_[n_++] = c;
        }
    }
    // " HH": a blank and the byte in two upper-case hex digits.
    void PutByteCell(uint8_t value) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        Room(3);
        chars_[n_++] = ' ';
        chars_[n_++] = kHex[value >> 4];
        chars_[n_++] = kHex[value & 0xF];
    }
    void PutDecimal(int64_t value);
    std::string_view View() const { return {chars_.data(), n_}; }
    void AppendTo(StringBuilder& table) const { table.AppendAscii(View()); }

  private:
    void Room(size_t n) const {
        if (n > kCapacity - n_) {
            throw std::length_error("table row");
        }
    }

    int32_t base_;
    size_t n_ = 0;
    std::array<char, kCapacity> chars_;
};

// Text pass: the data area of one row, appended after the data-length column. For each byte that the
// row shows: its change fade (the hold time while the last two frames differ in the byte, one step
// lower per tick after that) and, while it fades, its span on the two hex digits; the start of every
// marker on identifier id that begins at this byte; then the cell " HH". After the place of byte 8,
// the length of every marker on id, then three blanks for each byte from the data length up to 8.
// A byte that the row does not show keeps its counter and span untouched.
void AppendDataArea(RowText& text, const adapters::ReceiveRecord& rec, RowViewState& row, int32_t id,
                    const MarkerTable& markers, MarkerSpans& marker_spans, int32_t hold_time);

// Text pass: the blackout flag of one row, judged before its period cell against the period shown
// last (Delta): set when the last frame is older on the PC clock than blackout_ratio percent of
// Delta (strictly), cleared otherwise; untouched while no period has been shown.
void BlackoutStep(adapters::ReceiveRecord& rec, double now, int32_t blackout_ratio);

// Text pass, the late fade of a period cell whose value text (digits or placeholder) begins at
// value_start and has value_chars characters; the span covers the value text and "ms".
// Restart: a late or early period sets the counter to the hold time.
void RestartPeriodFade(CellSpan& period, int32_t hold_time, int32_t value_start, int32_t value_chars);
// Step: the counter falls by one interval.
void StepPeriodFade(CellSpan& period, int32_t value_start, int32_t value_chars);

// Three blanks, the value text and "ms"; then the line end.
void AppendPeriodCell(RowText& text, std::string_view value);

// One colour operation of a colour pass: select the span, then give it a text or background colour.
struct PaintOp {
    enum class Layer : uint8_t { Text, Background };
    Layer layer = Layer::Text;
    int32_t start = 0;
    int32_t length = 0;
    int32_t color = 0;
    bool operator==(const PaintOp&) const = default;
};

// "text (43,2) rgb(255,0,0)", "back (46,8) rgb(243,179,255)".
std::string ToString(const PaintOp& op);

// Applies colour operations to the hidden box (selection start, selection length, colour) and, when
// given a log, keeps a copy of each.
class SpanPainter {
  public:
    explicit SpanPainter(platform::RichText& box, std::vector<PaintOp>* log = nullptr)
        : box_(box), log_(log) {}

    void Paint(const PaintOp& op);
    void Text(int32_t start, int32_t length, int32_t color) {
        Paint({PaintOp::Layer::Text, start, length, color});
    }
    void Background(int32_t start, int32_t length, int32_t color) {
        Paint({PaintOp::Layer::Background, start, length, color});
    }

  private:
    platform::RichText& box_;
    std::vector<PaintOp>* log_;
};

// A fading colour of one tick: ColorAttenuation(colour, counter, hold time) of the zentrik library for
// a counter above 0. The result depends on the counter alone, and the rows of a table share a few
// counter values (bytes that changed in the same frame, every held byte at the hold time), so each
// value is asked of the library once per tick.
class FadeColour {
  public:
    FadeColour(platform::ZentrikApi& zentrik, int32_t color, int32_t hold_time)
        : zentrik_(zentrik), color_(color), hold_time_(hold_time) {}

    int32_t At(int32_t counter);

  private:
    struct Entry {
        int32_t counter = 0;  // 0: empty (only counters above 0 are asked for)
        int32_t color = 0;
    };
    // Counters step by the interval, so consecutive fade positions fill consecutive entries: 2048
    // entries hold every position of the default 60 s fade.
    static constexpr size_t kEntries = 2048;

    platform::ZentrikApi& zentrik_;
    int32_t color_;
    int32_t hold_time_;
    std::array<Entry, kEntries> cache_{};
};

// What the colour pass of one tick paints with: the colour settings, the markers of the tick and the
// painter of the hidden box.
struct PaintContext {
    PaintContext(const settings::ELM327_Info& device, platform::ZentrikApi& zentrik,
                 const MarkerTable& markers, SpanPainter& painter);

    bool bytes_on;
    FadeColour byte_colour;
    bool late_on;
    FadeColour late_colour;
    bool blackout_on;
    int32_t blackout_colour;
    const MarkerTable& markers;
    SpanPainter& painter;
};

// Colour pass of one listed row, on the text of the same tick: the changed bytes that the row shows
// and whose fade runs (when t_DataChangeColorEnable is 1), the period (the fading late colour while
// not blacked out, else the blackout colour), then the markers on identifier id whose first byte the
// row shows, in marker order.
void PaintRow(const adapters::ReceiveRecord& rec, const RowViewState& row, int32_t id,
              const MarkerSpans& marker_spans, PaintContext& paint);

}  // namespace view
