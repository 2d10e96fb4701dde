#include "view/tick_frame.h"

#include <utility>

#include "platform/text_codec.h"

namespace view {

TimerOffForTick::TimerOffForTick(platform::ViewTimer& timer, const int32_t& rx_flag)
    : timer_(timer), rx_flag_(rx_flag) {
    timer_.SetEnabled(false);
}

// Reads the live flag: 1 at the start but 0 by now leaves the timer off.
TimerOffForTick::~TimerOffForTick() {
    if (rx_flag_ == 1) {
        timer_.SetEnabled(true);
    }
}

TableTick::TableTick(platform::ZentrikApi& zentrik, platform::ViewTimer& timer, const int32_t& rx_flag,
                     const settings::ELM327_Info& device, std::u16string_view header,
                     const std::string& footer, size_t rows)
    : now_(zentrik.zk_timeGetTime()),
      timer_off_(timer, rx_flag),
      device_(device),
      markers_(MarkerTable::FromSettings(device)),
      footer_(platform::Utf8ToUtf16(footer)),
      colours_(device, zentrik, markers_, rows) {
    text_.Append(header);
    text_.AppendAscii("\r\n");
}

// Call once, after the last row, because text_ is moved from; colouring needs the text already in
// the box.
void TableTick::Finish(platform::RichText& box, std::vector<PaintOp>* log) {
    text_.Append(footer_);
    box.SetText(std::move(text_).Take());
    colours_.Apply(box, log);
}

}  // namespace view
