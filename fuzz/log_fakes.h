// What the log writer uses of the program around it, for the fuzz targets: the tests' clock that
// always reads the same time, and their status box that keeps every notice it was given.
#pragma once

#include "tests/support/log_environment.h"

namespace fuzzsupport {

using testing_support::FixedClock;
using testing_support::RecordingBox;

}  // namespace fuzzsupport
