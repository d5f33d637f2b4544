#pragma once

#include <QString>

namespace vx {

// A random (version 4) UUID in its 36-character text form, drawn from the
// current RandomSource so tests get known ids.
QString newUuid();

} // namespace vx
