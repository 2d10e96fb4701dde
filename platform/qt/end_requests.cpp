#include "platform/qt/end_requests.h"

#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <atomic>
#include <cerrno>

namespace platform::qt {
namespace {

// The write end of the living object's pipe, the one thing a signal handler may reach; -1 when no
// object lives.
std::atomic<int> wake_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a request that has not been seen yet.
    [[maybe_unused]] const ssize_t n = ::write(wake_fd.load(), &byte, 1);
    errno = saved;
}

std::array<int, 2> NonBlockingPipe() {
    std::array<int, 2> fds{-1, -1};
    if (::pipe2(fds.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        fds = {-1, -1};
    }
    return fds;
}

}  // namespace

EndRequests::EndRequests(std::function<void()> on_request)
    : EndRequests(std::move(on_request), NonBlockingPipe()) {}

EndRequests::EndRequests(std::function<void()> on_request, std::array<int, 2> pipe)
    : on_request_(std::move(on_request)), read_(pipe[0]), write_(pipe[1]) {
    if (read_.get() >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(read_.get(), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
            char bytes[64];
            while (::read(read_.get(), bytes, sizeof bytes) > 0) {
            }
            on_request_();
        });
        wake_fd.store(write_.get());
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], &action, &previous_[i]);
        }
    }
    // Without a pipe the signals keep ending the program at once; the end of the session is still heard.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        session_end_ = QObject::connect(app, &QGuiApplication::commitDataRequest,
                                        [this](QSessionManager&) { on_request_(); });
    }
}

EndRequests::~EndRequests() {
    QObject::disconnect(session_end_);
    if (read_.get() >= 0) {
        for (size_t i = 0; i < kSignals.size(); ++i) {
            ::sigaction(kSignals[i], &previous_[i], nullptr);
        }
        wake_fd.store(-1);
    }
}

}  // namespace platform::qt
