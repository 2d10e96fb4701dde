#include "drivers/bench/config.h"

#include <charconv>
#include <cstdio>
#include <map>
#include <system_error>

#include "drivers/include/can_ids.h"
#include "drivers/include/canusbdrv.h"
#include "drivers/include/ifcan.h"

namespace canbench {

namespace {

constexpr std::size_t kMaxAdapters[kKinds] = {64, 255, 64};
constexpr std::size_t kMaxBuses = 64;
constexpr std::size_t kMaxLogsPerBus = 16;
constexpr std::size_t kMaxGeneratorsPerBus = 4096;
constexpr std::size_t kMaxQueue = 1000000;
// The program lists CANUSB adapters only while their serial numbers have at least this many
// characters: its search ends at a shorter one.
constexpr std::size_t kShortestListedSerial = 7;
constexpr std::size_t kMaxTextField = 63;       // identity texts go into 64-byte buffers with their NUL
// Leaves a factor of 2048 below the range of int64_t, so sums of a few such times do not overflow.
constexpr int64_t kMaxTime = int64_t{1} << 52;  // about 142 years in microseconds

// has_value tells the bare word "loop" from "loop=", whose value is empty; the settings code
// accepts the two forms in different places.
struct Token {
    std::string key;
    std::string value;
    bool has_value = false;
};

struct Line {
    // Counted from 1 over all lines of the text, blank and faulty ones included, so that messages
    // point to the right place.
    std::size_t number = 0;
    std::vector<Token> tokens;
};

// The carriage return counts as blank, which lets files with CRLF line ends through.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits a line at unquoted blanks and divides each token at its first unquoted '='. For example,
// name="CAN 1" gives the key name and the value CAN 1, and a=b=c gives the value b=c. A blank or
// comment line succeeds with no tokens. After an error the tokens collected so far may remain, so
// the caller must drop the line.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& error) {
    // The unsigned type matters: with a signed char, bytes from 0x80 on would be negative and be
    // refused as control characters.
    for (unsigned char c : line) {
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
            error = "unprintable character";
            return false;
        }
    }
    std::size_t i = 0;
    for (;;) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i >= line.size() || line[i] == '#') {
            return true;
        }
        Token token;
        // Points to the half of the token being filled; the first unquoted '=' moves it from the
        // key to the value.
        std::string* part = &token.key;
        bool quoted = false;
        for (; i < line.size(); ++i) {
            const char c = line[i];
            if (quoted) {
                // A closing quote does not end the token, so "a"b is read as ab. There is no
                // escape, hence a quote character cannot be part of a value.
                if (c == '"') {
                    quoted = false;
                } else {
                    part->push_back(c);
                }
                continue;
            }
            // A '#' inside an unquoted token ends it as a blank would; the outer loop then sees
            // the '#' and finishes the line.
            if (IsBlank(c) || c == '#') {
                break;
            }
            if (c == '"') {
                quoted = true;
            } else if (c == '=' && !token.has_value) {
                token.has_value = true;
                part = &token.value;
            } else {
                part->push_back(c);
            }
        }
        if (quoted) {
            error = "unterminated quote";
            return false;
        }
        tokens.push_back(std::move(token));
    }
}

// A whole number, decimal or hexadecimal after 0x, at most max.
bool ParseUnsigned(std::string_view text, uint64_t max, uint64_t& out) {
    // out is written only on success, so callers can keep a default in it. A lone "0x" stays in
    // base 10 and fails at the x.
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return false;
    }
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character it cannot use, so the end has to be compared as
    // well; otherwise "12k" would pass as 12. For an unsigned type it takes neither a sign nor
    // leading blanks.
    if (ec != std::errc() || end != text.data() + text.size() || value > max) {
        return false;
    }
    out = value;
    return true;
}

// Hexadecimal digits, with or without 0x, at most max.
bool ParseHex(std::string_view text, uint64_t max, uint64_t& out) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    // Sixteen digits fill 64 bits exactly. Longer texts are refused even if the extra digits are
    // zeros.
    if (text.empty() || text.size() > 16) {
        return false;
    }
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size() || value > max) {
        return false;
    }
    out = value;
    return true;
}

// A decimal number with at most `scale` digits after the point, times 10^scale, at most max.
bool ParseFixed(std::string_view text, int scale, int64_t max, int64_t& out) {
    // Works in integers to avoid rounding: "12.5" with scale 3 gives w = 12 and f = 5, f is padded
    // to 500, and the result is 12 * 1000 + 500 = 12500.
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // Digits are required on both sides of a point, so ".5" and "5." fail. Too many decimals are
    // an error and are not rounded away.
    if (whole.empty() || whole.size() > 15 || fraction.size() > static_cast<std::size_t>(scale) ||
        (point != std::string_view::npos && fraction.empty())) {
        return false;
    }
    uint64_t w = 0;
    uint64_t f = 0;
    auto [end, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), w);
    if (ec != std::errc() || end != whole.data() + whole.size()) {
        return false;
    }
    if (!fraction.empty()) {
        auto [fend, fec] = std::from_chars(fraction.data(), fraction.data() + fraction.size(), f);
        if (fec != std::errc() || fend != fraction.data() + fraction.size()) {
            return false;
        }
    }
    int64_t unit = 1;
    for (int i = 0; i < scale; ++i) {
        unit *= 10;
    }
    for (std::size_t i = fraction.size(); i < static_cast<std::size_t>(scale); ++i) {
        f *= 10;
    }
    // Compared before multiplying, so that w * unit cannot overflow. The fraction may still push
    // the sum past max, which the second test catches.
    if (w > static_cast<uint64_t>(max / unit)) {
        return false;
    }
    const int64_t value = static_cast<int64_t>(w) * unit + static_cast<int64_t>(f);
    if (value > max) {
        return false;
    }
    out = value;
    return true;
}

