// The in-memory rich-text document behind the table views, lglist.dat, snapshots and the clipboard.
//
// The text is UTF-16; a line ends in CR LF and both characters count as positions, so positions are
// the same as those the renderers record in their text builder. Every character has a text colour and
// a background colour, each a colour value (red + 256 * green + 65536 * blue) or kAutoColor (the
// default text colour, or no background).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr uint32_t kAutoColor = 0xFFFFFFFFu;

struct RichFont {
    std::string name = "ＭＳ ゴシック";  // UTF-8
    int half_points = 18;                // 9 point
    int charset = 128;                   // Shift JIS
    bool operator==(const RichFont&) const = default;
};

// One stretch of characters that share both colours.
struct RichRun {
    int32_t start = 0;
    int32_t length = 0;
    uint32_t color = kAutoColor;
    uint32_t back = kAutoColor;
    bool operator==(const RichRun&) const = default;
};

class RichText {
  public:
    RichText() = default;

    // The whole text. Setting it gives every character the default format and selects nothing.
    const std::u16string& Text() const { return text_; }
    void SetText(std::u16string text);
    int32_t Length() const { return static_cast<int32_t>(text_.size()); }

    // Selection. The start is clamped to 0..Length(); the length to 0..Length()-start (a negative
    // length selects nothing).
    int32_t SelStart() const { return sel_start_; }
    int32_t SelLength() const { return sel_length_; }
    void SetSelStart(int32_t start);
    void SetSelLength(int32_t length);
    void Select(int32_t start, int32_t length);

    // Colours of the selected characters.
    void SetSelColor(uint32_t color);
    void SetSelBackColor(uint32_t color);

    uint32_t ColorAt(int32_t pos) const { return color_[pos]; }
    uint32_t BackAt(int32_t pos) const { return back_[pos]; }

    // Replaces the selection with text in one format and leaves the caret after it.
    void ReplaceSelection(std::u16string_view text, uint32_t color = kAutoColor, uint32_t back = kAutoColor);

    // Appends text in one format at the end (the selection is unchanged).
    void Append(std::u16string_view text, uint32_t color = kAutoColor, uint32_t back = kAutoColor);

    // Maximal runs of equal colours, in order; empty for an empty document.
    std::vector<RichRun> Runs() const;

    // A copy of characters [start, start + length) with their colours; the range is clamped.
    RichText Slice(int32_t start, int32_t length) const;

    const RichFont& Font() const { return font_; }
    void SetFont(RichFont font) { font_ = std::move(font); }

    // The document as RTF (code page 932), and replacing the document from RTF. A document that
    // cannot be read leaves this one unchanged and returns false.
    std::string TextRTF() const;
    bool SetTextRTF(std::string_view rtf);

    bool operator==(const RichText& other) const {
        return text_ == other.text_ && color_ == other.color_ && back_ == other.back_ && font_ == other.font_;
    }

  private:
    std::u16string text_;
    std::vector<uint32_t> color_;
    std::vector<uint32_t> back_;
    RichFont font_;
    int32_t sel_start_ = 0;
    int32_t sel_length_ = 0;
};

}  // namespace platform
