/*
 * Picks files through a QFileDialog and takes photos through a small camera dialog, both as
 * coroutines that open the dialog, wait for its finished signal and then read the choice from it.
 * pickImage chooses between the two ways. A chosen file goes through fitToRequest, which hands it
 * back untouched or decodes it; a photo exists only in memory and goes straight to writeFitted.
 * writeFitted scales and saves the JPEG copy, whose PickedImage handle owns the file. Cancelling
 * gives nothing, while camera, decoding and saving failures throw.
 */
#include "platform/linux/dialog_file_picker.h"

#include "core/async_wait.h"

#include <QCamera>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QImageReader>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QVideoWidget>

#include "core/dialog_hold.h"
#include "core/errors.h"

namespace vx::platform {

// The parameters are taken by value because a coroutine outlives the call that started it: a
// reference could dangle once the wait suspends.
QCoro::Task<std::optional<QString>> DialogFilePicker::run(QString caption, QStringList nameFilters)
{
    // Not deleted on close: its choice is read after the wait; it goes then.
    // Modal over the topmost dialog when one is up (a form asking for a photo).
    auto *dialog = new QFileDialog(vx::dialog_hold::parentFor(m_window), caption, startFolder());
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(nameFilters);
    // The dialog belongs to its parent and can be destroyed with it during the wait; the guard
    // then reads null and the pick counts as cancelled.
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const std::optional<int> code = co_await vx::nextSignal(dialog, &QDialog::finished);
    if (!guard)
        co_return std::nullopt;
    // deleteLater only schedules the deletion for a later pass of the event loop, so the selection
    // can still be read below.
    guard->deleteLater();
    // An empty code also differs from Accepted, so a wait that ended without a result counts as
    // cancelled.
    if (code != QDialog::Accepted || guard->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return guard->selectedFiles().first();
}

namespace {

// The camera's picture with "Chụp" and "Hủy"; accepted once a still is taken.
class CameraCaptureDialog final : public QDialog {
public:
    CameraCaptureDialog(QWidget *parent, bool front)
        : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Chụp ảnh"));
        resize(720, 560);
        auto *l = new QVBoxLayout(this);
        auto *video = new QVideoWidget(this);
        l->addWidget(video, 1);
        auto *row = new QHBoxLayout;
        auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
        auto *shoot = new QPushButton(QStringLiteral("Chụp"), this);
        row->addStretch();
        row->addWidget(cancel);
        row->addWidget(shoot);
        l->addLayout(row);

        // The default camera stands unless one reports the wanted face; the first such camera
        // wins. A webcam that reports no position is therefore still used when it is the default.
        QCameraDevice device = QMediaDevices::defaultVideoInput();
        const auto wanted = front ? QCameraDevice::FrontFace : QCameraDevice::BackFace;
        for (const QCameraDevice &d : QMediaDevices::videoInputs())
            if (d.position() == wanted) {
                device = d;
                break;
            }
        m_camera = new QCamera(device, this);
        m_capture = new QImageCapture(this);
        m_session = new QMediaCaptureSession(this);
        m_session->setCamera(m_camera);
        m_session->setImageCapture(m_capture);
        m_session->setVideoOutput(video);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        // capture() delivers the still as an image in memory, not as a file; the signal below
        // brings it.
        connect(shoot, &QPushButton::clicked, m_capture, [this] { m_capture->capture(); });
        connect(m_capture, &QImageCapture::imageCaptured, this, [this](int, const QImage &image) {
            // The image is stored before accept(), because accept() emits finished and the waiting
            // takePhoto reads image() after that.
            m_image = image;
            accept();
        });
        connect(m_capture, &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString &text) {
                // A failure closes the dialog the same way as "Hủy" does; the stored text is what
                // lets takePhoto tell the two apart, so it is set before reject().
                m_error = text;
                reject();
            });
        connect(
            m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error, const QString &text) {
                m_error = text;
                reject();
            });
        m_camera->start();
    }

    QImage image() const { return m_image; }
    QString error() const { return m_error; }

private:
    QCamera *m_camera = nullptr;
    QImageCapture *m_capture = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QImage m_image;
    QString m_error;
};

} // namespace