// Bytes from 0x80 on are refused too, as they compare above 0x7E when unsigned. Blanks pass; the
// CANUSB serial number excludes them separately.
bool PrintableAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 32) {
        return false;
    }
    // The ranges are spelled out so that the result does not depend on the locale.
    for (unsigned char c : name) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// The bits must stay equal to the BENCH_FAULT_ masks, because the result goes straight into
// Adapter::faults. "read,mute" gives 0x10 | 0x20 = 0x30.
bool ParseFaults(const std::string& text, uint32_t& out) {
    static const std::pair<const char*, uint32_t> kNames[] = {
        {"open", 1u << 0}, {"info", 1u << 1},  {"name", 1u << 2},  {"config", 1u << 3}, {"read", 1u << 4},
        {"mute", 1u << 5}, {"close", 1u << 6}, {"setup", 1u << 7}, {"buson", 1u << 8}};
    uint32_t faults = 0;
    std::size_t start = 0;
    // The <= lets an empty item after a trailing comma be examined, and refused as unknown; an
    // empty text fails the same way.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        bool known = false;
        for (const auto& [name, bit] : kNames) {
            if (item == name) {
                faults |= bit;
                known = true;
            }
        }
        if (!known) {
            return false;
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    out = faults;
    return true;
}

// A byte rule: HH constant; cnt[:step[:max]]; walk:lo:hi[:every]; ramp:lo:hi[:every];
// alt:a:b[:every]; rnd. The numbers of the named rules are decimal.
bool ParseByteRule(std::string_view text, ByteRule& rule) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        parts.push_back(
            text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) {
            break;
        }
        start = colon + 1;
    }
    // Reads the numeric part i. A part that is absent takes the fallback, while one that is
    // present but empty, as in "cnt:", is an error.
    auto number = [&](std::size_t i, uint64_t max, uint64_t fallback, uint64_t& out) {
        if (i >= parts.size()) {
            out = fallback;
            return true;
        }
        const std::string_view p = parts[i];
        const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), out);
        return !p.empty() && ec == std::errc() && end == p.data() + p.size() && out <= max;
    };
    const std::string_view name = parts[0];
    uint64_t a = 0, b = 0, every = 1;
    if (name == "rnd" && parts.size() == 1) {
        rule.kind = ByteRuleKind::random;
        return true;
    }
    // Step and maximum default to 1 and 255: "cnt" gives a = 1 and b = 255, "cnt:2:15" gives a = 2
    // and b = 15. A step of 0 is refused.
    if (name == "cnt" && parts.size() <= 3) {
        if (!number(1, 255, 1, a) || !number(2, 255, 255, b) || a == 0) {
            return false;
        }
        rule.kind = ByteRuleKind::counter;
    } else if ((name == "walk" || name == "ramp" || name == "alt") && parts.size() >= 3 &&
               parts.size() <= 4) {
        // "walk:10:20:5" gives a = 10, b = 20 and every = 5; without the last part every is 1.
        if (!number(1, 255, 0, a) || !number(2, 255, 0, b) || !number(3, 1000000, 1, every) || every == 0) {
            return false;
        }
        // walk and ramp need an ordered range. For alt the two numbers are separate values, so the
        // first may be the larger.
        if (name != "alt" && a > b) {
            return false;
        }
        rule.kind = name == "walk"   ? ByteRuleKind::walk
                    : name == "ramp" ? ByteRuleKind::ramp
                                     : ByteRuleKind::alternate;
    } else if (parts.size() == 1 && !name.empty() && name.size() <= 2) {
        // A bare byte is hexadecimal, so "10" here means 16, whereas "walk:10:20" starts at ten.
        if (!ParseHex(name, 255, a)) {
            return false;
        }
        rule.kind = ByteRuleKind::constant;
    } else {
        return false;
    }
    // The limit of 255 on each number above makes these casts lossless.
    rule.a = static_cast<uint8_t>(a);
    rule.b = static_cast<uint8_t>(b);
    rule.every = static_cast<uint32_t>(every);
    return true;
}

