/*
 * Binds functions of a real shared library by name and checks when the library is opened, what a
 * missing library or function reports, and how text comes out of a fixed buffer. A DriverFunction
 * takes a DriverLibrary and a name, and the lookup waits until it is called or asked whether it is
 * present. The tests can therefore build both objects first and copy the library into place
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "adapters/kvaser/canlib_driver.h"
#include "platform/driver_library.h"
#include "tests/support/files.h"

namespace fs = std::filesystem;
using testing_support::FreshFolder;

namespace {

// Any library of the build with a known export does for the binding itself.
const fs::path kZentrik = fs::path(TESMARO_PROGRAM_DIR) / "libzentrik.so";

}  // namespace

TEST(DriverBinding, OpensOnTheFirstCallAndNamesWhatIsMissing) {
    const fs::path dir = FreshFolder("binding");
    platform::DriverLibrary library(dir / "libzentrik.so");  // not there yet: nothing happens now

    try {
        library.Resolve("zk_timeGetTime");
        FAIL() << "a missing library must raise";
    } catch (const platform::DriverMissing& e) {
        // An empty function name is how a caller tells a missing library from a library that lacks
        // the function; both raise the same exception type.
        EXPECT_EQ(e.Library(), "libzentrik.so");
        EXPECT_EQ(e.Function(), "");
    }

    // A library that turns up later is opened by the next call.
    fs::copy_file(kZentrik, dir / "libzentrik.so");
    platform::DriverFunction<double()> clock(library, "zk_timeGetTime");
    EXPECT_GE(clock(), 0.0);

    platform::DriverFunction<int()> absent(library, "no_such_function");
    try {
        absent();
        FAIL() << "a missing function must raise";
    } catch (const platform::DriverMissing& e) {
        EXPECT_EQ(e.Library(), "libzentrik.so");
        EXPECT_EQ(e.Function(), "no_such_function");
    }
}

TEST(DriverBinding, AskingForAFunctionRaisesNothing) {
    const fs::path dir = FreshFolder("present");
    platform::DriverLibrary library(dir / "libzentrik.so");
    platform::DriverFunction<double()> clock(library, "zk_timeGetTime");
    EXPECT_FALSE(clock.Present());  // no library yet
    fs::copy_file(kZentrik, dir / "libzentrik.so");
    // The same object answered false before the copy, so a failed lookup must not be remembered.
    EXPECT_TRUE(clock.Present());
    EXPECT_GE(clock(), 0.0);
    platform::DriverFunction<int()> absent(library, "no_such_function");
    EXPECT_FALSE(absent.Present());
    EXPECT_THROW(absent(), platform::DriverMissing);
}

TEST(DriverBinding, EachVendorLibraryIsLookedForInTheFolderItIsGiven) {
    adapters::CanlibLibrary canlib(FreshFolder("empty"));
    int32_t channels = 5;
    EXPECT_THROW(canlib.canGetNumberOfChannels(&channels), platform::DriverMissing);
    // The count passed by address keeps its 5, because the lookup throws before any driver code
    // could write to it.
    EXPECT_EQ(channels, 5);
    EXPECT_EQ(platform::DriversFolder("/opt/tesmaro"), fs::path("/opt/tesmaro/drivers"));
}

TEST(DriverTextBuffer, ReadsUpToTheFirstNulAndNeverPastItsEnd) {
    platform::DriverTextBuffer<8> b;
    EXPECT_EQ(b.Text(), "");
    // memcpy with an explicit length is needed here, since a string copy would stop at the NUL and
    // never place "CD" behind it.
    std::memcpy(b.Data(), "AB\0CD", 5);
    EXPECT_EQ(b.Text(), "AB");
    std::memcpy(b.Data(), "12345678", 8);  // no NUL left in the buffer
    EXPECT_EQ(b.Text(), "12345678");
    b.Clear();
    EXPECT_EQ(b.Text(), "");
    // Only two bytes are written, so this relies on the Clear above: without it the old "345678"
    // would follow them in the text.
    std::memcpy(b.Data(), "\x83\x65", 2);  // code page 932
    EXPECT_EQ(b.Text(), "テ");
}
