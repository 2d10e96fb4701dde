// Message boxes that a test answers: each shown box is recorded, and answered from a queue, or by
// its default answer once the queue is empty.
#pragma once

#include <deque>
#include <vector>

#include "platform/message_box.h"

namespace testing_support {

class ScriptedBoxes : public platform::MessageBoxes {
  public:
    std::deque<platform::MsgAnswer> answers;
    std::vector<platform::MessageRequest> shown;
    platform::MsgAnswer Show(const platform::MessageRequest& request) override {
        shown.push_back(request);
        if (answers.empty()) {
            return request.default_answer;
        }
        const platform::MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

}  // namespace testing_support
