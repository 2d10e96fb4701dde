// A reader of .xlsx files written from the published formats, not from our writer: the zip archive
// (end record, central directory, local headers, stored or deflated data with its CRC) and the XML
// of its parts. Every XML part must be well-formed (UTF-8 of XML characters only, tags nested,
// attributes quoted, references defined); the first sheet is found through the workbook's
// relationships and read through the shared strings, texts unescaped as the format says (_xHHHH_),
// and a number cell must hold a finite number in the lexical form of xsd:double.
#include <zlib.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/readers/sheet_cells.h"

namespace fuzzread {
namespace {

// Unpacks the whole archive into memory, parses its XML parts into trees of Element, and then
// walks those trees to the cells. Unzip, XmlParser and ReadBook run in that order, and ReadBook
// keeps the trees in a map, so the Element pointers it follows stay valid until it returns. The
// shared strings are loaded before the sheet, since cells name them by index. A broken rule at one
// of these stages throws a Failure through Fail, and ReadXlsx hands its text back in place of
// cells.
struct Failure {
    std::string what;
};

[[noreturn]] void Fail(std::string what) {
    throw Failure{std::move(what)};
}

// Goes from the highest byte down, so the first byte ends lowest: 50 4B 05 06 gives 0x06054b50.
// Callers ask for 2 or 4 bytes.
uint32_t Le(std::string_view s, size_t at, int bytes) {
    if (at + bytes > s.size()) {
        Fail("zip: read past the end");
    }
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | static_cast<uint8_t>(s[at + i]);
    }
    return v;
}

// ---- zip ----

std::map<std::string, std::string> Unzip(std::string_view zip) {
    constexpr size_t kEnd = 22;
    if (zip.size() < kEnd) {
        Fail("zip: too short");
    }
    size_t end = std::string_view::npos;
    // Searches backwards from the last place where the 22-byte record fits, over the longest
    // comment it can carry. The signature alone is not enough, as a comment may contain it: the
    // comment length must also end exactly at the file's end, so a 5-byte comment puts the record
    // 27 bytes before it.
    for (size_t at = zip.size() - kEnd + 1; at-- > 0 && zip.size() - at <= kEnd + 0xFFFF;) {
        if (Le(zip, at, 4) == 0x06054b50 && at + kEnd + Le(zip, at + 20, 2) == zip.size()) {
            end = at;
            break;
        }
    }
    if (end == std::string_view::npos) {
        Fail("zip: no end of central directory");
    }
    const uint32_t count = Le(zip, end + 10, 2);
    if (Le(zip, end + 4, 2) != 0 || Le(zip, end + 6, 2) != 0 || Le(zip, end + 8, 2) != count) {
        Fail("zip: spans disks");
    }
    size_t at = Le(zip, end + 16, 4);
    // The directory must end just where the end record starts, so a gap or an overlap between them
    // fails.
    if (at + Le(zip, end + 12, 4) != end) {
        Fail("zip: central directory size");
    }
    std::map<std::string, std::string> parts;
    for (uint32_t i = 0; i < count; ++i) {
        if (Le(zip, at, 4) != 0x02014b50) {
            Fail("zip: central directory entry");
        }
        const uint32_t method = Le(zip, at + 10, 2);
        const uint32_t crc = Le(zip, at + 16, 4);
        const uint32_t packed = Le(zip, at + 20, 4);
        const uint32_t size = Le(zip, at + 24, 4);
        const uint32_t name_length = Le(zip, at + 28, 2);
        const size_t local = Le(zip, at + 42, 4);
        if (at + 46 + name_length > zip.size()) {
            Fail("zip: name past the end");
        }
        const std::string name(zip.substr(at + 46, name_length));
        // Moves to the next entry: 46 fixed bytes, the name, the extra field and the comment. From
        // here on, at no longer belongs to this entry.
        at += 46 + name_length + Le(zip, at + 30, 2) + Le(zip, at + 32, 2);

        if (Le(zip, local, 4) != 0x04034b50 || Le(zip, local + 26, 2) != name_length ||
            zip.substr(local + 30, name_length) != name) {
            Fail("zip: local header of " + name);
        }
        // The extra field's length comes from the local header, because it may differ from the one
        // in the central directory.
        const size_t data = local + 30 + name_length + Le(zip, local + 28, 2);
        // The limit of 64 MiB is tested before the buffer is allocated, as the size is just a
        // number the file states.
        if (data + packed > zip.size() || size > (64u << 20)) {
            Fail("zip: data of " + name);
        }
        std::string out(size, '\0');
        if (method == 0) {
            if (packed != size) {
                Fail("zip: stored sizes of " + name);
            }
            out.assign(zip.substr(data, size));
        } else if (method == 8) {
            z_stream z{};
            // Negative window bits mean raw deflate data, which is how a zip stores it, without
            // zlib's header and checksum.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
                Fail("zip: inflate");
            }
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = size;
            const int r = inflate(&z, Z_FINISH);
            // One call must reach the end of the stream with both counters at 0, so the data
            // unpacks to exactly the stated size and leaves no packed bytes over. inflateEnd comes
            // before the failure so that its memory is freed.
            const bool whole = r == Z_STREAM_END && z.avail_out == 0 && z.avail_in == 0;
            inflateEnd(&z);
            if (!whole) {
                Fail("zip: deflated data of " + name);
            }
        } else {
            Fail("zip: method of " + name);
        }
        if (crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())) != crc) {
            Fail("zip: CRC of " + name);
        }
        if (!parts.emplace(name, std::move(out)).second) {
            Fail("zip: " + name + " twice");
        }
    }
    return parts;
}

