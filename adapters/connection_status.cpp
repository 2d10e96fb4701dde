#include "adapters/connection_status.h"

namespace adapters {

void AppendStatusPart(std::string& text, const std::string& part) {
    if (!part.empty()) {
        text += text.empty() ? part : "　" + part;
    }
}

}  // namespace adapters
