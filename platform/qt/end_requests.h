// The ways the system asks the program to end, as one request on the user-interface thread: the
// signals SIGTERM, SIGINT and SIGHUP, and the end of the desktop session (the session manager asking
// the program to commit its data). The request runs from the event loop, also from a pump inside a
// long routine, and never inside a signal handler.
#pragma once

#include <QMetaObject>
#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <functional>
#include <memory>

#include "platform/file_io.h"

namespace platform::qt {

class EndRequests {
  public:
    // From now on, until the object goes, the three signals and the end of the session call
    // on_request instead of ending the program at once. One object at a time: a signal handler can
    // reach only the one that lives.
    explicit EndRequests(std::function<void()> on_request);
    // The signals get back what they did before.
    ~EndRequests();
    EndRequests(const EndRequests&) = delete;
    EndRequests& operator=(const EndRequests&) = delete;

    // The signals that are turned into a request.
    static constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

  private:
    EndRequests(std::function<void()> on_request, std::array<int, 2> pipe);

    std::function<void()> on_request_;
    // The signal handler writes a byte into the pipe; the notifier sees it in the event loop.
    Fd read_;
    Fd write_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::array<struct sigaction, kSignals.size()> previous_{};
    QMetaObject::Connection session_end_;
};

}  // namespace platform::qt
