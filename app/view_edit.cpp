#include "app/view_edit.h"

#include <chrono>

#include "platform/rtf.h"
#include "platform/text_codec.h"

namespace app {
namespace {

// When an item is enabled, on each side of the selection rule.
enum class When { Never, Always, TextNotEmpty, CanUndo, ClipboardText };

// One row per item, indexed by the value of ViewItem, so the rows must stay in the order of that
// enumeration. A row left out at the end would be zero, which is Never on both sides, and its item
// would stay disabled.
struct ItemRule {
    When with_selection;
    When without_selection;
};

// By ViewItem.
constexpr std::array<ItemRule, kViewItemCount> kItemRules = {{
    {When::Never, When::TextNotEmpty},   // All_Copy
    {When::Never, When::CanUndo},        // Ctrl_Z
    {When::Always, When::Never},         // Ctrl_X
    {When::Always, When::Never},         // Ctrl_C
    {When::Never, When::ClipboardText},  // Ctrl_V
    {When::Always, When::Never},         // DEL
    {When::Always, When::Never},         // Text_Red
    {When::Always, When::Never},         // Text_Blue
    {When::Always, When::Never},         // Text_Black
    {When::Always, When::Never},         // Marker_Pink
    {When::Always, When::Never},         // Marker_Yellow
    {When::Always, When::Never},         // Marker_black
    {When::Always, When::Never},         // Marker_white
    {When::Never, When::Always},         // Date
}};

bool Holds(When when, const ViewFacts& facts) {
    switch (when) {
        case When::Never:
            return false;
        case When::Always:
            return true;
        case When::TextNotEmpty:
            return !facts.text_empty;
        case When::CanUndo:
            return facts.can_undo;
        case When::ClipboardText:
            return facts.clipboard_text;
    }
    // Reached only by a value outside the enumeration.
    return false;
}

// Links a colour item to its value and to the side it paints, background or text. Red is the
// lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
struct Paint {
    ViewItem item;
    bool background;
    uint32_t color;
};

// The text colours and the background markers.
constexpr Paint kPaints[] = {
    {ViewItem::Text_Red, false, 0x0000FF},
    {ViewItem::Text_Blue, false, 0xFF0000},
    {ViewItem::Text_Black, false, 0x000000},
    {ViewItem::Marker_Pink, true, ColorValue(255, 211, 248)},
    {ViewItem::Marker_Yellow, true, ColorValue(255, 250, 163)},
    {ViewItem::Marker_black, true, ColorValue(0, 0, 0)},
    {ViewItem::Marker_white, true, ColorValue(255, 255, 255)},
};

// Sunday first.
constexpr std::u16string_view kWeekdays = u"日月火水木金土";

// Appends value in decimal, padded with zeros on the left to width: 3 with width 2 gives 03. The
// do loop runs at least once, so 0 still yields a digit. A longer number is not cut, and value
// must not be negative.
void Digits(std::u16string& s, int value, int width) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    if (static_cast<int>(digits.size()) < width) {
        s.append(static_cast<size_t>(width) - digits.size(), u'0');
    }
    s += digits;
}

// Rich text beyond the reader's bound is not read: the user gets the plain text, and is told so.
std::optional<std::string> Paste(ViewEditor& view, const ViewClipboard& clipboard) {
    const std::optional<std::string> rtf = clipboard.Rtf();
    if (rtf) {
        if (const std::optional<platform::RichText> doc = platform::ReadRtf(*rtf)) {
            view.ReplaceSelection(*doc);
            return std::nullopt;
        }
    }
    const std::optional<std::u16string> text = clipboard.Text();
    if (!text) {
        return std::nullopt;
    }
    view.ReplaceSelection(*text);
    if (!rtf || rtf->size() <= platform::kRtfMaxInputBytes) {
        return std::nullopt;
    }
    return "クリップボードの書式付きテキストは大きすぎるため（64 MB まで）、文字だけを貼り付けました。";
}

// Copies run by run, because Append takes one pair of colours for each piece. Characters that no
// run covers would be lost.
void AppendDocument(platform::RichText& out, const platform::RichText& fragment) {
    const std::u16string_view text = fragment.Text();
    for (const platform::RichRun& run : fragment.Runs()) {
        out.Append(text.substr(static_cast<size_t>(run.start), static_cast<size_t>(run.length)), run.color,
                   run.back);
    }
}

}  // namespace

