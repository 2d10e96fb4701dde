/*
 * Edits and reads a document held as three parallel arrays, with one entry per UTF-16 unit for the
 * text, its colour and its background. Every edit that changes the length resizes all three
 * together, because positions in one array index the others. The selection is clamped when it is
 * set, so colouring and replacing use it unchecked. RTF is read into a separate document, which
 * takes the place of this one only on success.
 */
#include "platform/rich_text.h"

#include <algorithm>
#include <utility>

#include "platform/rtf.h"

namespace platform {
namespace {

// Colour values keep 24 bits; kAutoColor stays as it is.
uint32_t NormalColor(uint32_t color) {
    // Masking kAutoColor as well would turn it into 0xFFFFFF, plain white. For other values the
    // top byte is dropped, so 0x010000FF is stored as 0x0000FF and joins a run of that red.
    return color == kAutoColor ? color : (color & 0xFFFFFFu);
}

}  // namespace

void RichText::SetText(std::u16string text) {
    text_ = std::move(text);
    color_.assign(text_.size(), kAutoColor);
    back_.assign(text_.size(), kAutoColor);
    sel_start_ = 0;
    sel_length_ = 0;
}

// As in the rich-text box the views were written for, moving the start makes the selection an
// insertion point.
void RichText::SetSelStart(int32_t start) {
    Select(start, 0);
}

void RichText::SetSelLength(int32_t length) {
    sel_length_ = std::clamp(length, int32_t{0}, Length() - sel_start_);
}

void RichText::Select(int32_t start, int32_t length) {
    // The start comes first because the length's limit depends on it: in a text of 10, Select(8,
    // 5) gives start 8 and length 2.
    sel_start_ = std::clamp(start, int32_t{0}, Length());
    SetSelLength(length);
}

void RichText::SetSelColor(uint32_t color) {
    const auto first = color_.begin() + sel_start_;
    std::fill(first, first + sel_length_, NormalColor(color));
}

void RichText::SetSelBackColor(uint32_t color) {
    const auto first = back_.begin() + sel_start_;
    std::fill(first, first + sel_length_, NormalColor(color));
}

void RichText::ReplaceSelection(std::u16string_view text, uint32_t color, uint32_t back) {
    const auto start = static_cast<size_t>(sel_start_);
    const auto removed = static_cast<size_t>(sel_length_);
    text_.replace(start, removed, text);
    const auto replace = [&](std::vector<uint32_t>& v, uint32_t value) {
        const auto first = v.begin() + static_cast<ptrdiff_t>(start);
        v.erase(first, first + static_cast<ptrdiff_t>(removed));
        // begin() is taken again because erase has invalidated `first`.
        v.insert(v.begin() + static_cast<ptrdiff_t>(start), text.size(), NormalColor(value));
    };
    replace(color_, color);
    replace(back_, back);
    sel_start_ = static_cast<int32_t>(start + text.size());
    sel_length_ = 0;
}

void RichText::Append(std::u16string_view text, uint32_t color, uint32_t back) {
    text_.append(text);
    color_.insert(color_.end(), text.size(), NormalColor(color));
    back_.insert(back_.end(), text.size(), NormalColor(back));
}

std::vector<RichRun> RichText::Runs() const {
    const size_t n = text_.size();
    const uint32_t* color = color_.data();
    const uint32_t* back = back_.data();
    size_t count = n == 0 ? 0 : 1;
    for (size_t i = 1; i < n; ++i) {
        // Must count the same breaks as the loop below, which writes through `run` without a
        // bounds check. Colours A A B give 2, for the runs (0, 2) and (2, 1).
        count += (color[i] != color[i - 1]) | (back[i] != back[i - 1]);
    }
    std::vector<RichRun> runs(count);
    RichRun* run = runs.data();
    size_t start = 0;
    for (size_t i = 1; i <= n; ++i) {
        // i == n closes the last run and is tested first, so that color[n] is never read.
        if (i == n || color[i] != color[start] || back[i] != back[start]) {
            *run++ = RichRun{static_cast<int32_t>(start), static_cast<int32_t>(i - start), color[start],
                             back[start]};
            start = i;
        }
    }
    return runs;
}

RichText RichText::Slice(int32_t start, int32_t length) const {
    start = std::clamp(start, int32_t{0}, Length());
    // Measured from the clamped start, so Slice(-2, 3) gives the first three characters, not one.
    length = std::clamp(length, int32_t{0}, Length() - start);
    RichText out;
    out.font_ = font_;
    out.text_.assign(text_, static_cast<size_t>(start), static_cast<size_t>(length));
    out.color_.assign(color_.begin() + start, color_.begin() + start + length);
    out.back_.assign(back_.begin() + start, back_.begin() + start + length);
    return out;
}

std::string RichText::TextRTF() const {
    return WriteRtf(*this);
}

bool RichText::SetTextRTF(std::string_view rtf) {
    std::optional<RichText> doc = ReadRtf(rtf);
    if (!doc) {
        return false;
    }
    *this = std::move(*doc);
    sel_start_ = 0;
    sel_length_ = 0;
    return true;
}

}  // namespace platform
