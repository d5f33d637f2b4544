#include "platform/linux/dialog_file_picker.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileDialog>
#include <QImageReader>
#include <QTemporaryFile>

#include "core/errors.h"

namespace vx::platform {

QCoro::Task<std::optional<QString>> DialogFilePicker::run(QString caption, QStringList nameFilters)
{
    auto *dialog = new QFileDialog(m_window, caption);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFilters);
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int code = co_await qCoro(dialog, &QDialog::finished);
    if (!guard || code != QDialog::Accepted || guard->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return guard->selectedFiles().first();
}

QCoro::Task<std::optional<QString>> DialogFilePicker::pickImage(ImageRequest request)
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QStringList filters {
        QStringLiteral("Hình ảnh (%1)").arg(patterns.join(QLatin1Char(' ')))
    };
    const auto path = co_await run(QStringLiteral("Chọn hình ảnh"), filters);
    if (!path)
        co_return std::nullopt;
    co_return fitToRequest(*path, request);
}

QCoro::Task<std::optional<QString>> DialogFilePicker::pickFile(
    QString caption, QStringList nameFilters)
{
    co_return co_await run(caption, nameFilters);
}

QString DialogFilePicker::fitToRequest(const QString &path, const ImageRequest &request)
{
    if (!request.maxWidth && !request.maxHeight && !request.quality)
        return path;
    QImage image(path);
    if (image.isNull())
        throw FormatError(QStringLiteral("Tệp đã chọn không phải hình ảnh"));
    const int w = request.maxWidth.value_or(image.width());
    const int h = request.maxHeight.value_or(image.height());
    if (image.width() > w || image.height() > h)
        image = image.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QTemporaryFile out(QDir::temp().filePath(QStringLiteral("vx_picked_XXXXXX.jpg")));
    out.setAutoRemove(false);
    if (!out.open() || !image.save(&out, "JPEG", request.quality.value_or(90)))
        throw Error(QStringLiteral("Không lưu được hình ảnh đã chọn"));
    return out.fileName();
}

} // namespace vx::platform
