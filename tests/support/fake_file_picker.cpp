/*
 * Answers picks from scripted fields without a dialog. pickImage() logs the request, then checks
 * `error`, then `cancel`, and only then takes a path, so a failed or cancelled pick uses up
 * nothing from `queue`.
 */
#include "support/fake_file_picker.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include "core/errors.h"

namespace vx::test {

QString FakeFilePicker::fixturePng()
{
    return QStringLiteral(VX_FIXTURES_DIR "/floor_plan.png");
}

QCoro::Task<std::optional<platform::PickedImage>> FakeFilePicker::pickImage(ImageRequest request)
{
    imageRequests.append(request);
    if (!error.isEmpty())
        throw vx::Error(error);
    if (cancel)
        co_return std::nullopt;
    const QString source = queue.isEmpty() ? path : queue.takeFirst();
    if (!copies)
        co_return std::optional<platform::PickedImage>(platform::PickedImage(source));
    // The suffix is carried over: floor_plan.png gives a name of the form vx_picked_XXXXXX.png,
    // with the X's replaced by the temporary file.
    QTemporaryFile copy(
        QDir::temp().filePath(QStringLiteral("vx_picked_XXXXXX.") + QFileInfo(source).suffix()));
    // The handle returned below takes over the deletion; with auto-removal on, this local would
    // delete the file as the coroutine ends.
    copy.setAutoRemove(false);
    QFile original(source);
    if (!copy.open() || !original.open(QIODevice::ReadOnly) || copy.write(original.readAll()) < 0)
        throw vx::Error(QStringLiteral("Không sao chép được ") + source);
    copied << copy.fileName();
    co_return std::optional<platform::PickedImage>(platform::PickedImage::temporary(copy.fileName()));
}

QCoro::Task<std::optional<QString>> FakeFilePicker::pickFile(QString, QStringList)
{
    ++fileRequests;
    if (cancel)
        co_return std::nullopt;
    co_return std::optional<QString>(path);
}

} // namespace vx::test