// ---- XML ----

struct Element {
    std::string name;  // the local name, without a prefix
    // Names keep their prefix here, unlike the element's own, and values have their references
    // replaced.
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<Element>> children;
    std::string text;  // the character data directly inside

    // Finds an attribute with or without a prefix and gives the first match. "id" finds "r:id",
    // while "Id" does not find "sheetId", because the character before the match must be a colon.
    // The pointer is good as long as the element.
    const std::string* Attribute(std::string_view local) const {
        for (const auto& [n, v] : attributes) {
            if (n == local ||
                (n.size() > local.size() && n.ends_with(local) && n[n.size() - local.size() - 1] == ':')) {
                return &v;
            }
        }
        return nullptr;
    }
};

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The first byte tells the length, and the following ones carry six bits each: U+20AC becomes E2
// 82 AC. Reference tests its character with IsXmlChar before calling this.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The whole text must be UTF-8 of XML characters.
void CheckCharacters(std::string_view s) {
    if (!fuzzsupport::ForEachCodePoint(s, IsXmlChar)) {
        Fail("xml: not UTF-8 of XML characters");
    }
}

class XmlParser {
  public:
    explicit XmlParser(std::string_view s) : s_(s) {}

    std::unique_ptr<Element> Document() {
        // Done once for the whole part, so that the parser can go byte by byte: the marks it looks
        // for are ASCII, which does not occur inside a longer UTF-8 character.
        CheckCharacters(s_);
        Misc();
        if (!Peek("<") || Peek("</")) {
            Fail("xml: no root element");
        }
        auto root = ParseElement();
        Misc();
        if (i_ != s_.size()) {
            Fail("xml: content after the root element");
        }
        return root;
    }

