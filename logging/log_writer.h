// The thread that writes the log files of one connection window. The receive loop hands it each
// full buffer as a job and goes on receiving; the jobs are done one at a time, in the order they
// were handed. A job owns what it was handed (the frames and the description of their file) and
// touches nothing of the user-interface thread: what it has to say is kept as a notice, which the
// user-interface thread takes and shows.
//
//   LogWriter writer(8);
//   writer.Hand([frames = std::move(frames)] { ... write them ... }, pump);
//   for (const Notice& notice : writer.TakeNotices()) { status.Say(notice); }
//   writer.WaitIdle(pump);                 // every job handed is done
//
// The thread starts with the first job and ends when the writer goes, after its last job. A job
// does not throw: it says its failures as notices.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "logging/log_environment.h"

namespace logging {

class LogWriter {
  public:
    using Job = std::function<void()>;
    // What the waiting thread does now and then while it waits (the user-interface thread pumps its
    // window messages); none: it just waits.
    using WhileWaiting = std::function<void()>;

    // At most max_behind jobs are handed and not yet done; a further one waits for the oldest.
    explicit LogWriter(size_t max_behind);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Hands a job to the thread. When max_behind jobs are not done yet, it first waits until the
    // oldest is. True when it had to wait.
    bool Hand(Job job, const WhileWaiting& while_waiting = {});
    // Waits until every job handed is done.
    void WaitIdle(const WhileWaiting& while_waiting = {});

    // The jobs handed and not yet done.
    size_t Behind();

    // From a job: a notice for the status box.
    void Notify(Notice notice);
    // The notices since the last call, oldest first.
    std::vector<Notice> TakeNotices();

  private:
    void Run();
    // Waits under the lock until `done` holds, doing while_waiting (unlocked) now and then.
    template <typename Done>
    void WaitUntil(std::unique_lock<std::mutex>& lock, const WhileWaiting& while_waiting, Done done);

    const size_t max_behind_;
    std::mutex mutex_;
    std::condition_variable work_;  // a job was handed, or the writer goes
    std::condition_variable done_;  // a job is done
    std::deque<Job> jobs_;          // handed, not started
    size_t behind_ = 0;             // handed and not done: jobs_ and the one being done
    bool stopping_ = false;
    std::vector<Notice> notices_;
    std::atomic<bool> has_notices_ = false;
    std::thread thread_;
};

}  // namespace logging
