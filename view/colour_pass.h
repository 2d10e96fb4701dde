// The colour pass of a table tick. Each row goes to the colour pass as soon as the text pass has
// written it, and the colour pass paints, once the text is in the hidden box, exactly the rows of
// this tick's text, and on each of them only spans written in this tick.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/rich_text.h"
#include "platform/zentrik_api.h"
#include "settings/elm327_info.h"
#include "view/markers.h"
#include "view/view_state.h"

namespace view {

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

}  // namespace view
