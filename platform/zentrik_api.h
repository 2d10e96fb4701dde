// The program's side of libzentrik.so: the clock and the colour fade, bound by name from the file
// in the program folder on the first call of each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/shared_library.h"

namespace platform {

class ZentrikApi {
  public:
    virtual ~ZentrikApi() = default;
    virtual int32_t ColorAttenuation(int32_t color, int32_t numerator, int32_t denominator) = 0;
    virtual double zk_timeGetTime() = 0;
};

inline constexpr const char* kZentrikFileName = "libzentrik.so";

class ZentrikLibrary : public ZentrikApi {
  public:
    // Binds the library in the given folder (by default the program folder).
    explicit ZentrikLibrary(std::filesystem::path folder);
    ZentrikLibrary();

    // When the library or an export is missing: ColorAttenuation gives 0 and the clock 0.
    int32_t ColorAttenuation(int32_t color, int32_t numerator, int32_t denominator) override;
    double zk_timeGetTime() override;

    // Loads the library and resolves both exports now; false when either is missing.
    bool BindAll();

  private:
    using ColorAttenuationFn = int32_t(int32_t, int32_t, int32_t);
    using TimeGetTimeFn = double();
    const SharedLibrary& Library();

    std::filesystem::path file_;
    std::optional<SharedLibrary> library_;
    ColorAttenuationFn* color_attenuation_ = nullptr;
    TimeGetTimeFn* time_get_time_ = nullptr;
};

}  // namespace platform