  private:
    // i_ does not go past the end of s_, so substr does not throw; a remainder shorter than t
    // simply compares unequal.
    bool Peek(std::string_view t) const { return s_.substr(i_, t.size()) == t; }
    void Expect(std::string_view t) {
        if (!Peek(t)) {
            Fail("xml: expected " + std::string(t));
        }
        i_ += t.size();
    }
    void Skip(std::string_view until) {
        const size_t at = s_.find(until, i_);
        if (at == std::string_view::npos) {
            Fail("xml: unterminated " + std::string(until));
        }
        i_ = at + until.size();
    }
    void Blanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) {
            ++i_;
        }
    }
    // The declaration, comments, processing instructions and blanks around the root element.
    void Misc() {
        for (;;) {
            Blanks();
            if (Peek("<?")) {
                Skip("?>");
            } else if (Peek("<!--")) {
                Skip("-->");
            } else {
                return;
            }
        }
    }
    std::string Name() {
        const size_t start = i_;
        while (i_ < s_.size() && std::string_view(" \t\r\n/>=\"'<&").find(s_[i_]) == std::string_view::npos) {
            ++i_;
        }
        if (i_ == start) {
            Fail("xml: a name is missing");
        }
        return std::string(s_.substr(start, i_ - start));
    }
    static std::string Local(const std::string& name) {
        const size_t colon = name.find(':');
        return colon == std::string::npos ? name : name.substr(colon + 1);
    }
    // A reference after '&', appended as its character.
    void Reference(std::string& out) {
        // The limit of ten characters leaves at most nine decimal or eight hexadecimal digits
        // after "#" or "#x", and both fit into the 32 bits of c below.
        const size_t semi = s_.find(';', i_);
        if (semi == std::string_view::npos || semi - i_ > 10) {
            Fail("xml: a bad reference");
        }
        const std::string_view ref = s_.substr(i_, semi - i_);
        i_ = semi + 1;
        static const std::pair<std::string_view, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [n, c] : kNamed) {
            if (ref == n) {
                out += c;
                return;
            }
        }
        uint32_t c = 0;
        const bool hex = ref.starts_with("#x");
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        if (!ref.starts_with("#") || digits.empty() ||
            std::from_chars(digits.data(), digits.data() + digits.size(), c, hex ? 16 : 10).ptr !=
                digits.data() + digits.size() ||
            !IsXmlChar(c)) {
            Fail("xml: a bad reference");
        }
        AppendUtf8(out, c);
    }
    std::unique_ptr<Element> ParseElement() {
        Expect("<");
        auto e = std::make_unique<Element>();
        // The full name, prefix included, is kept for the end tag, which must repeat it; the tree
        // gets the local name, so lookups need not know the prefix.
        const std::string name = Name();
        e->name = Local(name);
        for (;;) {
            Blanks();
            if (Peek("/>")) {
                i_ += 2;
                return e;
            }
            if (Peek(">")) {
                ++i_;
                break;
            }
            std::string attribute = Name();
            Blanks();
            Expect("=");
            Blanks();
            if (i_ >= s_.size() || (s_[i_] != '"' && s_[i_] != '\'')) {
                Fail("xml: an unquoted attribute");
            }
            const char quote = s_[i_++];
            std::string value;
            while (i_ < s_.size() && s_[i_] != quote) {
                if (s_[i_] == '<') {
                    Fail("xml: '<' in an attribute");
                }
                // The character is consumed before the test, so Reference starts just after the
                // '&', and the other branch looks back by one.
                if (s_[i_++] == '&') {
                    Reference(value);
                } else {
                    value += s_[i_ - 1];
                }
            }
            Expect(std::string_view(&quote, 1));
            // Compares names with their prefixes, so a:x and b:x may stand side by side.
            for (const auto& [n, v] : e->attributes) {
                if (n == attribute) {
                    Fail("xml: an attribute twice");
                }
            }
            e->attributes.emplace_back(std::move(attribute), std::move(value));
        }
        for (;;) {
            if (i_ >= s_.size()) {
                Fail("xml: unterminated element " + name);
            }
            if (Peek("</")) {
                i_ += 2;
                if (Name() != name) {
                    Fail("xml: mismatched end tag of " + name);
                }
                Blanks();
                Expect(">");
                return e;
            }
            // Comments, CDATA and processing instructions also start with '<', so they must be
            // tested before the plain '<' that opens a child.
            if (Peek("<!--")) {
                Skip("-->");
            } else if (Peek("<![CDATA[")) {
                // Nine is the length of the opening mark. Skip leaves i_ behind the closing one,
                // hence the 3 taken off. The content is copied as it stands: '<' and '&' mean
                // nothing in it.
                const size_t start = i_ + 9;
                Skip("]]>");
                e->text.append(s_.substr(start, i_ - 3 - start));
            } else if (Peek("<?")) {
                Skip("?>");
            } else if (Peek("<")) {
                e->children.push_back(ParseElement());
            } else if (s_[i_] == '&') {
                ++i_;
                Reference(e->text);
            } else {
                if (Peek("]]>")) {
                    Fail("xml: ']]>' in text");
                }
                e->text += s_[i_++];
            }
        }
    }

    std::string_view s_;
    size_t i_ = 0;
};

// Looks at direct children by local name and gives the first in document order, or null; for
// "sheet" that is the workbook's first sheet.
const Element* Child(const Element& e, std::string_view name) {
    for (const auto& c : e.children) {
        if (c->name == name) {
            return c.get();
        }
    }
    return nullptr;
}

