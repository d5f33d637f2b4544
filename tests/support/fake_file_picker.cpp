#include "support/fake_file_picker.h"

#include "core/errors.h"

namespace vx::test {

QString FakeFilePicker::fixturePng()
{
    return QStringLiteral(VX_FIXTURES_DIR "/floor_plan.png");
}

QCoro::Task<std::optional<QString>> FakeFilePicker::pickImage(ImageRequest request)
{
    imageRequests.append(request);
    if (!error.isEmpty())
        throw vx::Error(error);
    if (cancel)
        co_return std::nullopt;
    if (!queue.isEmpty())
        co_return queue.takeFirst();
    // A copy: QCoro moves from an lvalue of another type than the task's.
    co_return std::optional<QString>(path);
}

QCoro::Task<std::optional<QString>> FakeFilePicker::pickFile(QString, QStringList)
{
    ++fileRequests;
    if (cancel)
        co_return std::nullopt;
    co_return std::optional<QString>(path);
}

} // namespace vx::test