// <from>[-[<to>[/<every>]]] in seconds; without <to> ("3" or "3-") silent for good from <from>.
bool ParseSilence(const std::string& text, Generator& gen) {
    // "3-5/10" becomes silent from 3000000 to 5000000 us with a repetition of 10000000 us. The
    // slash is searched only after the dash, so "3/10" stays whole as the start and fails to parse
    // as a number.
    const std::size_t dash = text.find('-');
    const std::size_t slash = dash == std::string::npos ? std::string::npos : text.find('/', dash);
    const std::string from = text.substr(0, dash);
    const std::string to =
        dash == std::string::npos
            ? std::string()
            : text.substr(dash + 1, slash == std::string::npos ? std::string::npos : slash - dash - 1);
    int64_t f = 0, t = kNever, every = 0;
    if (!ParseFixed(from, 6, kMaxTime, f)) {
        return false;
    }
    if (!to.empty() && !ParseFixed(to, 6, kMaxTime, t)) {
        return false;
    }
    if (slash != std::string::npos &&
        (!ParseFixed(text.substr(slash + 1), 6, kMaxTime, every) || every <= 0)) {
        return false;
    }
    // The silent span must not be empty and, when repeated, must end within one repetition. The
    // generator is changed only after this test, so a refused text leaves it as it was.
    if (t <= f || (every > 0 && t > every)) {
        return false;
    }
    gen.silent = true;
    gen.silent_from_us = f;
    gen.silent_to_us = t;
    gen.silent_every_us = every;
    return true;
}

class Loader {
  public:
    Loader(const std::string& label, const std::filesystem::path& base, Bench& bench, Problems& problems)
        : label_(label), base_(base), bench_(bench), problems_(problems) {}

