// How outside table text reaches the view: lglist.dat loaded at start, and the edit menu's items
// (paste of the clipboard's RTF or plain text, copy, cut, delete, colours, the date) run on the
// view's document as the live face runs them, with any bytes in lglist.dat and on the clipboard.
//
// Property: no crash; after every item the document is whole (its runs cover its text, the
// selection lies inside it); a paste puts exactly the clipboard's document (or its plain text, in
// the colours at the caret) in place of the selection and leaves the caret after it; what a copy
// puts on the clipboard reads back as the copied text and colours; and the document saved as
// lglist.dat loads back the same. A line end comes back as CR LF in the colours of its first
// character: the one line end that RTF has.
//
// Input: [2-byte length, lglist.dat][2-byte length, clipboard RTF][2-byte length, clipboard text
// as UTF-16], then the items: pairs of bytes (item, selection change).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "app/view_edit.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/log_fakes.h"
#include "platform/rtf.h"
#include "settings/loglist_file.h"

namespace {

using fuzzsupport::Check;
using fuzzsupport::FixedClock;
using platform::RichText;

// The clipboard as a program on the desktop fills it: RTF and plain text, each optional.
class Clipboard : public app::ViewClipboard {
  public:
    std::optional<std::string> rtf;
    std::optional<std::u16string> text;
    void Put(const RichText& fragment) override {
        rtf = platform::WriteRtf(fragment);
        text = fragment.Text();
    }
    bool HasText() const override { return text.has_value(); }
    std::optional<std::string> Rtf() const override { return rtf; }
    std::optional<std::u16string> Text() const override { return text; }
};

class Input {
  public:
    Input(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
    std::string_view Part() {
        const size_t length = Byte() | Byte() << 8;
        const std::string_view part = rest_.substr(0, length);
        rest_.remove_prefix(part.size());
        return part;
    }
    size_t Byte() {
        if (rest_.empty()) {
            return 0;
        }
        const auto b = static_cast<uint8_t>(rest_[0]);
        rest_.remove_prefix(1);
        return b;
    }
    bool empty() const { return rest_.empty(); }

  private:
    std::string_view rest_;
};

void CheckWhole(const RichText& doc) {
    int32_t next = 0;
    for (const platform::RichRun& run : doc.Runs()) {
        Check(run.start == next && run.length > 0, "the runs cover the text one after another");
        next += run.length;
    }
    Check(next == doc.Length(), "the runs cover the whole text");
    Check(doc.SelStart() >= 0 && doc.SelStart() <= doc.Length() && doc.SelLength() >= 0 &&
              doc.SelLength() <= doc.Length() - doc.SelStart(),
          "the selection lies inside the text");
}

bool SameCharacters(const RichText& a, const RichText& b) {
    if (a.Text() != b.Text()) {
        return false;
    }
    for (int32_t i = 0; i < a.Length(); ++i) {
        if (a.ColorAt(i) != b.ColorAt(i) || a.BackAt(i) != b.BackAt(i)) {
            return false;
        }
    }
    return true;
}

// The document as RTF gives it back: every line end CR LF, in the colours of its first character.
RichText LineEndsAsRtf(const RichText& doc) {
    RichText out;
    const std::u16string& text = doc.Text();
    for (int32_t i = 0; i < doc.Length(); ++i) {
        const char16_t c = text[static_cast<size_t>(i)];
        if (c == u'\r' || c == u'\n') {
            out.Append(u"\r\n", doc.ColorAt(i), doc.BackAt(i));
            if (c == u'\r' && i + 1 < doc.Length() && text[static_cast<size_t>(i) + 1] == u'\n') {
                ++i;
            }
        } else {
            out.Append(std::u16string_view(&c, 1), doc.ColorAt(i), doc.BackAt(i));
        }
    }
    return out;
}

// The document with the selection replaced by a fragment.
RichText Replaced(const RichText& doc, const RichText& fragment) {
    RichText out = doc.Slice(0, doc.SelStart());
    for (const RichText& part : {fragment, doc.Slice(doc.SelStart() + doc.SelLength(), doc.Length())}) {
        for (int32_t i = 0; i < part.Length(); ++i) {
            out.Append(std::u16string_view(part.Text()).substr(static_cast<size_t>(i), 1), part.ColorAt(i),
                       part.BackAt(i));
        }
    }
    return out;
}

void CheckPaste(const RichText& before, const RichText& after, const Clipboard& clipboard) {
    std::optional<RichText> pasted = clipboard.rtf ? platform::ReadRtf(*clipboard.rtf) : std::nullopt;
    if (!pasted && clipboard.text) {
        // Plain text takes the colours of the first selected character, or of the one before it.
        const int32_t at = before.SelLength() > 0 ? before.SelStart() : before.SelStart() - 1;
        pasted.emplace();
        pasted->Append(*clipboard.text,
                       at >= 0 && at < before.Length() ? before.ColorAt(at) : platform::kAutoColor,
                       at >= 0 && at < before.Length() ? before.BackAt(at) : platform::kAutoColor);
    }
    if (!pasted) {
        Check(SameCharacters(after, before), "a paste of nothing changes nothing");
        return;
    }
    Check(SameCharacters(after, Replaced(before, *pasted)),
          "a paste replaces the selection with the clipboard's text");
    Check(after.SelStart() == before.SelStart() + pasted->Length() && after.SelLength() == 0,
          "a paste leaves the caret after the pasted text");
}

void CheckCopy(const RichText& fragment, const Clipboard& clipboard) {
    const std::optional<RichText> back = platform::ReadRtf(*clipboard.rtf);
    Check(back && SameCharacters(*back, LineEndsAsRtf(fragment)),
          "what a copy puts on the clipboard reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in(data, size);
    const std::filesystem::path folder = fuzzsupport::WorkFolder();
    {
        const std::string_view lglist = in.Part();
        std::ofstream(folder / settings::kLogListFileName, std::ios::binary | std::ios::trunc)
            .write(lglist.data(), static_cast<std::streamsize>(lglist.size()));
    }
    RichText doc;
    settings::LogList_Load(doc, folder);
    CheckWhole(doc);

    Clipboard clipboard;
    if (const std::string_view rtf = in.Part(); !rtf.empty()) {
        clipboard.rtf = std::string(rtf);
    }
    if (const std::string_view text = in.Part(); !text.empty()) {
        std::u16string units(text.size() / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i) {
            units[i] = static_cast<char16_t>(static_cast<uint8_t>(text[2 * i]) |
                                             static_cast<uint8_t>(text[2 * i + 1]) << 8);
        }
        clipboard.text = std::move(units);
    }

    const FixedClock clock;
    app::RichTextEditor editor(doc);
    for (int step = 0; step < 8 && !in.empty(); ++step) {
        const auto item = static_cast<app::ViewItem>(in.Byte() % app::kViewItemCount);
        // The selection: kept, or from a place in the text over a length, both of any sign.
        if (const size_t change = in.Byte(); change != 0) {
            const auto start = static_cast<int32_t>(change & 0x0F) * doc.Length() / 8 - 1;
            doc.Select(start, static_cast<int32_t>(change >> 4) - 2);
        }
        // An item runs only when it is enabled, as the menu and its keys run it.
        if (!app::ViewMenuStates(app::FactsOf(editor, clipboard))[static_cast<size_t>(item)]) {
            continue;
        }
        const RichText before = doc;
        app::RunViewItem(item, editor, clipboard, clock);
        CheckWhole(doc);
        switch (item) {
            case app::ViewItem::Ctrl_V:
                CheckPaste(before, doc, clipboard);
                break;
            case app::ViewItem::All_Copy:
                CheckCopy(before, clipboard);
                break;
            case app::ViewItem::Ctrl_C:
            case app::ViewItem::Ctrl_X:
                CheckCopy(before.Slice(before.SelStart(), before.SelLength()), clipboard);
                break;
            default:
                break;
        }
    }

    // Saved at closing and loaded at the next start.
    settings::LogList_Save(doc, folder);
    RichText back;
    settings::LogList_Load(back, folder);
    Check(SameCharacters(back, LineEndsAsRtf(doc)), "lglist.dat loads back the document it saved");
    return 0;
}
