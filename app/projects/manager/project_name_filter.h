#pragma once

#include <QString>
#include <optional>

// Which report projects the wall displays leave out: test sites, codes and
// addresses that ended up in the project field instead of a real name.
namespace vx::manager {

// The progress wall's rule, on the project name as stored: 9 or fewer
// UTF-16 units, "vx" and a digit at the start (any case), no space and no
// small letters, or an http(s) address.
bool hideProjectOnWall(const QString &name);

// The slideshow's rule: a missing or blank name first, then the wall's
// rules with the length taken after lower-casing.
bool hideProjectInSlideshow(const std::optional<QString> &name);

} // namespace vx::manager
