#include "settings/option1_rules.h"

#include <algorithm>
#include <optional>

#include "drivers/include/can_ids.h"
#include "settings/number_entry.h"
#include "settings/opt_function1.h"

namespace settings {
namespace {

// Rows of the two eight-row tables the dialog shows: 0 to the table bound, never past row 7.
int16_t LastRow(int32_t max) {
    return static_cast<int16_t>(std::clamp(max, -1, 7));
}

constexpr int64_t kIdMax = can::kMaxExtendedId;
constexpr int32_t kByteMin = 1;
constexpr int32_t kByteMax = 8;

bool IsId(int64_t v) {
    return v >= 0 && v <= kIdMax;
}

// A byte box: a number that is not one counts as 0, and so as out of range.
int64_t ByteEntry(const std::string& text) {
    return ReadWholeNumber(text).value_or(0);
}

}  // namespace

void FillOption1(const ELM327_Info& d, Option1Controls& c) {
    c.caption = d.Application_title + "　　- 拡張機能１ -";
    for (int16_t i = 0; i <= LastRow(d.t_DisableID_MAX); ++i) {
        ExclusionRowControls& row = c.exclusion[static_cast<size_t>(i)];
        row.CB_DisableID = d.t_DisableID_ON(i) == 1;
        row.TB_DisableID_Start = ShortIdText(d.t_DisableID_Start(i));
        row.TB_DisableID_End = ShortIdText(d.t_DisableID_End(i));
    }
    c.CB_Save_ID_DisableMode = d.t_Save_ID_DisableMode == 1;
    for (int16_t i = 0; i <= LastRow(d.t_MsgMarker_MAX); ++i) {
        MarkerRowControls& row = c.marker[static_cast<size_t>(i)];
        row.Bt_MarkerColor_Dialog = d.t_MsgMarkerColor(i);
        row.CB_MsgMarker = d.t_MsgMarker_ON(i) == 1;
        row.TB_MsgMarkerID = ShortIdText(d.t_MsgMarkerID(i));
        row.TB_MsgMarkerStartByte = std::to_string(d.t_MsgMarkerStartByte(i));
        row.TB_MsgMarkerEndByte = std::to_string(d.t_MsgMarkerEndByte(i));
    }
}

void StoreOption1(const Option1Controls& c, ELM327_Info& d) {
    for (int16_t i = 0; i <= LastRow(d.t_DisableID_MAX); ++i) {
        const ExclusionRowControls& row = c.exclusion[static_cast<size_t>(i)];
        d.t_DisableID_ON(i) = row.CB_DisableID ? 1 : 0;
        // A box that holds no hexadecimal number, the empty one included, counts as 0.
        const int64_t first = ReadHexNumber(row.TB_DisableID_Start).value_or(0);
        const int64_t last = ReadHexNumber(row.TB_DisableID_End).value_or(0);
        if (IsId(first) && IsId(last) && first <= last) {
            d.t_DisableID_Start(i) = static_cast<int32_t>(first);
            d.t_DisableID_End(i) = static_cast<int32_t>(last);
        }
    }
    d.t_Save_ID_DisableMode = c.CB_Save_ID_DisableMode ? 1 : 0;
    for (int16_t i = 0; i <= LastRow(d.t_MsgMarker_MAX); ++i) {
        const MarkerRowControls& row = c.marker[static_cast<size_t>(i)];
        d.t_MsgMarkerColor(i) = row.Bt_MarkerColor_Dialog;
        d.t_MsgMarker_ON(i) = row.CB_MsgMarker ? 1 : 0;
        if (const std::optional<int64_t> id = ReadHexNumber(row.TB_MsgMarkerID); id && IsId(*id)) {
            d.t_MsgMarkerID(i) = static_cast<int32_t>(*id);
        }
        const int64_t first = ByteEntry(row.TB_MsgMarkerStartByte);
        const int64_t last = ByteEntry(row.TB_MsgMarkerEndByte);
        if (first >= kByteMin && last <= kByteMax && first <= last) {
            d.t_MsgMarkerStartByte(i) = static_cast<int32_t>(first);
            d.t_MsgMarkerEndByte(i) = static_cast<int32_t>(last);
        }
    }
}

}  // namespace settings
