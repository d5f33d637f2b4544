#pragma once

#include "demo.h"

namespace demo {

// The authenticated client's bearer token checked against the client key.
bool managerSignedByClient(const Context &context, const httplib::Request &req);

} // namespace demo
