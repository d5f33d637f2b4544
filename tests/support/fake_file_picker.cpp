#include "support/fake_file_picker.h"

namespace vx::test {

QString FakeFilePicker::fixturePng()
{
    return QStringLiteral(VX_FIXTURES_DIR "/floor_plan.png");
}

QCoro::Task<std::optional<QString>> FakeFilePicker::pickImage(ImageRequest request)
{
    imageRequests.append(request);
    if (cancel)
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<std::optional<QString>> FakeFilePicker::pickFile(QString, QStringList)
{
    ++fileRequests;
    if (cancel)
        co_return std::nullopt;
    co_return path;
}

} // namespace vx::test
