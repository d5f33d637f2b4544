/*
 * Defines the vx.maps logging category that the header declares.
 */
#include "maps/maps_log.h"

Q_LOGGING_CATEGORY(lcMaps, "vx.maps")
