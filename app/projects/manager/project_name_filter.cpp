/*
 * Decides from the name alone whether a project is left out of the wall or the slideshow, by a
 * length limit and three shared tests: nine characters are hidden at once, ten go on to the tests.
 */
#include "projects/manager/project_name_filter.h"

#include <QRegularExpression>

namespace vx::manager {
namespace {

bool projectNameCoded(const QString &lower)
{
    static const QRegularExpression code(QStringLiteral("^vx\\d+"));
    return code.match(lower).hasMatch();
}

bool projectNameShouting(const QString &name)
{
    // toUpper leaves digits and signs as they are, so a name without letters, such as
    // "2024-00123", counts too.
    return !name.contains(QLatin1Char(' ')) && name.toUpper() == name;
}

bool projectNameAddress(const QString &lower)
{
    return lower.startsWith(QLatin1String("http:")) || lower.startsWith(QLatin1String("https:"));
}

} // namespace

bool hideProjectOnWall(const QString &name)
{
    if (name.size() <= 9)
        return true;
    const QString lower = name.toLower();
    return projectNameCoded(lower) || projectNameShouting(name) || projectNameAddress(lower);
}

bool hideProjectInSlideshow(const std::optional<QString> &name)
{
    if (!name || name->trimmed().isEmpty())
        return true;
    const QString lower = name->toLower();
    if (lower.size() <= 9)
        return true;
    return projectNameCoded(lower) || projectNameShouting(*name) || projectNameAddress(lower);
}

} // namespace vx::manager
