#include "settings/setting_file.h"

#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>
#include <variant>

#include "platform/file_io.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "settings/loglist_file.h"

namespace settings {
namespace {

// The reader and writer copy numbers straight from and to memory without swapping bytes, so a
// big-endian build would misread existing files.
static_assert(std::endian::native == std::endian::little, "config.dat is little-endian");

// What a field of the record is for.
enum class Role {
    Stored,       // taken over into the settings object
    Terms,        // taken over only when no question was asked
    Identity,     // title and maker line: identity test only
    DataVersion,  // version test only
};

using Member = std::variant<std::string ELM327_Info::*, int32_t ELM327_Info::*, double ELM327_Info::*,
                            Table8 ELM327_Info::*>;

// One row of the record layout. The file holds no field names or tags, so a value is found only by
// its place: inserting, removing or reordering a row, or changing a member's type, shifts
// everything after it in files already saved.
struct Field {
    Member member;
    Role role = Role::Stored;
    int32_t min_version = 0;  // taken over only from data of at least this version
};

// The record in file order.
const Field kRecord[] = {
    {&ELM327_Info::Application_title, Role::Identity},
    {&ELM327_Info::Copy_light, Role::Identity},
    // block A
    {&ELM327_Info::t_SaveFormat},
    {&ELM327_Info::t_Save_ID_DisableMode},
    {&ELM327_Info::t_TERMS_OF_USE, Role::Terms},
    {&ELM327_Info::install_version, Role::DataVersion},
    {&ELM327_Info::t_bitRate},
    {&ELM327_Info::t_msgID_type},
    {&ELM327_Info::t_MsgFmtTyp, Role::Stored, 116},
    {&ELM327_Info::t_silent_mode},
    {&ELM327_Info::t_ViewCaution},
    {&ELM327_Info::t_Timer_Mode, Role::Stored, 119},
    {&ELM327_Info::t_DataChangeColorTime},
    {&ELM327_Info::t_DataChangeColor},
    {&ELM327_Info::t_DataChangeColorEnable},
    {&ELM327_Info::t_MsgLateColor_Ratio},
    {&ELM327_Info::t_MsgLateColor_Time},
    {&ELM327_Info::t_MsgLateColor},
    {&ELM327_Info::t_MsgLateColorEnable},
    {&ELM327_Info::t_MsgBlackout_Ratio},
    {&ELM327_Info::t_MsgBlackout_Color},
    {&ELM327_Info::t_MsgBlackout_Enable},
    {&ELM327_Info::t_DisableID_ON},
    {&ELM327_Info::t_DisableID_Start},
    {&ELM327_Info::t_DisableID_End},
    {&ELM327_Info::t_MsgMarker_ON},
    {&ELM327_Info::t_MsgMarkerID},
    {&ELM327_Info::t_MsgMarkerStartByte},
    {&ELM327_Info::t_MsgMarkerEndByte},
    {&ELM327_Info::t_MsgMarkerColor},
    {&ELM327_Info::t_SaveFilePath_mode},
    {&ELM327_Info::t_SaveFilePath},
    // block B
    {&ELM327_Info::t_LogSaveFormat},
    {&ELM327_Info::t_Excel_Format, Role::Stored, 121},
    {&ELM327_Info::t_Excel_soft, Role::Stored, 115},
    {&ELM327_Info::t_LogSaveFilePath_mode},
    {&ELM327_Info::t_LogSaveFilePath},
    // block C
    {&ELM327_Info::t_LogSave_Enable},
    {&ELM327_Info::t_LogSave_subFolder},
    {&ELM327_Info::t_LogComment},
    // block D
    {&ELM327_Info::t_dividend_ratio, Role::Stored, 122},
};

// The largest count the 16-bit length in front of a text can hold.
constexpr size_t kMaxTextBytes = 0xFFFF;
constexpr size_t kTextFields = 5;
constexpr size_t kFixedBytes = 382;
// Upper limit passed to the file read: 382 + 5 * 65535 = 328057 bytes. A new row in kRecord has to
// be reflected in these constants too.
constexpr size_t kMaxRecordBytes = kFixedBytes + kTextFields * kMaxTextBytes;

// Appends fields back to back, without padding or separators; RecordReader must ask for them in
// the same order and with the same types.
class RecordWriter {
  public:
    void Int(int32_t v) { Raw(&v, sizeof v); }
    void Double(double v) { Raw(&v, sizeof v); }
    void Text(const std::string& utf8) {
        // The cut comes before the count is taken, so the cast to 16 bits below cannot lose
        // anything and the count always matches the bytes that follow.
        const std::string bytes = platform::Cp932CutToBytes(utf8, kMaxTextBytes);
        const auto count = static_cast<uint16_t>(bytes.size());
        Raw(&count, sizeof count);
        out_ += bytes;
    }
    // Moves the buffer out, so the writer is finished after this call.
    std::string Take() { return std::move(out_); }

