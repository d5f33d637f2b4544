#pragma once

#include <QLoggingCategory>

// Console lines of the cleaning work-request area.
Q_DECLARE_LOGGING_CATEGORY(lcRequests)
