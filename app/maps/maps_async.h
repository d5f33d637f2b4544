#pragma once

#include "core/detach.h"

namespace vx::maps {

using vx::detach;

} // namespace vx::maps
