#pragma once

#include <QLoggingCategory>

// The site-map screens' console lines.
Q_DECLARE_LOGGING_CATEGORY(lcMaps)
