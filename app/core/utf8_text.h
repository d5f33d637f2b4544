#pragma once

#include <QString>

namespace vx {

// UTF-8 bytes as text, a leading U+FEFF kept as the character it is:
// QString::fromUtf8 drops it, so a text stored with it would read back
// without it and no longer equal what was stored. For values from outside
// and from the database; names (JSON keys) go through QString::fromUtf8,
// which drops it, so "\uFEFFtenKhachHang" names the field tenKhachHang.
QString utf8Text(const char *bytes, qsizetype size);

} // namespace vx