// A text of the format: _xHHHH_ stands for the character HHHH (and _x005F_ for '_' before such a
// pattern, which then stands as it is).
std::string Unescape(const std::string& s) {
    std::string out;
    const auto hex = [&](size_t at) {
        for (size_t k = at; k < at + 4; ++k) {
            if (!std::isxdigit(static_cast<unsigned char>(s[k]))) {
                return false;
            }
        }
        return true;
    };
    for (size_t i = 0; i < s.size();) {
        // The length test comes first, so that hex and s[i + 6] stay inside the text. "_x000D_"
        // becomes a carriage return. "_x005F_x000D_" gives '_' and goes on at "x000D_", which no
        // longer matches, so the result is the literal "_x000D_".
        if (i + 7 <= s.size() && s.compare(i, 2, "_x") == 0 && s[i + 6] == '_' && hex(i + 2)) {
            uint32_t c = 0;
            std::from_chars(s.data() + i + 2, s.data() + i + 6, c, 16);
            AppendUtf8(out, c);
            i += 7;
        } else {
            out += s[i++];
        }
    }
    return out;
}

// The text of a string item: its <t>, or the <t> of its runs (phonetic runs are not text).
std::string ItemText(const Element& si) {
    std::string text;
    for (const auto& c : si.children) {
        if (c->name == "t") {
            text += c->text;
        } else if (c->name == "r") {
            if (const Element* t = Child(*c, "t")) {
                text += t->text;
            }
        }
    }
    return Unescape(text);
}

// A finite number in the lexical form of xsd:double (INF and NaN are not numbers of a cell, nor is a
// number beyond the range of a double).
double Number(const std::string& v) {
    // The text is read twice: by hand for its form, since from_chars would take "inf" and "nan",
    // and by from_chars for its value, which takes no leading '+'. "+1.5e3" passes the form and
    // gives 1500; "1e" has no exponent digits; "1e999" has the right form but is out of range.
    size_t i = 0;
    const auto digits = [&] {
        const size_t start = i;
        while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
            ++i;
        }
        return i - start;
    };
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) {
        ++i;
    }
    size_t mantissa = digits();
    if (i < v.size() && v[i] == '.') {
        ++i;
        mantissa += digits();
    }
    bool ok = mantissa > 0;
    if (ok && i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        if (i < v.size() && (v[i] == '-' || v[i] == '+')) {
            ++i;
        }
        ok = digits() > 0;
    }
    double value = 0;
    const char* first = v.data() + (v.starts_with("+") ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, v.data() + v.size(), value);
    if (!ok || i != v.size() || end != v.data() + v.size() || ec != std::errc() || !std::isfinite(value)) {
        Fail("a number cell holds '" + v + "'");
    }
    return value;
}

// "AB12": column 28, row 12.
std::pair<int, int> CellRef(const std::string& r) {
    size_t i = 0;
    int col = 0;
    // Letters are digits of base 26 from 1 to 26, and XFD is 24 * 676 + 6 * 26 + 4 = 16384, the
    // last column. Stopping once col exceeds that keeps a long run of letters from overflowing the
    // int.
    while (i < r.size() && r[i] >= 'A' && r[i] <= 'Z' && col <= 16384) {
        col = col * 26 + (r[i++] - 'A' + 1);
    }
    int row = 0;
    const auto [end, ec] = std::from_chars(r.data() + i, r.data() + r.size(), row);
    if (col == 0 || col > 16384 || ec != std::errc() || end != r.data() + r.size() || row < 1 ||
        row > 1048576) {
        Fail("a bad cell reference '" + r + "'");
    }
    return {row, col};
}

// The target of a relationship, as a part name: relative to the folder of the part it belongs to.
std::string PartOf(const std::string& folder, const std::string& target) {
    // Part names in the archive have no leading slash: "worksheets/sheet1.xml" in "xl/" and
    // "/xl/worksheets/sheet1.xml" give the same part.
    return target.starts_with("/") ? target.substr(1) : folder + target;
}

// The reference points into the map's tree. A missing part fails here, as does the empty name left
// when no relationship has the sheet's id.
const Element& Root(std::map<std::string, std::unique_ptr<Element>>& xml, const std::string& part) {
    const auto it = xml.find(part);
    if (it == xml.end()) {
        Fail("no part " + part);
    }
    return *it->second;
}

