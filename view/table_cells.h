// The building blocks of every table view's rows, whatever its row head (the standard table's
// three-digit identifier, the extended table's mark and eight digits) and however its period column
// reads: the data-byte cells with their change fade, the user markers, the blackout test, the late
// fade of the period cell, the colour pass, and the frame that every tick shares.
//
// A row's text is appended to the tick's table text; every span is the text's length taken right
// before the text it covers is appended, so it is a position in the hidden rich-text box once the
// whole text is set there. Each row goes to the colour pass as soon as it is written, and the colour
// pass paints, once the text is in the box, exactly the rows of this tick's text, and on each of
// them only spans written in this tick.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adapters/receive_state.h"
#include "adapters/time_base.h"
#include "platform/rich_text.h"
#include "platform/view_timer.h"
#include "platform/zentrik_api.h"
#include "settings/elm327_info.h"
#include "view/view_state.h"

namespace view {

// Interval of the view timers in milliseconds: the step by which a fade counter falls per tick.
inline constexpr int32_t kViewTimerInterval = 30;

// Rows (identifiers, or key positions) before which the text pass pumps the window messages.
inline constexpr int32_t kPumpEvery = 400;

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
// The number of data bytes a row shows: bytes 1 to ShownBytes(dlc).
constexpr int32_t ShownBytes(uint8_t dlc) {
    return dlc == 8 ? 8 : dlc > 8 ? 7 : dlc;
}

// To the nearest whole number, a half to the even neighbour, held within 64 bits (beyond +-9e18 the
// bound; NaN gives 0).
int64_t RoundHalfEven(double x);

// The length at which the time stamps of an adapter kind wrap (1 CANUSB 60000, 2 Interface 429491),
// added to a negative period; 0 for any other kind (Kvaser's stamps do not wrap in a connection).
constexpr int64_t WrapLength(int32_t rx_vender) {
    return rx_vender == 1 ? adapters::kCanusbStampRange : rx_vender == 2 ? adapters::kInterfaceStampRange : 0;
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
    bool AnyOn(int32_t id) const {
        if (((id_bits_ >> (static_cast<uint32_t>(id) & 63)) & 1) == 0) {
            return false;  // the common case: no marker on a number with these low bits
        }
        for (const Marker& marker : All()) {
            if (marker.id == id) {
                return true;
            }
        }
        return false;
    }

  private:
    std::array<Marker, kMarkerCount> markers_{};
    int32_t count_ = 0;
    uint64_t id_bits_ = 0;  // bit (id mod 64) of every marker's identifier
};

// The two upper-case hex digits of every byte value, those of byte b at 2 * b.
inline constexpr std::array<char16_t, 512> kHexPairs = [] {
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::array<char16_t, 512> pairs{};
    for (size_t b = 0; b < 256; ++b) {
        pairs[2 * b] = digits[b >> 4];
        pairs[2 * b + 1] = digits[b & 0xF];
    }
    return pairs;
}();

// The text of one tick's table, appended row by row into one buffer that the hidden box then takes
// over without a copy. Length() counts the characters so far, CR LF counting two: the position at
// which the next character lands.
class TableText {
  public:
    // Room for about `characters` characters up front; more grows the buffer.
    explicit TableText(size_t characters) { text_.reserve(characters); }

    int32_t Length() const { return static_cast<int32_t>(text_.size()); }
    void Append(std::u16string_view more) { text_.append(more); }
    void AppendAscii(std::string_view ascii) {
        for (const char c : ascii) {
            text_.push_back(static_cast<char16_t>(c));
        }
    }
    std::u16string Take() && { return std::move(text_); }

  private:
    std::u16string text_;
};

// One row's text, assembled in place and appended to the table text at once. Position() is
// where the next character lands in the table text, so spans are taken from it.
class RowText {
  public:
    static constexpr size_t kCapacity = 128;  // a row of either table is well under 100 characters
    static constexpr size_t kTypical = 64;    // what a table text reserves for each row

    explicit RowText(const TableText& table) : base_(table.Length()) {}