// Shows the camera dialog and turns its outcome into a picture, nothing or an exception. The photo
// is written to a temporary JPEG even when the request sets no limits, since there is no file to
// point at.
QCoro::Task<std::optional<PickedImage>> DialogFilePicker::takePhoto(ImageRequest request)
{
    // Modal over the topmost dialog when one is up, as the file chooser.
    auto *dialog = new CameraCaptureDialog(
        vx::dialog_hold::parentFor(m_window), request.preferFrontCamera);
    QPointer<CameraCaptureDialog> guard(dialog);
    dialog->open();
    const std::optional<int> code = co_await vx::nextSignal(dialog, &QDialog::finished);
    if (!guard)
        co_return std::nullopt;
    guard->deleteLater();
    // Checked before the code, because a camera failure and a cancel both arrive as a rejected
    // dialog.
    if (!guard->error().isEmpty())
        throw Error(QStringLiteral("Không chụp được ảnh: ") + guard->error());
    if (code != QDialog::Accepted || guard->image().isNull())
        co_return std::nullopt;
    co_return std::optional<PickedImage>(writeFitted(guard->image(), request));
}

QCoro::Task<std::optional<PickedImage>> DialogFilePicker::pickImage(ImageRequest request)
{
    if (request.source == ImageSource::Camera && !QMediaDevices::videoInputs().isEmpty())
        co_return co_await takePhoto(request);
    // Builds one filter from the formats the installed Qt image plugins can read: png and jpg
    // alone would give "Hình ảnh (*.png *.jpg)".
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QStringList filters {
        QStringLiteral("Hình ảnh (%1)").arg(patterns.join(QLatin1Char(' ')))
    };
    const auto path = co_await run(QStringLiteral("Chọn hình ảnh"), filters);
    if (!path)
        co_return std::nullopt;
    co_return std::optional<PickedImage>(fitToRequest(*path, request));
}

QCoro::Task<std::optional<QString>> DialogFilePicker::pickFile(
    QString caption, QStringList nameFilters)
{
    co_return co_await run(caption, nameFilters);
}

PickedImage DialogFilePicker::fitToRequest(const QString &path, const ImageRequest &request)
{
    // With no limit and no quality the file is not even decoded, and the handle only points at it,
    // so the user's own file is never removed.
    if (!request.maxWidth && !request.maxHeight && !request.quality)
        return PickedImage(path);
    QImage image(path);
    if (image.isNull())
        throw FormatError(QStringLiteral("Tệp đã chọn không phải hình ảnh"));
    // A quality or a limit alone leads here, so a picture already small enough is still re-encoded
    // as a JPEG copy.
    return writeFitted(std::move(image), request);
}

PickedImage DialogFilePicker::writeFitted(QImage image, const ImageRequest &request)
{
    // A missing limit becomes the picture's own size and so does not constrain. With 4000×3000 and
    // only maxWidth 1000, the box is 1000×3000 and the aspect ratio gives 1000×750. A picture
    // inside the box is never enlarged.
    const int w = request.maxWidth.value_or(image.width());
    const int h = request.maxHeight.value_or(image.height());
    if (image.width() > w || image.height() > h)
        image = image.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The handle removes the file from here on, a failed save included.
    QTemporaryFile out(QDir::temp().filePath(QStringLiteral("vx_picked_XXXXXX.jpg")));
    // The file must outlive this QTemporaryFile, whose destructor would otherwise delete it;
    // removal is left to the handle made below.
    out.setAutoRemove(false);
    if (!out.open())
        throw Error(QStringLiteral("Không lưu được hình ảnh đã chọn"));
    PickedImage picked = PickedImage::temporary(out.fileName());
    // Quality 90 applies when only the size was limited.
    if (!image.save(&out, "JPEG", request.quality.value_or(90)))
        throw Error(QStringLiteral("Không lưu được hình ảnh đã chọn"));
    return picked;
}

} // namespace vx::platform

// Hands the picker out through the pointer as the base type Facility; the C linkage declared in
// the header keeps the symbol name plain.
void vx_create_file_picker(QWidget *window, std::shared_ptr<vx::platform::Facility> *facility)
{
    *facility = std::make_shared<vx::platform::DialogFilePicker>(window);
}
