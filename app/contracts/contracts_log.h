#pragma once

#include <QLoggingCategory>

// Console lines of the contracts module.
Q_DECLARE_LOGGING_CATEGORY(lcContracts)
