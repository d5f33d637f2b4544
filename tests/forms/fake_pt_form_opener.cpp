/*
 * A set failure throws before anything is recorded, so openings stays unchanged; otherwise the
 * coroutine finishes without suspending.
 */
#include "forms/fake_pt_form_opener.h"

#include "core/errors.h"

namespace vx::test {

QCoro::Task<> FakePTFormDialogOpener::open(QWidget *, QList<hotel::PTFormItem> items, QString userName)
{
    if (!failure.isEmpty())
        throw Error(failure);
    openings.append({ std::move(items), std::move(userName) });
    co_return;
}

} // namespace vx::test
