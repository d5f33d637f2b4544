/*
 * Defines the logging category, with debug messages off by default.
 */
#include "projects/requests/requests_log.h"

Q_LOGGING_CATEGORY(lcRequests, "vx.requests", QtInfoMsg)
