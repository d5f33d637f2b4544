/*
 * Logs the share first, then runs the hook, and only then tests `failure`, so the hook can still
 * set it.
 */
#include "support/fake_share_sheet.h"

#include "core/errors.h"

namespace vx::test {

QCoro::Task<> FakeShareSheet::share(QStringList files, QString text, QString subject, QString mimeType)
{
    shares << Share { files, text, subject, mimeType };
    if (onShare)
        onShare();
    if (!failure.isEmpty())
        throw Error(failure);
    co_return;
}

} // namespace vx::test
