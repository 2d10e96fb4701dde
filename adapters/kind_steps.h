// The steps of a connection that each adapter kind makes its own way (opening, configuring, going on
// the bus, reading and accepting a frame, its time stamps, lost-frame reports, closing), as the
// receive loop calls them, and the refusals and driver-error texts the kinds and the loop share.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "adapters/main_window_port.h"
#include "platform/driver_library.h"

namespace adapters {

// One frame that passed the kind's acceptance test, in the form the store and the log take it.
struct Frame {
    int32_t id = 0;
    uint8_t ext = 0;  // 1 extended, 0 standard
    int32_t dlc = 0;  // as the adapter reported it; the receive state keeps its lowest byte
    std::array<uint8_t, 8> data{};
    double stamp = 0;  // adapter time stamp handed to the time base
};

// What one read gave: no frame, a failure of the driver, a frame the window does not take, or a
// frame it takes.
enum class ReadOutcome { kNone, kError, kRejected, kAccepted };

// The closing steps after the loop; each kind runs them in an order of its own.
enum class CloseStep {
    ReleaseTimerResolution,
    ShowClosingStatus,
    CloseAdapter,
    WriteFinalLog,
    StopViewTimer
};
using CloseOrder = std::array<CloseStep, 5>;

// One adapter kind's own steps of a connection. A driver function that is not there raises
// platform::DriverMissing from the steps, except from CloseAdapter, which makes every call it can
// and says in `missing` what it could not.
//
// The receive loop calls them in this order: Vender and HardwareText as it prepares the window;
// Open; Configure once the rate and state are shown; GoOnBus once the view timer is on; WrapValue,
// then Read over and over while the main window's RxFlag is 1, with TakeLossReports at a pump now
// and then and once after the last read; then the closing steps in the kind's Order, CloseAdapter
// among them. A start step that fails (false, or platform::DriverMissing, which the loop turns into
// setup_error) refuses the connection: the loop then calls CloseAdapter only when AdapterOpen, and
// keeps the result the failing step set. A DriverMissing from Read ends the loop as at Disconnect.
class KindSteps {
  public:
    explicit KindSteps(const CloseOrder& order) : order_(order) {}
    virtual ~KindSteps() = default;
    // The adapter kind (1 CANUSB, 2 Interface, 3 Kvaser) that the window records as its Rx_Vender.
    virtual int32_t Vender() const = 0;
    // The adapter description of the log headers.
    virtual std::string HardwareText(MainWindowPort& port) const {
        return port.Cmb_Serect_Device.Text() + " 、" + port.TB_ODB_Hard_Version.Text();
    }
    // Rate check, open and configuration read. False: refused (the message was shown).
    virtual bool Open(MainWindowPort& port) = 0;
    // After the status text, before the view timer: bus parameters. False: the adapter refused
    // them (setup_error says which call and what it answered).
    virtual bool Configure(MainWindowPort&) { return true; }
    // After the view timer is on: the adapter joins the bus. False as for Configure.
    virtual bool GoOnBus() { return true; }
    // One read and the kind's acceptance test: a data frame of the window's formats (extended: the
    // window keeps the extended table, which takes both formats; else standard frames only). Only
    // kAccepted fills `frame`; kError leaves what the driver said in read_error.
    virtual ReadOutcome Read(Frame& frame, bool extended) = 0;
    // The times the adapter has said, since the previous call, that frames were lost before they
    // reached the program (its queue ran over).
    virtual uint64_t TakeLossReports() = 0;
    // The range of the adapter's time stamps, after which they start again at 0.
    virtual double WrapValue() const = 0;
    // Whether Open got as far as a handle, so that there is something to close.
    virtual bool AdapterOpen() const = 0;
    // Takes the adapter off the bus and closes it.
    virtual void CloseAdapter() = 0;
    // The order of the closing steps after the loop, the kind's own.
    const CloseOrder& Order() const { return order_; }
    // The routine's result (the Interface routines return their last close status, or the status
    // of the step that failed).
    int32_t result = 0;
    // What the driver said when a read failed (kError).
    std::string read_error;
    // What the driver said when Configure or GoOnBus failed, or the function a start step lacked.
    std::string setup_error;
    // The first driver function found missing by a read or a closing call; said when the connection
    // was receiving (a refusal says only why it refused).
    std::string missing;

  private:
    CloseOrder order_;
};

// The first line of the refusal of an adapter that does not work.
inline constexpr const char* kNotWorking = "機器が正常に動作していません。";

// Shows the refusal of a connection: first_line, then that the connection ends.
void Refuse(MainWindowPort& port, const char* first_line);

// Shows the refusal of a rate the adapter does not take.
void RefuseRate(MainWindowPort& port);

// What the status box says of a driver library or function that is not there.
std::string MissingText(const platform::DriverMissing& e);

// Makes one driver call; a function the library lacks is passed over, and the first one is kept in
// `missing`.
template <typename Call>
void PassOverMissing(std::string& missing, Call call) {
    try {
        call();
    } catch (const platform::DriverMissing& e) {
        if (missing.empty()) {
            missing = MissingText(e);
        }
    }
}

// A handle kept as decimal text; -1 for a text that is no number.
int32_t HandleFromText(const std::string& text);

}  // namespace adapters
