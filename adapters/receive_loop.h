// The receive loop and the frame around it, shared by all twelve connection routines: it prepares
// the window, runs the adapter kind's steps (adapters/kind_steps.h) in their order, stores and logs
// each accepted frame and keeps the status box of the connection.
#pragma once

#include <cstdint>
#include <string>

#include "adapters/connection_status.h"
#include "adapters/kind_steps.h"
#include "adapters/main_window_port.h"
#include "adapters/time_base.h"
#include "logging/log_environment.h"

namespace adapters {

class ConnectionWindow;

// One connection of one window; the window's friend, as it fills the window's receive state.
class ReceiveLoop {
  public:
    ReceiveLoop(ConnectionWindow& w, MainWindowPort& port, KindSteps& kind)
        : w_(w), port_(port), kind_(kind), status_(port.TB_Status), env_(port.log_environment) {
        env_.status = &status_;
    }

    // Runs one connection of the window with the kind's steps, to its end: prepares the window,
    // opens and sets up the adapter, receives until the main window's RxFlag is no longer 1, closes
    // and writes the last log. Leaves what is still to be said in the window's Notice, sets RxFlag to
    // 0 and returns the kind's result.
    int32_t Run();

  private:
    // The connection itself; the kind's result.
    int32_t Connection();

    // Runs one of the kind's start steps; one that meets a driver function that is not there fails,
    // setup_error saying which.
    template <typename Step>
    bool SetUp(Step step);

    // An adapter that refused its configuration or the bus, or a start step that met a driver
    // function that is not there: the connection is refused as for an adapter that does not open,
    // and what opened is closed again. The routine's result is the status of the step that failed.
    int32_t RefuseSetup();

    // Reads, stores and logs frames while RxFlag is 1, pumping the messages as it goes.
    void Loop();

    // Stores an accepted frame in the window's receive state with its time.
    void Store(const Frame& f, double wrap);

    // Adds an accepted frame to the log buffer and hands a full buffer on.
    void Log(const Frame& f);

    // Hands the buffer to the log writer's thread; true when it waited, the writer being far behind.
    bool Output(int32_t channel);

    ConnectionWindow& w_;
    MainWindowPort& port_;
    KindSteps& kind_;
    ConnectionStatus status_;
    logging::LogEnvironment env_;  // the main window's, with the status box of the connection
    TimeBase time_base_;
    bool key_table_full_ = false;
    // The naming memory of the log files: the log writer's thread keeps it until WaitWritten.
    std::string file_name_date_;
    std::string file_name_no_;
    std::string folder_name_;
};

}  // namespace adapters