// With a selection, Ctrl_C is Always and comes out true while All_Copy is Never and comes out
// false. Without one, All_Copy depends on the view holding text.
ViewItemStates ViewMenuStates(const ViewFacts& facts) {
    ViewItemStates states{};
    for (size_t i = 0; i < kViewItemCount; ++i) {
        const ItemRule& rule = kItemRules[i];
        states[i] = Holds(facts.selection ? rule.with_selection : rule.without_selection, facts);
    }
    return states;
}

ViewFacts FactsOf(const ViewEditor& view, const ViewClipboard& clipboard) {
    return ViewFacts{
        .selection = view.HasSelection(),
        .text_empty = view.Empty(),
        .can_undo = view.CanUndo(),
        .clipboard_text = clipboard.HasText(),
    };
}

std::optional<std::string> RunViewItem(ViewItem item, ViewEditor& view, ViewClipboard& clipboard,
                                       const logging::Clock& clock) {
    switch (item) {
        case ViewItem::All_Copy:
            clipboard.Put(view.Whole());
            break;
        case ViewItem::Ctrl_C:
            clipboard.Put(view.Selected());
            break;
        case ViewItem::Ctrl_X:
            clipboard.Put(view.Selected());
            view.ReplaceSelection(std::u16string_view());
            break;
        case ViewItem::Ctrl_V:
            return Paste(view, clipboard);
        case ViewItem::DEL:
            view.ReplaceSelection(std::u16string_view());
            break;
        case ViewItem::Ctrl_Z:
            view.Undo();
            break;
        case ViewItem::Date:
            view.ReplaceSelection(DateInsertText(clock.Now()));
            break;
        default:
            for (const Paint& paint : kPaints) {
                if (paint.item == item) {
                    if (paint.background) {
                        view.SetSelBackColor(paint.color);
                    } else {
                        view.SetSelColor(paint.color);
                    }
                }
            }
            break;
    }
    return std::nullopt;
}

std::u16string DateInsertText(const logging::LocalTime& t) {
    namespace chrono = std::chrono;
    // The weekday is worked out from the date, not taken from the clock. c_encoding counts from
    // Sunday as 0, matching kWeekdays: 21 March 2015 is a Saturday, so index 6 picks the last
    // character.
    const chrono::year_month_day date{chrono::year(t.year), chrono::month(static_cast<unsigned>(t.month)),
                                      chrono::day(static_cast<unsigned>(t.day))};
    const unsigned weekday = chrono::weekday(chrono::sys_days(date)).c_encoding();
    std::u16string s;
    Digits(s, t.year, 4);
    s += u'年';
    Digits(s, t.month, 2);
    s += u'月';
    Digits(s, t.day, 2);
    s += u'日';
    s += u'(';
    s += kWeekdays[weekday];
    s += u") ";
    Digits(s, t.hour, 2);
    s += u':';
    Digits(s, t.minute, 2);
    s += u' ';
    return s;
}

void RichTextEditor::ReplaceSelection(std::u16string_view text) {
    // The new text takes the colours of the first selected character, or of the one before the caret.
    const int32_t at = doc_.SelLength() > 0 ? doc_.SelStart() : doc_.SelStart() - 1;
    uint32_t color = platform::kAutoColor;
    uint32_t back = platform::kAutoColor;
    // A caret at the start gives -1, and the automatic colours stay. A caret at the end of five
    // characters gives 4, the last one.
    if (at >= 0 && at < doc_.Length()) {
        color = doc_.ColorAt(at);
        back = doc_.BackAt(at);
    }
    doc_.ReplaceSelection(text, color, back);
}

// Rebuilds the document from the part before the selection, the new fragment and the part after
// it. With 2 to 5 selected in ten characters, a fragment of four gives 2 + 4 + 5 = 11 characters
// and a caret at 6. Both slices are taken before doc_ is overwritten.
void RichTextEditor::ReplaceSelection(const platform::RichText& formatted) {
    const int32_t start = doc_.SelStart();
    const int32_t end = start + doc_.SelLength();
    platform::RichText out = doc_.Slice(0, start);
    AppendDocument(out, formatted);
    AppendDocument(out, doc_.Slice(end, doc_.Length() - end));
    out.Select(start + formatted.Length(), 0);
    doc_ = std::move(out);
}

}  // namespace app
