// The colour fade and the clock, called the way the program calls them: through dlopen/dlsym of
// the built library in the program folder.
#include <gtest/gtest.h>

#include "platform/zentrik_api.h"

using platform::ZentrikLibrary;

TEST(Zentrik, ColorAttenuationTable) {
    ZentrikLibrary zk(TESMARO_PROGRAM_DIR);
    ASSERT_TRUE(zk.BindAll());
    struct Case {
        uint32_t color;
        int32_t num, den;
        int32_t result;
    };
    const Case cases[] = {
        {0x0000FF, 60000, 60000, 0x0000FF},
        {0x0000FF, 30000, 60000, 0x000080},
        {0x0000FF, 30, 60000, 0},
        // Every channel on its own: a fraction of one never lands in the next.
        {0xFFFFFF, 1, 2, 0x808080},
        {0x00FF00, 1, 2, 0x008000},
        {0x00FFFF, 30000, 60000, 0x008080},
        {0xFFFFFF, 45000, 60000, 0xBFBFBF},
        {0x00FFFF, 120, 60000, 0x000101},
        {0x010203, 1, 2, 0x010102},
        {0x969696, 1, 2, 0x4B4B4B},
        {0xFFFFFF, 1, 3, 0x555555},
        {0x80000005, 1, 1, 5},
        {0xFFFFFFFF, 1, 1, 0xFFFFFF},
        {0x0000FF, 2, 1, 0x0001FE},
        {0x0000FF, -1, 2, -128},
        {0xFFFFFF, 0, 0, 0},
        {0x123456, 7, 0, 0},
        // A ratio far above 1 is not clamped: only the low 32 bits of the sum remain.
        {0xFF0000, 0x7FFFFFFF, 1, static_cast<int32_t>(static_cast<uint32_t>(0xFF0000ull * 0x7FFFFFFFull))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zk.ColorAttenuation(static_cast<int32_t>(c.color), c.num, c.den), c.result)
            << std::hex << c.color << " " << std::dec << c.num << "/" << c.den;
    }
}

// Over the whole default fade, yellow, white and magenta take the value of pure red in each of their
// channels: no step of the fade leans towards another hue.
TEST(Zentrik, EveryFadeStepKeepsTheHue) {
    ZentrikLibrary zk(TESMARO_PROGRAM_DIR);
    ASSERT_TRUE(zk.BindAll());
    for (int32_t counter = 1; counter <= 60000; ++counter) {
        const int32_t red = zk.ColorAttenuation(0x0000FF, counter, 60000);
        ASSERT_EQ(red, (255 * counter + 30000) / 60000) << counter;  // 255 * ratio, a half rounded up
        ASSERT_EQ(zk.ColorAttenuation(0x00FFFF, counter, 60000), red * 0x000101) << counter;
        ASSERT_EQ(zk.ColorAttenuation(0xFFFFFF, counter, 60000), red * 0x010101) << counter;
        ASSERT_EQ(zk.ColorAttenuation(0xFF00FF, counter, 60000), red * 0x010001) << counter;
    }
}

TEST(Zentrik, ClockGivesWholeMillisecondsThatDoNotGoBack) {
    ZentrikLibrary zk(TESMARO_PROGRAM_DIR);
    double last = zk.zk_timeGetTime();
    for (int i = 0; i < 1000; ++i) {
        const double now = zk.zk_timeGetTime();
        EXPECT_EQ(now, static_cast<double>(static_cast<uint32_t>(now)));
        EXPECT_TRUE(now >= last || last - now > 4.0e9) << last << " " << now;  // only the 2^32 wrap goes back
        last = now;
    }
}

TEST(Zentrik, MissingLibraryBindsNothing) {
    ZentrikLibrary zk("/nonexistent-folder");
    EXPECT_FALSE(zk.BindAll());
    EXPECT_EQ(zk.ColorAttenuation(255, 1, 1), 0);
    EXPECT_EQ(zk.zk_timeGetTime(), 0.0);
}
