#include "adapters/kind_steps.h"

#include <exception>

namespace adapters {

void Refuse(MainWindowPort& port, const char* first_line) {
    port.boxes.Show({std::string(first_line) + "\r\n接続を終了します。", port.device.Application_title,
                     platform::MsgButtons::Ok, platform::MsgIcon::Critical, platform::MsgAnswer::Ok});
}

void RefuseRate(MainWindowPort& port) {
    port.boxes.Show({"非対応の通信速度が選択されています。\r\n接続をを終了します。",
                     port.device.Application_title, platform::MsgButtons::Ok, platform::MsgIcon::Critical,
                     platform::MsgAnswer::Ok});
}

std::string MissingText(const platform::DriverMissing& e) {
    return e.Function().empty() ? e.Library() + " を読み込めません"
                                : e.Library() + " に " + e.Function() + " がありません";
}

int32_t HandleFromText(const std::string& text) {
    try {
        return static_cast<int32_t>(std::stol(text));
    } catch (const std::exception&) {
        return -1;
    }
}

}  // namespace adapters