    void Run(std::string_view text) {
        std::vector<Line> lines;
        std::size_t number = 0;
        std::size_t start = 0;
        // The last line needs no newline at its end. A line that is too long or cannot be split is
        // reported and left out of both passes.
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) {
                end = text.size();
            }
            ++number;
            const std::string_view raw = text.substr(start, end - start);
            start = end + 1;
            if (raw.size() > kMaxLineLength) {
                Problem(number, "line longer than " + std::to_string(kMaxLineLength) + " characters");
                continue;
            }
            Line line;
            line.number = number;
            std::string error;
            if (!Tokenize(raw, line.tokens, error)) {
                Problem(number, error);
                continue;
            }
            if (!line.tokens.empty()) {
                lines.push_back(std::move(line));
            }
        }
        // Settings and buses first, so that the other lines may name a bus declared below them.
        for (const Line& line : lines) {
            const std::string& keyword = line.tokens[0].key;
            if (line.tokens[0].has_value) {
                // Reported in this pass only; the second pass skips such lines silently so that
                // the message appears once.
                Problem(line.number, "a line must start with a keyword");
            } else if (keyword == "queue") {
                GlobalQueue(line);
            } else if (keyword == "pace") {
                GlobalPace(line);
            } else if (keyword == "bus") {
                AddBus(line);
            }
        }
        for (const Line& line : lines) {
            const std::string& keyword = line.tokens[0].key;
            if (line.tokens[0].has_value || keyword == "queue" || keyword == "pace" || keyword == "bus") {
                continue;
            }
            if (keyword == "log") {
                AddLog(line);
            } else if (keyword == "gen") {
                AddGenerator(line);
            } else if (keyword == "canusb") {
                AddAdapter(line, Kind::canusb);
            } else if (keyword == "ifcan") {
                AddAdapter(line, Kind::ifcan);
            } else if (keyword == "kvaser") {
                AddAdapter(line, Kind::kvaser);
            } else {
                Problem(line.number, "unknown keyword '" + keyword + "'");
            }
        }
        for (auto& adapters : bench_.adapters_) {
            for (Adapter& adapter : adapters) {
                // 0 marks an adapter without a queue setting of its own, which works because
                // SetAdapter refuses an explicit 0.
                if (adapter.queue == 0) {
                    adapter.queue = queue_;
                }
            }
        }
        // The map is sorted, so the bench gets its buses in order of name and not of declaration.
        for (auto& [name, bus] : buses_) {
            bench_.buses_.push_back(bus);
        }
        bench_.pace_ = pace_;
    }

  private:
    void Problem(std::size_t line, const std::string& text) { problems_.Add(label_, line, text); }
    // A line that is kept but will not do what its writer may expect: said on stderr only.
    void Warn(std::size_t line, const std::string& text) {
        std::fprintf(stderr, "canbench: %s:%zu: warning: %s\n", label_.c_str(), line, text.c_str());
    }

    // The positional words after the keyword, and the key=value settings after them.
    bool Split(const Line& line, std::size_t words, std::vector<std::string>& positional,
               std::vector<const Token*>& settings) {
        // For "log main drive.log loop" with words = 2, the positional words are main and
        // drive.log and loop is a setting. The settings point into the line's tokens, so the line
        // must outlive them.
        for (std::size_t i = 1; i < line.tokens.size(); ++i) {
            const Token& token = line.tokens[i];
            if (positional.size() < words) {
                // A key=value pair in the place of a word is an error; otherwise a forgotten bus
                // name would be filled by a setting.
                if (token.has_value) {
                    Problem(line.number, "'" + line.tokens[0].key + "' needs " + std::to_string(words) +
                                             " word(s) before its settings");
                    return false;
                }
                positional.push_back(token.key);
            } else {
                settings.push_back(&token);
            }
        }
        if (positional.size() < words) {
            Problem(line.number, "'" + line.tokens[0].key + "' needs " + std::to_string(words) + " word(s)");
            return false;
        }
        return true;
    }

    void GlobalQueue(const Line& line) {
        uint64_t n = 0;
        if (line.tokens.size() != 2 || line.tokens[1].has_value ||
            !ParseUnsigned(line.tokens[1].key, kMaxQueue, n) || n == 0) {
            Problem(line.number, "queue needs a number of frames from 1 to " + std::to_string(kMaxQueue));
            return;
        }
        // Several queue lines are allowed and the last valid one counts, since a refused line
        // leaves the earlier value.
        queue_ = n;
    }

    void GlobalPace(const Line& line) {
        int pace = 0;
        if (line.tokens.size() != 2 || line.tokens[1].has_value || !ParsePace(line.tokens[1].key, pace)) {
            Problem(line.number, "pace needs 'real' or 'fast'");
            return;
        }
        pace_ = pace;
    }

    static bool ParsePace(const std::string& text, int& pace) {
        // The numbers are those of Bench::pace_ and Bus::pace, which GoOnBus compares with 1. An
        // unknown word leaves pace unchanged.
        if (text == "real") {
            pace = 0;
        } else if (text == "fast") {
            pace = 1;
        } else {
            return false;
        }
        return true;
    }

    void AddBus(const Line& line) {
        std::vector<std::string> words;
        std::vector<const Token*> settings;
        if (!Split(line, 1, words, settings)) {
            return;
        }
        auto bus = std::make_shared<Bus>();
        bus->name = words[0];
        if (!ValidName(bus->name)) {
            Problem(line.number, "a bus name is 1 to 32 letters, digits, '_', '-' or '.'");
            return;
        }
        // The first declaration stays in force; traffic lines for that name go to it.
        if (buses_.count(bus->name) != 0) {
            Problem(line.number, "bus '" + bus->name + "' is declared twice");
            return;
        }
        if (buses_.size() >= kMaxBuses) {
            Problem(line.number, "more than " + std::to_string(kMaxBuses) + " buses");
            return;
        }
        for (const Token* s : settings) {
            int64_t rate = 0;
            // With three decimals the kbit/s value comes out directly in bit/s: "83.333" gives
            // 83333 and "500" gives 500000. The pace branch is empty because ParsePace has already
            // stored its result in the bus.
            if (s->key == "rate" && ParseFixed(s->value, 3, 1000000, rate) && rate >= 1000) {
                bus->rate = static_cast<int32_t>(rate);
            } else if (s->key == "pace" && ParsePace(s->value, bus->pace)) {
            } else {
                Problem(line.number, Bad(*s));
                return;
            }
        }
        if (bus->rate == 0) {
            Problem(line.number, "bus '" + bus->name + "' needs rate=<kbit/s> (1 to 1000)");
            return;
        }
        // Registered only after all checks, so a faulty line leaves no half-built bus. Lines that
        // name it are then reported as naming an unknown bus.
        buses_[bus->name] = bus;
    }

    static std::string Bad(const Token& token) {
        if (!token.has_value) {
            return "unexpected word '" + token.key + "'";
        }
        return "bad setting " + token.key + "=" + token.value;
    }

    // The pointer is borrowed from buses_, which keeps the bus alive during the load. A null
    // result has already been reported, so callers just return.
    Bus* FindBus(const Line& line, const std::string& name) {
        const auto it = buses_.find(name);
        if (it == buses_.end()) {
            Problem(line.number, "unknown bus '" + name + "'");
            return nullptr;
        }
        return it->second.get();
    }

    void AddLog(const Line& line) {
        std::vector<std::string> words;
        std::vector<const Token*> settings;
        if (!Split(line, 2, words, settings)) {
            return;
        }
        Bus* bus = FindBus(line, words[0]);
        if (!bus) {
            return;
        }
        bool loop = false;
        int64_t gap = 0;
        for (const Token* s : settings) {
            // loop counts only as a bare word; "loop=1" falls through to the error. gap is given
            // in milliseconds and kept in microseconds, so 1.5 becomes 1500.
            if (!s->has_value && s->key == "loop") {
                loop = true;
            } else if (s->key == "gap" && ParseFixed(s->value, 3, kMaxTime, gap)) {
            } else {
                Problem(line.number, Bad(*s));
                return;
            }
        }
        // Tested before the file is opened, so a log that would be refused is not read at all.
        if (bus->logs.size() >= kMaxLogsPerBus) {
            Problem(line.number,
                    "more than " + std::to_string(kMaxLogsPerBus) + " logs on bus '" + bus->name + "'");
            return;
        }
        std::filesystem::path file = words[1];
        // Relative paths follow the base folder of the configuration, not the current directory of
        // the host program.
        if (file.is_relative()) {
            file = base_ / file;
        }
        // A file with some bad lines still gives a log of its good frames; null means that it
        // could not be opened.
        auto log = ReadFrameLog(file, problems_);
        if (!log) {
            return;  // reported; the bus goes without this traffic
        }
        log->loop = loop;
        log->gap_us = gap;
        bus->logs.push_back(std::move(log));
    }

    void AddGenerator(const Line& line) {
        std::vector<std::string> words;
        std::vector<const Token*> settings;
        if (!Split(line, 1, words, settings)) {
            return;
        }
        Bus* bus = FindBus(line, words[0]);
        if (!bus) {
            return;
        }
        Generator gen;
        bool have_id = false;
        bool have_len = false;
        uint64_t id = 0;
        std::size_t rules = 0;
        for (const Token* s : settings) {
            uint64_t n = 0;
            bool ok = true;
            if (!s->has_value && s->key == "ext") {
                gen.extended = true;
            } else if (!s->has_value && s->key == "rtr") {
                gen.remote = true;
            } else if (s->key == "id") {
                // Only the extended limit is applied here, because "ext" may come later on the
                // line. The standard limit is checked once all settings are known.
                ok = ParseHex(s->value, can::kMaxExtendedId, id);
                have_id = ok;
            } else if (s->key == "period") {
                // Milliseconds with three decimals give microseconds, so the smallest period, 0.1,
                // is 100 us. A value of 0 cannot get past this test, which lets 0 mean "not given"
                // further down.
                ok = ParseFixed(s->value, 3, kMaxTime, gen.period_us) && gen.period_us >= 100;
            } else if (s->key == "start") {
                ok = ParseFixed(s->value, 3, kMaxTime, gen.start_us);
            } else if (s->key == "len") {
                ok = ParseUnsigned(s->value, 8, n);
                gen.dlc = static_cast<uint8_t>(n);
                have_len = ok;
            } else if (s->key == "count") {
                ok = ParseUnsigned(s->value, UINT64_MAX, gen.count) && gen.count > 0;
            } else if (s->key == "silent") {
                ok = ParseSilence(s->value, gen);
            } else if (s->key == "data") {
                rules = 0;
                std::size_t start = 0;
                const std::string& v = s->value;
                // Takes one byte rule per comma-separated item: "01,cnt,rnd" fills the first three
                // bytes. An empty item, and so an empty data setting, is refused by ParseByteRule.
                while (ok) {
                    const std::size_t comma = v.find(',', start);
                    const std::string_view item = std::string_view(v).substr(
                        start, comma == std::string::npos ? std::string::npos : comma - start);
                    // The count is tested first, so a ninth rule fails without touching bytes[8].
                    ok = rules < 8 && ParseByteRule(item, gen.bytes[rules]);
                    ++rules;
                    if (comma == std::string::npos) {
                        break;
                    }
                    start = comma + 1;
                }
            } else {
                ok = false;
            }
            if (!ok) {
                Problem(line.number, Bad(*s));
                return;
            }
        }
        if (!have_id || gen.period_us == 0) {
            Problem(line.number, "gen needs id=<hex> and period=<ms> (0.1 or more)");
            return;
        }
        if (!gen.extended && id > can::kMaxStandardId) {
            Problem(line.number, "a standard identifier is at most 7FF (add 'ext' for an extended one)");
            return;
        }
        // Without len the number of rules sets the length. With len there may be fewer rules than
        // bytes, as in len=8 with two rules, but not more.
        if (!have_len) {
            gen.dlc = static_cast<uint8_t>(rules);
        } else if (rules > gen.dlc) {
            Problem(line.number, "more data bytes than len=" + std::to_string(gen.dlc));
            return;
        }
        if (bus->generators.size() >= kMaxGeneratorsPerBus) {
            Problem(line.number, "more than " + std::to_string(kMaxGeneratorsPerBus) +
                                     " generators on bus '" + bus->name + "'");
            return;
        }
        gen.id = static_cast<uint32_t>(id);
        bus->generators.push_back(gen);
    }

    void AddAdapter(const Line& line, Kind kind) {
        std::vector<Adapter>& adapters = bench_.Adapters(kind);
        const std::size_t k = static_cast<std::size_t>(kind);
        if (adapters.size() >= kMaxAdapters[k]) {
            Problem(line.number, "more than " + std::to_string(kMaxAdapters[k]) + " adapters of this kind");
            return;
        }
        Adapter a;
        a.kind = kind;
        if (kind == Kind::ifcan) {
            a.info[0] = 36;      // record length
            a.info[1] = 0x1147;  // vendor
            a.info[2] = 0x12F3;  // device
            a.info[3] = 0x2094;  // subsystem
            a.info[4] = 1;       // revision
            a.info[7] = 1;       // channel
            a.info[8] = 1;       // high-speed CAN
        }
        bool have_serial = false;
        bool have_port = false;
        for (std::size_t i = 1; i < line.tokens.size(); ++i) {
            const Token& s = line.tokens[i];
            if (s.key == "bus" && s.has_value && buses_.count(s.value) == 0) {
                Problem(line.number, "unknown bus '" + s.value + "'");
                return;
            }
            if (!SetAdapter(a, s, have_serial, have_port)) {
                Problem(line.number, Bad(s));
                return;
            }
        }
        if (kind == Kind::canusb && !have_serial) {
            Problem(line.number, "canusb needs serial=<text>");
            return;
        }
        if (kind == Kind::ifcan) {
            if (!have_port) {
                Problem(line.number, "ifcan needs port=<1 to 255>");
                return;
            }
            for (const Adapter& other : adapters) {
                if (other.port == a.port) {
                    Problem(line.number, "port " + std::to_string(a.port) + " is declared twice");
                    return;
                }
            }
        }
        if (kind == Kind::canusb) {
            for (const Adapter& other : adapters) {
                if (other.serial_text == a.serial_text) {
                    Problem(line.number, "serial " + a.serial_text + " is declared twice");
                    return;
                }
            }
            // The driver reports such an adapter, but the program's search ends at it.
            if (a.serial_text.size() < kShortestListedSerial) {
                Warn(line.number, "serial " + a.serial_text + " is shorter than " +
                                      std::to_string(kShortestListedSerial) +
                                      " characters: the program's search stops at it, so neither it nor the "
                                      "CANUSB adapters after it are listed");
            }
        }
        adapters.push_back(std::move(a));
    }

    // Handles the settings common to all kinds first and then those of the adapter's own kind. A
    // false result can leave the adapter partly changed; that does no harm because AddAdapter
    // discards it.
    bool SetAdapter(Adapter& a, const Token& s, bool& have_serial, bool& have_port) {
        if (!s.has_value) {
            return false;
        }
        uint64_t n = 0;
        const Kind kind = a.kind;
        if (s.key == "bus") {
            const auto it = buses_.find(s.value);
            if (it == buses_.end()) {
                return false;
            }
            a.bus = it->second;
            return true;
        }
        if (s.key == "queue") {
            if (!ParseUnsigned(s.value, kMaxQueue, n) || n == 0) {
                return false;
            }
            a.queue = n;
            return true;
        }
        if (s.key == "fault") {
            return ParseFaults(s.value, a.faults);
        }
        if (s.key == "stamp") {
            // The start stamp must be a value that the kind's clock can show, so the largest one
            // is just below the point where it wraps to 0.
            const uint64_t max = kind == Kind::canusb  ? canusbdrv::CANUSB_TIMESTAMP_WRAP_MS - 1
                                 : kind == Kind::ifcan ? ifcan::IFCAN_TIMESTAMP_WRAP_US - 1
                                                       : UINT32_MAX;
            if (!ParseUnsigned(s.value, max, n)) {
                return false;
            }
            a.stamp_start = static_cast<int64_t>(n);
            return true;
        }
        switch (kind) {
            case Kind::canusb:
                if (s.key == "serial") {
                    // Set before the text is checked, which has no effect on a bad serial: the
                    // false result ends the line before the flag is read.
                    have_serial = true;
                    a.serial_text = s.value;
                    return !s.value.empty() && s.value.size() <= 31 && PrintableAscii(s.value) &&
                           s.value.find(' ') == std::string::npos;
                }
                if (s.key == "version") {
                    a.version = s.value;
                    return s.value.size() <= kMaxTextField && PrintableAscii(s.value);
                }
                return false;
            case Kind::ifcan: {
                // The position of a name equals its index in info. Entry 0 has no name, so the
                // record length cannot be set, and the loop has to start at 1 because comparing a
                // string with a null pointer is undefined.
                static const char* const kFields[] = {nullptr, "vendor", "device",  "subsystem", "revision",
                                                      "board", "model",  "channel", "layer"};
                if (s.key == "port") {
                    have_port = true;
                    if (!ParseUnsigned(s.value, 255, n) || n == 0) {
                        return false;
                    }
                    a.port = static_cast<uint32_t>(n);
                    return true;
                }
                for (int i = 1; i < 9; ++i) {
                    if (s.key == kFields[i]) {
                        if (!ParseUnsigned(s.value, UINT32_MAX, n)) {
                            return false;
                        }
                        a.info[i] = static_cast<uint32_t>(n);
                        return true;
                    }
                }
                return false;
            }
            case Kind::kvaser:
                if (s.key == "name") {
                    a.name = s.value;
                    return s.value.size() <= kMaxTextField && PrintableAscii(s.value);
                }
                if (s.key == "serial") {
                    return ParseUnsigned(s.value, UINT64_MAX, a.card_serial);
                }
                if (s.key == "upc") {
                    return ParseUnsigned(s.value, UINT64_MAX, a.upc);
                }
                if (s.key == "firmware") {
                    return ParseUnsigned(s.value, UINT64_MAX, a.firmware);
                }
                // Both settings are 32-bit numbers and share the parsing; the conditional below
                // selects the field that is assigned.
                if (s.key == "card" || s.key == "chan") {
                    if (!ParseUnsigned(s.value, UINT32_MAX, n)) {
                        return false;
                    }
                    (s.key == "card" ? a.card_number : a.channel_on_card) = static_cast<uint32_t>(n);
                    return true;
                }
                return false;
        }
        // Each case above returns, so only a value outside the enumeration gets here.
        return false;
    }

    // The references below are borrowed from the caller and must outlive the Loader; LoadConfig
    // ensures it by keeping the Loader local.
    const std::string& label_;
    const std::filesystem::path& base_;
    Bench& bench_;
    Problems& problems_;
    std::map<std::string, std::shared_ptr<Bus>> buses_;
    std::size_t queue_ = kDefaultQueue;
    int pace_ = 0;
};

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The character must have passed IsHex. Setting bit 0x20 turns capitals into small letters: 'B'
// (0x42) becomes 'b' (0x62), which gives 1 + 10 = 11.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return (c | 0x20) - 'a' + 10;
}

}  // namespace