SheetCells ReadBook(const std::string& bytes) {
    std::map<std::string, std::unique_ptr<Element>> xml;
    // Parts with other endings are unpacked and their CRC tested, but they are not parsed. The
    // trees hold copies of their text, so they do not need the unpacked contents after the loop.
    for (const auto& [name, content] : Unzip(bytes)) {
        if (name.ends_with(".xml") || name.ends_with(".rels")) {
            try {
                xml[name] = XmlParser(content).Document();
            } catch (const Failure& f) {
                Fail(name + ": " + f.what);
            }
        }
    }
    Root(xml, "[Content_Types].xml");

    // The first sheet and the shared strings, through the workbook's relationships.
    const Element& workbook = Root(xml, "xl/workbook.xml");
    const Element* sheets = Child(workbook, "sheets");
    const Element* first = sheets != nullptr ? Child(*sheets, "sheet") : nullptr;
    const std::string* id = first != nullptr ? first->Attribute("id") : nullptr;
    if (id == nullptr) {
        Fail("no sheet in the workbook");
    }
    std::string sheet_part, strings_part;
    for (const auto& r : Root(xml, "xl/_rels/workbook.xml.rels").children) {
        const std::string* rid = r->Attribute("Id");
        const std::string* type = r->Attribute("Type");
        const std::string* target = r->Attribute("Target");
        if (rid == nullptr || type == nullptr || target == nullptr) {
            continue;
        }
        if (*rid == *id) {
            sheet_part = PartOf("xl/", *target);
        }
        // Compares the end of the type alone, so the address in front of it may differ.
        if (type->ends_with("/sharedStrings")) {
            strings_part = PartOf("xl/", *target);
        }
    }
    std::vector<std::string> strings;
    // A workbook may have no shared strings. The list then stays empty, and a cell that refers to
    // one fails at the index check.
    if (!strings_part.empty()) {
        for (const auto& si : Root(xml, strings_part).children) {
            if (si->name == "si") {
                strings.push_back(ItemText(*si));
            }
        }
    }

    SheetCells cells;
    const Element* data = Child(Root(xml, sheet_part), "sheetData");
    if (data == nullptr) {
        Fail("no sheetData");
    }
    for (const auto& row : data->children) {
        if (row->name != "row") {
            continue;
        }
        for (const auto& c : row->children) {
            if (c->name != "c") {
                continue;
            }
            const std::string* r = c->Attribute("r");
            if (r == nullptr) {
                Fail("a cell without its reference");
            }
            const std::string* t = c->Attribute("t");
            const std::string type = t != nullptr ? *t : "n";
            const Element* v = Child(*c, "v");
            CellValue value;
            // Comes before the value is looked at, so a formula with a number as its stored result
            // is still Other, not Number.
            if (Child(*c, "f") != nullptr || type == "b" || type == "e" || type == "str") {
                value.kind = CellValue::Other;
            } else if (type == "inlineStr") {
                // An inline string has its text in <is> and none in <v>, so this branch must come
                // before the one that skips cells without a <v>.
                const Element* is = Child(*c, "is");
                if (is == nullptr) {
                    Fail("an inline string without its text");
                }
                value = {CellValue::Text, ItemText(*is), 0};
            } else if (v == nullptr) {
                continue;  // a cell with a format and no value
            } else if (type == "s") {
                size_t index = 0;
                const auto [end, ec] =
                    std::from_chars(v->text.data(), v->text.data() + v->text.size(), index);
                // The whole text must be the index: "3" is taken if there are at least four
                // strings, "3 " or an empty text is not.
                if (ec != std::errc() || end != v->text.data() + v->text.size() || index >= strings.size()) {
                    Fail("a shared string index '" + v->text + "'");
                }
                value = {CellValue::Text, strings[index], 0};
            } else if (type == "n") {
                value = {CellValue::Number, {}, Number(v->text)};
            } else {
                Fail("a cell of type '" + type + "'");
            }
            // CellRef gives the row first, in the order of the map's key, so "B1" is stored under
            // (1, 2).
            if (!cells.emplace(CellRef(*r), std::move(value)).second) {
                Fail("a cell written twice");
            }
        }
    }
    return cells;
}

}  // namespace

// The second handler is for substr, which throws when a start lies past the end, such as a local
// header cut off before its name.
ReadResult ReadXlsx(const std::string& bytes) {
    try {
        return {ReadBook(bytes), {}};
    } catch (const Failure& f) {
        return {std::nullopt, f.what};
    } catch (const std::out_of_range&) {
        return {std::nullopt, "a part ends before its contents"};
    }
}

}  // namespace fuzzread
