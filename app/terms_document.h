// The end-user licence agreement shown at the first start.
#pragma once

#include "platform/rich_text.h"

namespace app {

platform::RichText TermsDocument();

}  // namespace app
