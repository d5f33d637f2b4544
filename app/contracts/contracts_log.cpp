/*
 * Defines the contracts log category, with debug messages off by default.
 */
#include "contracts/contracts_log.h"

Q_LOGGING_CATEGORY(lcContracts, "vx.contracts", QtInfoMsg)
