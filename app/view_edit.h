// The table view's edit menu without any window: which items are enabled, what each item does to
// the view and the clipboard, the date text it inserts and the colours it paints.
//
// The view is either face of the table view (the editor while idle, the live table while
// connected); both implement ViewEditor. The clipboard is the system's, or a test's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "logging/log_environment.h"
#include "platform/rich_text.h"

namespace app {

// The items of the view's pop-up menu that do something, in menu order.
enum class ViewItem : size_t {
    All_Copy,
    Ctrl_Z,
    Ctrl_X,
    Ctrl_C,
    Ctrl_V,
    DEL,
    Text_Red,
    Text_Blue,
    Text_Black,
    Marker_Pink,
    Marker_Yellow,
    Marker_black,
    Marker_white,
    Date,
};
inline constexpr size_t kViewItemCount = 14;

// What the enabled states depend on.
struct ViewFacts {
    bool selection = false;  // at least one character selected
    bool text_empty = true;
    bool can_undo = false;
    bool clipboard_text = false;
};

using ViewItemStates = std::array<bool, kViewItemCount>;

// The enabled state of every item for the view as it is now.
ViewItemStates ViewMenuStates(const ViewFacts& facts);

// The colour value of red, green and blue (red + 256 * green + 65536 * blue).
constexpr uint32_t ColorValue(int red, int green, int blue) {
    return static_cast<uint32_t>(red) + 256u * static_cast<uint32_t>(green) +
           65536u * static_cast<uint32_t>(blue);
}

// The colours of the clause that the input method is converting: black text on white.
inline constexpr uint32_t kImeTargetClauseText = 0x000000;
inline constexpr uint32_t kImeTargetClauseBack = 0xFFFFFF;

// One face of the table view. Positions and texts are those of the rich-text document (a line end
// is CR LF).
class ViewEditor {
  public:
    virtual ~ViewEditor() = default;
    virtual bool HasSelection() const = 0;
    virtual bool Empty() const = 0;
    virtual platform::RichText Whole() const = 0;
    virtual platform::RichText Selected() const = 0;
    // Replace the selection and leave the caret after the new text: plain text takes the format
    // at the selection, a document brings its own colours.
    virtual void ReplaceSelection(std::u16string_view text) = 0;
    virtual void ReplaceSelection(const platform::RichText& formatted) = 0;
    virtual void SetSelColor(uint32_t color) = 0;
    virtual void SetSelBackColor(uint32_t color) = 0;
    virtual bool CanUndo() const = 0;
    virtual void Undo() = 0;
};

class ViewClipboard {
  public:
    virtual ~ViewClipboard() = default;
    // Empties the clipboard and puts the fragment on it as plain text and as rich text.
    virtual void Put(const platform::RichText& fragment) = 0;
    virtual bool HasText() const = 0;
    // The rich text on the clipboard, as RTF bytes; nothing when it holds none.
    virtual std::optional<std::string> Rtf() const = 0;
    virtual std::optional<std::u16string> Text() const = 0;
};

ViewFacts FactsOf(const ViewEditor& view, const ViewClipboard& clipboard);

// Runs the item's action on the view. Pasted rich text is read by our bounded RTF reader; rich text
// that it cannot read is passed over for the plain text beside it. Returns what the user is to be
// told: that the clipboard's rich text was beyond the reader's bound and its plain text was pasted;
// nothing otherwise.
std::optional<std::string> RunViewItem(ViewItem item, ViewEditor& view, ViewClipboard& clipboard,
                                       const logging::Clock& clock);

// The text that the date item inserts: "2015年03月21日(土) 16:35 " (UTF-16).
std::u16string DateInsertText(const logging::LocalTime& t);

// The view over a document of its own (the live face, and tests). It has no undo history.
class RichTextEditor : public ViewEditor {
  public:
    explicit RichTextEditor(platform::RichText& doc) : doc_(doc) {}
    bool HasSelection() const override { return doc_.SelLength() > 0; }
    bool Empty() const override { return doc_.Length() == 0; }
    platform::RichText Whole() const override { return doc_; }
    platform::RichText Selected() const override { return doc_.Slice(doc_.SelStart(), doc_.SelLength()); }
    void ReplaceSelection(std::u16string_view text) override;
    void ReplaceSelection(const platform::RichText& formatted) override;
    void SetSelColor(uint32_t color) override { doc_.SetSelColor(color); }
    void SetSelBackColor(uint32_t color) override { doc_.SetSelBackColor(color); }
    bool CanUndo() const override { return false; }
    void Undo() override {}

  private:
    platform::RichText& doc_;
};

}  // namespace app