    int32_t Position() const { return base_ + static_cast<int32_t>(n_); }
    void Put(std::string_view ascii) {
        char16_t* out = Claim(ascii.size());
        // These are a few characters long: a plain loop beats a call to memmove.
        for (const char c : ascii) {
            *out++ = static_cast<char16_t>(c);
        }
    }
    // A literal: its length is known here, so the copy unrolls.
    template <size_t N>
    void Put(const char (&ascii)[N]) {
        Put(std::string_view(ascii, N - 1));
    }
    // The low Digits hex digits of value, upper case, with leading zeros.
    template <int Digits>
    void PutHex(uint32_t value) {
        char16_t* out = Claim(Digits);
        int shift = 4 * Digits;
        if constexpr (Digits % 2 == 1) {
            shift -= 4;
            *out++ = kHexPairs[2 * ((value >> shift) & 0xF) + 1];
        }
        while (shift > 0) {
            shift -= 8;
            PutHexPair(out, static_cast<uint8_t>(value >> shift));
            out += 2;
        }
    }
    // The two hex digits of a byte at out.
    static void PutHexPair(char16_t* out, uint8_t value) {
        std::memcpy(out, &kHexPairs[2 * size_t{value}], 2 * sizeof(char16_t));
    }
    // A data length: one to three decimal digits.
    void PutDecimal(uint8_t value) {
        if (value < 10) {
            *Claim(1) = static_cast<char16_t>(u'0' + value);
        } else if (value < 100) {
            char16_t* out = Claim(2);
            out[0] = static_cast<char16_t>(u'0' + value / 10);
            out[1] = static_cast<char16_t>(u'0' + value % 10);
        } else {
            char16_t* out = Claim(3);
            out[0] = static_cast<char16_t>(u'0' + value / 100);
            out[1] = static_cast<char16_t>(u'0' + value / 10 % 10);
            out[2] = static_cast<char16_t>(u'0' + value % 10);
        }
    }
    std::u16string_view View() const { return {chars_.data(), n_}; }
    void AppendTo(TableText& table) const { table.Append(View()); }

    // Takes room for the next n characters, for the caller to fill. A row never comes near the
    // capacity; one that would throws std::length_error.
    char16_t* Claim(size_t n) {
        if (n > kCapacity - n_) {
            throw std::length_error("table row");
        }
        char16_t* at = chars_.data() + n_;
        n_ += n;
        return at;
    }