  private:
    void Raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    std::string out_;
};

// Reads the record from the front of the file's bytes; whatever lies past the end reads as 0 or as
// the empty text.
class RecordReader {
  public:
    explicit RecordReader(std::string_view bytes) : in_(bytes) {}
    int32_t Int() {
        // Starts at zero because Raw may fill only some of the bytes, or none, when the data ends
        // early.
        int32_t v = 0;
        Raw(&v, sizeof v);
        return v;
    }
    double Double() {
        double v = 0;
        Raw(&v, sizeof v);
        return v;
    }
    std::string Text() {
        uint16_t count = 0;
        Raw(&count, sizeof count);
        // substr shortens the text to what is left. With a count of 10 and 4 bytes remaining, the
        // text is those 4 bytes.
        const std::string_view bytes = in_.substr(0, count);
        // Advances by the bytes really taken, not by count, since removing more than the view
        // holds is undefined.
        in_.remove_prefix(bytes.size());
        return platform::Cp932ToUtf8(bytes);
    }

  private:
    void Raw(void* p, size_t n) {
        // A number cut off by the end keeps its low bytes: the two bytes 34 12 read as an integer
        // give 0x1234.
        const size_t take = std::min(n, in_.size());
        std::memcpy(p, in_.data(), take);
        in_.remove_prefix(take);
    }
    std::string_view in_;
};

// Joins several lambdas into one callable, so that std::visit picks the one matching the member
// pointer's type. A type added to Member without a lambda here does not compile.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

void WriteField(RecordWriter& w, const ELM327_Info& d, const Member& m) {
    std::visit(Overloaded{
                   [&](std::string ELM327_Info::*p) { w.Text(d.*p); },
                   [&](int32_t ELM327_Info::*p) { w.Int(d.*p); },
                   [&](double ELM327_Info::*p) { w.Double(d.*p); },
                   [&](Table8 ELM327_Info::*p) {
                       // A table takes eight consecutive 32-bit integers, 32 bytes, in index
                       // order; ReadField relies on the same layout.
                       for (int16_t i = 0; i < 8; ++i) {
                           w.Int((d.*p)(i));
                       }
                   },
               },
               m);
}

void ReadField(RecordReader& r, ELM327_Info& d, const Member& m) {
    std::visit(Overloaded{
                   [&](std::string ELM327_Info::*p) { d.*p = r.Text(); },
                   [&](int32_t ELM327_Info::*p) { d.*p = r.Int(); },
                   [&](double ELM327_Info::*p) { d.*p = r.Double(); },
                   [&](Table8 ELM327_Info::*p) {
                       for (int16_t i = 0; i < 8; ++i) {
                           (d.*p)(i) = r.Int();
                       }
                   },
               },
               m);
}

// The same member pointer is applied to both objects, so source and target types always agree.
void CopyField(ELM327_Info& to, const ELM327_Info& from, const Member& m) {
    std::visit([&](auto p) { to.*p = from.*p; }, m);
}

std::string VersionText(int32_t version) {
    char buf[32];
    // to_chars gives the shortest form without trailing zeros: 121 becomes "1.21" and 120 becomes
    // "1.2".
    const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(version) / 100.0);
    return std::string(buf, res.ptr);
}

// The dividing ratio scales every adapter time. One that is not a positive number, or so large that a
// time a connection can count (below 2^64 adapter units) becomes infinite, would spoil every logged
// time; any other value, also one outside the dialog's range, is the user's.
bool UsableDividingRatio(double ratio) {
    // NaN fails the first comparison. A ratio of 1e300 fails the second, since multiplied by 2^64
    // (about 1.8e19) it exceeds the range of a double.
    return ratio > 0 && std::isfinite(ratio * 0x1p64);
}

// Stored values that would spoil what is logged or shown take their defaults: such a dividing ratio;
// a time base other than the adapter's stamp (0) and the PC clock (1), with which every frame gets
// the time 0; a receive filter other than 0 and 1, with which the filtering connections keep no
// frame. Every other value is harmless where it is read, and stays.
void DefaultUnusableValues(ELM327_Info& device) {
    if (!UsableDividingRatio(device.t_dividend_ratio)) {
        device.t_dividend_ratio = kDefaultDividingRatio;
    }
    if (device.t_Timer_Mode != 0 && device.t_Timer_Mode != 1) {
        device.t_Timer_Mode = kDefaultTimerMode;
    }
    if (device.t_MsgFmtTyp != 0 && device.t_MsgFmtTyp != 1) {
        device.t_MsgFmtTyp = kDefaultMsgFmtTyp;
    }
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

std::string EncodeConfigRecord(const ELM327_Info& device) {
    RecordWriter w;
    for (const Field& f : kRecord) {
        WriteField(w, device, f.member);
    }
    return w.Take();
}

std::string TakeOverQuestionText(int32_t program_version, int32_t data_version) {
    return "古いバージョンの設定データを検出しました。データを引き継ぎますか？\r\n"
           "ソフトのバージョン：" +
           VersionText(program_version) + "\r\n設定データのバージョン：" + VersionText(data_version);
}

int32_t Setting_Load(ELM327_Info& device, platform::MessageBoxes& boxes,
                     const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kConfigFileName;
    if (!platform::FileExists(file)) {
        return kLoadNoFile;
    }
    const std::optional<std::string> bytes = platform::ReadFileBytes(file, kMaxRecordBytes);
    if (!bytes) {
        return kLoadNoFile;
    }

    // The stored record, over the defaults so that nothing is left uninitialised.
    ELM327_Info stored = device;
    RecordReader reader(*bytes);
    for (const Field& f : kRecord) {
        ReadField(reader, stored, f.member);
    }

    const auto reject = [&] {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return kLoadRejected;
    };
    if (!Contains(stored.Copy_light, device.Copy_light2) ||
        !Contains(stored.Application_title, device.Application_title2)) {
        return reject();
    }

    const int32_t v = stored.install_version;
    const int32_t V = device.install_version;
    bool asked = false;
    if (v < 121) {
        return reject();
    }
    if (v < V) {
        asked = true;
        const platform::MsgAnswer answer =
            boxes.Show({TakeOverQuestionText(V, v), device.Application_title2, platform::MsgButtons::YesNo,
                        platform::MsgIcon::Question, platform::MsgAnswer::No});
        if (answer != platform::MsgAnswer::Yes) {
            return reject();
        }
    }

    for (const Field& f : kRecord) {
        const bool take = (f.role == Role::Stored && v >= f.min_version) || (f.role == Role::Terms && !asked);
        if (take) {
            CopyField(device, stored, f.member);
        }
    }
    DefaultUnusableValues(device);
    return kLoadTakenOver;
}

platform::WriteOutcome Setting_Save(const ELM327_Info& device, const std::filesystem::path& folder) {
    if (!platform::FolderExists(folder)) {
        return {ENOENT};
    }
    return platform::WriteFileAtomically(folder / kConfigFileName, EncodeConfigRecord(device));
}

void RemoveUnfinishedSaves(const std::filesystem::path& folder) {
    platform::RemoveUnfinishedWrites(folder / kConfigFileName);
    platform::RemoveUnfinishedWrites(folder / kLogListFileName);
}

}  // namespace settings
