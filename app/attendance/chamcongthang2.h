#pragma once

// The own-records monthly screen is the monthly screen with its variant
// flag set; both live in chamcongthang.h.
#include "attendance/chamcongthang.h"
