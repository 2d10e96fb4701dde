#include "logging/log_writer.h"

#include <chrono>
#include <utility>

namespace logging {

namespace {

// How often a waiting thread does its while_waiting: the user-interface thread pumps at least
// this often, as the receive loop does in a flood.
constexpr auto kWaitStep = std::chrono::milliseconds(10);

}  // namespace

// With a limit of 0 the condition behind_ < max_behind_ in Hand could not come true, so the limit
// is at least 1.
LogWriter::LogWriter(size_t max_behind) : max_behind_(max_behind < 1 ? 1 : max_behind) {}

LogWriter::~LogWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_one();
    if (thread_.joinable()) {
        thread_.join();
    }
}

template <typename Done>
void LogWriter::WaitUntil(std::unique_lock<std::mutex>& lock, const WhileWaiting& while_waiting, Done done) {
    while (!done()) {
        if (!while_waiting) {
            done_.wait(lock, done);
            return;
        }
        if (done_.wait_for(lock, kWaitStep, done)) {
            return;
        }
        // Unlocked, so that the thread can finish its job meanwhile and while_waiting may itself
        // call TakeNotices; done is tested again after relocking.
        lock.unlock();
        while_waiting();
        lock.lock();
    }
}

bool LogWriter::Hand(Job job, const WhileWaiting& while_waiting) {
    std::unique_lock lock(mutex_);
    const bool waits = behind_ >= max_behind_;
    WaitUntil(lock, while_waiting, [this] { return behind_ < max_behind_; });
    if (!thread_.joinable()) {
        thread_ = std::thread(&LogWriter::Run, this);
    }
    jobs_.push_back(std::move(job));
    ++behind_;
    lock.unlock();
    work_.notify_one();
    return waits;
}

void LogWriter::WaitIdle(const WhileWaiting& while_waiting) {
    std::unique_lock lock(mutex_);
    WaitUntil(lock, while_waiting, [this] { return behind_ == 0; });
}

size_t LogWriter::Behind() {
    std::lock_guard lock(mutex_);
    return behind_;
}

void LogWriter::Notify(Notice notice) {
    std::lock_guard lock(mutex_);
    notices_.push_back(std::move(notice));
    has_notices_.store(true, std::memory_order_release);
}

std::vector<Notice> LogWriter::TakeNotices() {
    if (!has_notices_.load(std::memory_order_acquire)) {
        return {};
    }
    std::lock_guard lock(mutex_);
    has_notices_.store(false, std::memory_order_relaxed);
    return std::exchange(notices_, {});
}

void LogWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Tests the queue, not stopping_, so jobs still queued at destruction are run before the
        // thread ends.
        if (jobs_.empty()) {
            return;  // stopping, and every job is done
        }
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        job = nullptr;  // what the job owned goes before it counts as done
        lock.lock();
        --behind_;
        // Waiters differ in condition, room in Hand and zero in WaitIdle, so all are woken.
        done_.notify_all();
    }
}

}  // namespace logging