void Problems::Add(const std::string& file, std::size_t line, const std::string& text) {
    if (list_.size() >= kMaxProblems) {
        // The first problem beyond the limit replaces the last entry with the notice, so the list
        // does not grow; the replaced text has already gone to stderr. dropped_ keeps the notice
        // from being printed again.
        if (dropped_++ == 0) {
            list_.back() = "further problems are not listed";
            std::fprintf(stderr, "canbench: further problems are not listed\n");
        }
        return;
    }
    std::string entry = file;
    if (line > 0) {
        entry += ":" + std::to_string(line);
    }
    entry += ": " + text;
    std::fprintf(stderr, "canbench: %s\n", entry.c_str());
    list_.push_back(std::move(entry));
}

// Reads one line such as "(1.5) can0 123#0102". The interface name must be there but is not
// examined. On failure time_us and frame may already have been changed, so the caller must not use
// them.
bool ParseLogLine(std::string_view line, int64_t& time_us, Frame& frame, std::string& error) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    // A fifth field is collected only to notice that the line has too many; more than that need
    // not be split.
    while (fields.size() < 5) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        const std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) {
            ++i;
        }
        fields.push_back(line.substr(start, i - start));
    }
    if (fields.size() < 3 || fields.size() > 4) {
        error = "expected '(seconds.fraction) interface frame'";
        return false;
    }
    // A single R or T after the frame is accepted and otherwise ignored.
    if (fields.size() == 4 && fields[3] != "R" && fields[3] != "T") {
        error = "unexpected text after the frame";
        return false;
    }
    // (seconds.fraction)
    std::string_view stamp = fields[0];
    if (stamp.size() < 4 || stamp.front() != '(' || stamp.back() != ')') {
        error = "time stamp must be written (seconds.fraction)";
        return false;
    }
    stamp = stamp.substr(1, stamp.size() - 2);
    const std::size_t point = stamp.find('.');
    // At most 12 digits of seconds and 9 of fraction: 10^12 s in microseconds is 10^18, which
    // still fits in int64_t.
    if (point == std::string_view::npos || point == 0 || point > 12 || point + 1 >= stamp.size() ||
        stamp.size() - point - 1 > 9) {
        error = "time stamp must be written (seconds.fraction)";
        return false;
    }
    uint64_t seconds = 0;
    uint64_t fraction = 0;
    const std::string_view sec = stamp.substr(0, point);
    std::string_view frac = stamp.substr(point + 1);
    auto [send, sec_ec] = std::from_chars(sec.data(), sec.data() + sec.size(), seconds);
    auto [fend, frac_ec] = std::from_chars(frac.data(), frac.data() + frac.size(), fraction);
    if (sec_ec != std::errc() || send != sec.data() + sec.size() || frac_ec != std::errc() ||
        fend != frac.data() + frac.size()) {
        error = "time stamp must be written (seconds.fraction)";
        return false;
    }
    // Brings the fraction to microseconds: "5" is padded to 500000, and "123456789" is cut to
    // 123456 without rounding.
    for (std::size_t d = frac.size(); d < 6; ++d) {
        fraction *= 10;
    }
    for (std::size_t d = 6; d < frac.size(); ++d) {
        fraction /= 10;
    }
    time_us = static_cast<int64_t>(seconds) * 1000000 + static_cast<int64_t>(fraction);

    // <id>#<data> or <id>#R[<length>]
    const std::string_view text = fields[2];
    const std::size_t hash = text.find('#');
    if (hash == std::string_view::npos) {
        error = "frame must be written <id>#<data>";
        return false;
    }
    const std::string_view id = text.substr(0, hash);
    std::string_view data = text.substr(hash + 1);
    // A second '#' right after the first marks a CAN FD frame in this notation.
    if (!data.empty() && data.front() == '#') {
        error = "CAN FD frames are not supported";
        return false;
    }
    uint64_t value = 0;
    for (char c : id) {
        if (!IsHex(c)) {
            error = "identifier must be hexadecimal";
            return false;
        }
        // A very long identifier may wrap around here, which has no effect because the length test
        // below refuses it.
        value = value * 16 + static_cast<uint64_t>(HexValue(c));
    }
    frame = Frame{};
    // The number of digits decides the format, not the value: 123 is a standard identifier,
    // 00000123 an extended one with the same number.
    if (id.size() == 3) {
        if (value > can::kMaxStandardId) {
            error = "standard identifier above 7FF";
            return false;
        }
    } else if (id.size() == 8) {
        if (value > can::kMaxExtendedId) {
            error = "extended identifier above 1FFFFFFF (error frames are not supported)";
            return false;
        }
        frame.extended = true;
    } else {
        error = "identifier must have 3 (standard) or 8 (extended) hexadecimal digits";
        return false;
    }
    frame.id = static_cast<uint32_t>(value);
    // R is not a hexadecimal digit, so it cannot be mistaken for data. "123#R4" is a remote frame
    // of length 4.
    if (!data.empty() && (data.front() == 'R' || data.front() == 'r')) {
        frame.remote = true;
        data.remove_prefix(1);
        if (data.empty()) {
            return true;
        }
        if (data.size() != 1 || data[0] < '0' || data[0] > '8') {
            error = "remote frame length must be one digit 0 to 8";
            return false;
        }
        frame.dlc = static_cast<uint8_t>(data[0] - '0');
        return true;
    }
    std::size_t n = 0;
    for (std::size_t k = 0; k < data.size();) {
        // Dots may separate bytes, as in "11.22.33", which gives three bytes. A dot inside a pair
        // fails the digit test below.
        if (data[k] == '.') {
            ++k;
            continue;
        }
        if (k + 1 >= data.size() || !IsHex(data[k]) || !IsHex(data[k + 1])) {
            error = "data must be pairs of hexadecimal digits";
            return false;
        }
        // Checked before the store, since data holds no more than the eight bytes of a classic
        // frame.
        if (n >= 8) {
            error = "more than 8 data bytes";
            return false;
        }
        frame.data[n++] = static_cast<uint8_t>(HexValue(data[k]) * 16 + HexValue(data[k + 1]));
        k += 2;
    }
    frame.dlc = static_cast<uint8_t>(n);
    return true;
}

