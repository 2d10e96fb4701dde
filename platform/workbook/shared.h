// The part of a workbook that its sheets share: every distinct text once, every distinct format once,
// and the default font. Used by the model and the two file writers.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/workbook/workbook.h"

namespace platform::workbook::detail {

// BIFF8 holds at most 4050 XF records, 21 of which every workbook has; xlsx has no such limit, but
// one workbook keeps to what both formats hold.
inline constexpr size_t kMaxFormats = 4000;

struct Shared {
    Shared() { formats.emplace_back(); }

    // The index of the text, storing it on first sight. The text is valid UTF-8 and not too long.
    uint32_t Intern(std::string_view text) {
        const uint64_t hash = Hash(text);
        size_t slot = hash & (slots_.size() - 1);
        for (; slots_[slot] != 0; slot = (slot + 1) & (slots_.size() - 1)) {
            const uint32_t index = slots_[slot] - 1;
            if (hashes_[index] == hash && strings[index] == text) {
                return index;
            }
        }
        const auto index = static_cast<uint32_t>(strings.size());
        strings.emplace_back(text);
        hashes_.push_back(hash);
        slots_[slot] = index + 1;
        if (strings.size() * 2 > slots_.size()) {
            Rehash();
        }
        return index;
    }

    // The index of the format, storing it on first sight; -1 when the table is full.
    int InternFormat(const Format& format) {
        for (size_t i = 0; i < formats.size(); ++i) {
            if (formats[i] == format) {
                return static_cast<int>(i);
            }
        }
        if (formats.size() >= kMaxFormats) {
            return -1;
        }
        formats.push_back(format);
        return static_cast<int>(formats.size() - 1);
    }

    // The font name and size that a format shows, with the default font filled in.
    const std::string& FontName(const Format& f) const {
        return f.font_name.empty() ? font_name : f.font_name;
    }
    double FontSize(const Format& f) const { return f.font_size > 0 ? f.font_size : font_size; }

    std::deque<std::string> strings;
    std::vector<Format> formats;  // formats[0] is the default format
    std::string font_name = "ＭＳ Ｐゴシック";
    double font_size = 11;

  private:
    // FNV-1a: the texts of a log are a few bytes long.
    static uint64_t Hash(std::string_view text) {
        uint64_t h = 0xcbf29ce484222325ull;
        for (unsigned char c : text) {
            h = (h ^ c) * 0x100000001b3ull;
        }
        return h;
    }
    void Rehash() {
        slots_.assign(slots_.size() * 2, 0);
        for (uint32_t i = 0; i < hashes_.size(); ++i) {
            size_t slot = hashes_[i] & (slots_.size() - 1);
            while (slots_[slot] != 0) {
                slot = (slot + 1) & (slots_.size() - 1);
            }
            slots_[slot] = i + 1;
        }
    }

    // Open addressing over the texts: slot value 0 is free, else the text's index + 1.
    std::vector<uint32_t> slots_ = std::vector<uint32_t>(1024, 0);
    std::vector<uint64_t> hashes_;
};

// Column width in characters, as the spreadsheet program shows it, to the width it stores: the
// characters' pixels plus 5 pixels of padding, in 1/256 of a character, for a font whose digits are
// 7 pixels wide (the width libxlsxwriter assumes too, so both formats agree).
inline uint16_t StoredColumnWidth(double chars) {
    constexpr double kDigit = 7;
    constexpr double kPadding = 5;
    if (chars <= 0) {
        return 0;
    }
    const double pixels = chars < 1 ? static_cast<int>(chars * (kDigit + kPadding) + 0.5)
                                    : static_cast<int>(chars * kDigit + 0.5) + kPadding;
    return static_cast<uint16_t>(static_cast<int>(pixels / kDigit * 256));
}

// The file a writer saves into, opened for writing under its own name and emptied: a failed save
// removes it again, so that it leaves no file under path. Callers that must not lose an earlier
// file of that name save under a name of their own and rename it afterwards.
class OutputFile {
  public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();  // removes the file unless it was kept
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Why the file could not be opened, when it could not.
    const SaveResult& open_failure() const { return open_failure_; }
    int fd() const { return fd_; }
    // Closes the descriptor, so that another writer can write the file by name.
    bool CloseFd();
    // Closes the file and keeps it. False with why in failure.
    bool Keep(SaveResult& failure);

  private:
    std::string path_;
    SaveResult open_failure_;
    int fd_ = -1;
    bool opened_ = false;
    bool kept_ = false;
};

// A failed system call on what: "what: strerror(err)", with err.
SaveResult SystemFailure(std::string_view what, int err);

SaveResult WriteXls(const Workbook& book, const std::string& path);
SaveResult WriteXlsx(const Workbook& book, const std::string& path);

}  // namespace platform::workbook::detail