  private:
    int32_t base_;
    size_t n_ = 0;
    std::array<char16_t, kCapacity> chars_;
};

// Text pass: the data area of one row, appended after the data-length column. For each byte that the
// row shows: its change fade (the hold time while the last two frames differ in the byte, one step
// lower per tick after that) and, while it fades, its span on the two hex digits; the start of every
// marker on identifier id that begins at this byte; then the cell " HH". After the place of byte 8,
// the length of every marker on id, then three blanks for each byte from the data length up to 8.
// A byte that the row does not show keeps its counter and span untouched. Returns whether a marker
// lies on id.
bool AppendDataArea(RowText& text, const adapters::ReceiveRecord& rec, RowViewState& row, int32_t id,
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
// Place: the counter stays; only the span moves onto this tick's cell.
void PlacePeriodSpan(CellSpan& period, int32_t value_start, int32_t value_chars);

// Three blanks, the value text and "ms"; then the line end.
void AppendPeriodCell(RowText& text, std::string_view value);

// One colour operation of a colour pass: select the span, then give it a text or background colour.
// A plain aggregate (PaintOp{} is all zero), so that a row's operations cost nothing to set up.
struct PaintOp {
    enum class Layer : uint8_t { Text, Background };
    Layer layer;
    int32_t start;
    int32_t length;
    int32_t color;
    bool operator==(const PaintOp&) const = default;
};

// "text (43,2) rgb(255,0,0)", "back (46,8) rgb(243,179,255)".
std::string ToString(const PaintOp& op);

// A fading colour of one tick: ColorAttenuation(colour, counter, hold time) of the zentrik library for
// a counter above 0. The result depends on the counter alone, and the rows of a table share a few
// counter values (bytes that changed in the same frame, every held byte at the hold time), so each
// value is asked of the library once per tick.
class FadeColour {
  public:
    FadeColour(platform::ZentrikApi& zentrik, int32_t color, int32_t hold_time)
        : zentrik_(zentrik), color_(color), hold_time_(hold_time) {}

    int32_t At(int32_t counter) {
        Entry& entry = cache_[static_cast<uint32_t>(counter) / kViewTimerInterval % kEntries];
        if (entry.counter != counter) {
            entry.counter = counter;
            entry.color = zentrik_.ColorAttenuation(color_, counter, hold_time_);
        }
        return entry.color;
    }

  private:
    struct Entry {
        int32_t counter = 0;  // 0: empty (only counters above 0 are asked for)
        int32_t color = 0;
    };
    // Counters step by the interval, so consecutive fade positions fill consecutive entries: 2048
    // entries hold every position of the default 60 s fade.
    static constexpr uint32_t kEntries = 2048;

    platform::ZentrikApi& zentrik_;
    int32_t color_;
    int32_t hold_time_;
    std::array<Entry, kEntries> cache_{};
};

// What a row that the text pass has just written shows, beyond its spans and counters.
struct WrittenRow {
    int32_t id;        // the identifier, which the markers are compared with
    int32_t data_at;   // position of the data area (the blank before byte 1)
    uint8_t dlc;       // the data length the row was written with
    uint8_t blackout;  // the row's blackout flag after its period cell
    bool marked;       // whether a marker lies on the identifier (AppendDataArea's result)
};

// The colour pass of one tick. The text pass hands over each row as soon as it is written, while its
// state is at hand, and the row's operations are kept in table order: the changed bytes that the row
// shows and whose fade runs (when t_DataChangeColorEnable is 1), the period (the fading late colour
// while not blacked out, else the blackout colour), then the markers on the row's identifier whose
// first byte the row shows, in marker order, each over the row's own bytes. Once the tick's text is
// in the hidden box, Apply paints them there in that order: for each the selection start, the
// selection length, then the colour.
//
// Every span it paints was written in the same tick: a byte's span whenever its counter is above 0
// and the row shows it, the period's whenever the period cell will be coloured.
class ColourPass {
  public:
    // rows: about how many rows the table will have.
    ColourPass(const settings::ELM327_Info& device, platform::ZentrikApi& zentrik, const MarkerTable& markers,
               size_t rows);

    void AddRow(const RowViewState& view, const WrittenRow& row);

    // Paints every operation on the box that holds the tick's text; when given a log, also copies
    // them there.
    void Apply(platform::RichText& box, std::vector<PaintOp>* log) const;

  private:
    bool bytes_on_;
    FadeColour byte_colour_;
    bool late_on_;
    FadeColour late_colour_;
    bool blackout_on_;
    int32_t blackout_colour_;
    const MarkerTable& markers_;
    std::vector<PaintOp> ops_;
};

// The view timer during a tick: off from the start of the tick, and on again when the tick ends,
// however it ends, while the connection runs (RxFlag exactly 1, read at the end).
class TimerOffForTick {
  public:
    TimerOffForTick(platform::ViewTimer& timer, const int32_t& rx_flag) : timer_(timer), rx_flag_(rx_flag) {
        timer_.SetEnabled(false);
    }
    TimerOffForTick(const TimerOffForTick&) = delete;
    TimerOffForTick& operator=(const TimerOffForTick&) = delete;
    ~TimerOffForTick() {
        if (rx_flag_ == 1) {
            timer_.SetEnabled(true);
        }
    }

  private:
    platform::ViewTimer& timer_;
    const int32_t& rx_flag_;
};

// The frame that the table ticks share. Made when the timer fires: it reads the tick time, switches
// the timer off for the tick and starts the text with the header line. Each listed row is written by
// WriteRow; Finish appends the footer, sets the text into the hidden box and runs the colour pass.
// When it goes, at the end of the tick or on a failure, it switches the timer on again while the
// connection runs.
class TableTick {
  public:
    TableTick(platform::ZentrikApi& zentrik, platform::ViewTimer& timer, const int32_t& rx_flag,
              const settings::ELM327_Info& device, std::u16string_view header, const std::string& footer,
              size_t rows);

    // One listed row: head(RowText&) writes the row head, then come the data area and the blackout
    // test, and period(RowText&) writes the period cell with the line end. row is the row's view
    // state; markers on id record their spans in marker_spans.
    template <typename Head, typename Period>
    void WriteRow(adapters::ReceiveRecord& rec, RowViewState& row, int32_t id, MarkerSpans& marker_spans,
                  Head&& head, Period&& period) {
        RowText text(text_);
        head(text);
        const int32_t data_at = text.Position();
        const bool marked =
            AppendDataArea(text, rec, row, id, markers_, marker_spans, device_.t_DataChangeColorTime);
        BlackoutStep(rec, now_, device_.t_MsgBlackout_Ratio);
        period(text);
        text.AppendTo(text_);
        colours_.AddRow(row, {id, data_at, rec.DLC, rec.BlackoutON, marked});
    }

    // The footer, the hand-over of the text to the box, and the colour pass on it (every operation
    // also goes to log when one is given).
    void Finish(platform::RichText& box, std::vector<PaintOp>* log);

  private:
    const double now_;  // the tick time, read before the timer is switched off
    TimerOffForTick timer_off_;
    const settings::ELM327_Info& device_;
    const MarkerTable markers_;
    std::u16string footer_;
    TableText text_;
    ColourPass colours_;
};

}  // namespace view