std::shared_ptr<FrameLog> ReadFrameLog(const std::filesystem::path& file, Problems& problems) {
    const std::string name = file.string();
    // The deleter closes the file on each way out; unique_ptr does not call it for a null pointer,
    // so a failed open is fine.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(name.c_str(), "rb"), &std::fclose);
    if (!in) {
        problems.Add(name, 0, "cannot read the frame log; its bus goes without it");
        return nullptr;
    }
    auto log = std::make_shared<FrameLog>();
    log->file = name;
    std::string line;
    std::size_t number = 0;
    bool too_long = false;
    bool have_origin = false;
    int64_t origin = 0;
    int64_t previous = 0;
    bool full = false;
    // Handles the collected line and resets the state for the next one. Blank lines are skipped
    // but counted, so that the numbers in messages match the file.
    auto finish_line = [&]() {
        ++number;
        if (too_long) {
            problems.Add(name, number, "line longer than " + std::to_string(kMaxLineLength) + " characters");
        } else if (line.find_first_not_of(" \t\r") != std::string::npos && !full) {
            int64_t t = 0;
            Frame frame;
            std::string error;
            if (!ParseLogLine(line, t, frame, error)) {
                problems.Add(name, number, error);
            } else if (log->frames.size() >= kMaxLogFrames) {
                problems.Add(name, number,
                             "more than " + std::to_string(kMaxLogFrames) + " frames; the rest is left out");
                full = true;
            } else {
                // The first good frame defines time 0: stamps of 100.0 and 100.25 s become 0 and
                // 250000 us.
                if (!have_origin) {
                    origin = t;
                    have_origin = true;
                }
                int64_t relative = t - origin;
                // Keeps the times from going backwards: if 100.1 s follows 100.25 s, its 100000 us
                // are raised to 250000.
                if (relative < previous) {
                    problems.Add(name, number,
                                 "time stamp earlier than the line before; taken as that line's");
                    relative = previous;
                }
                previous = relative;
                frame.time_us = relative;
                log->frames.push_back(frame);
            }
        }
        line.clear();
        too_long = false;
    };
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                finish_line();
            } else if (!too_long) {
                // An overlong line is dropped and its remaining characters are ignored up to the
                // newline, so the memory for a line stays bounded whatever the file contains.
                if (line.size() >= kMaxLineLength) {
                    too_long = true;
                    line.clear();
                } else {
                    line.push_back(c);
                }
            }
        }
    }
    // Finishes a last line without a newline. too_long is tested too, because the text of an
    // overlong line has been cleared.
    if (!line.empty() || too_long) {
        finish_line();
    }
    return log;
}

// Faults in the text end up in problems and do not stop the load. Exceptions such as lack of
// memory pass through and can leave the bench partly filled, which is why LoadText replaces it.
void LoadConfig(std::string_view text, const std::string& label, const std::filesystem::path& base_dir,
                Bench& bench, Problems& problems) {
    Loader loader(label, base_dir, bench, problems);
    loader.Run(text);
}

}  // namespace canbench
