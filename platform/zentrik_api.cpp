/*
 * Forwards two calls to functions of a shared library that is opened on first need. The opened
 * library and each function found in it are kept, so later calls go straight through the stored
 * pointer.
 */
#include "platform/zentrik_api.h"

#include "platform/folders.h"

namespace platform {

ZentrikLibrary::ZentrikLibrary(std::filesystem::path folder) : file_(std::move(folder) / kZentrikFileName) {}

ZentrikLibrary::ZentrikLibrary() : ZentrikLibrary(ProgramFolder()) {}

const SharedLibrary& ZentrikLibrary::Library() {
    if (!library_) {
        library_.emplace(file_);
    }
    return *library_;
}

int32_t ZentrikLibrary::ColorAttenuation(int32_t color, int32_t numerator, int32_t denominator) {
    // A miss leaves the pointer null, so the next call looks the name up again.
    if (!color_attenuation_) {
        color_attenuation_ = Library().Function<ColorAttenuationFn>("ColorAttenuation");
        if (!color_attenuation_) {
            return 0;
        }
    }
    return color_attenuation_(color, numerator, denominator);
}

double ZentrikLibrary::zk_timeGetTime() {
    if (!time_get_time_) {
        time_get_time_ = Library().Function<TimeGetTimeFn>("zk_timeGetTime");
        if (!time_get_time_) {
            return 0;
        }
    }
    return time_get_time_();
}

bool ZentrikLibrary::BindAll() {
    // Both names are looked up before the test, so one miss leaves the other bound.
    color_attenuation_ = Library().Function<ColorAttenuationFn>("ColorAttenuation");
    time_get_time_ = Library().Function<TimeGetTimeFn>("zk_timeGetTime");
    return color_attenuation_ && time_get_time_;
}

}  // namespace platform
