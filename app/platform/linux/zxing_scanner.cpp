/*
 * Reads QR and bar codes with zxing-cpp, from the default camera or, when there is none, from a
 * picture the user chooses. Both views turn their input into a QImage, pass it through decodeCodes
 * and send the result through report, so a look that found nothing is announced too, with empty
 * lists. The camera view repeats this as frames arrive; the picture view does it once per chosen
 * file.
 */
#include "platform/linux/zxing_scanner.h"

#include <QCamera>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
// Has to stand before the zxing header, so that text() gives the UTF-8 std::string that
// fromStdString takes below.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include "core/dialog_hold.h"
#include "platform/linux/dialog_file_picker.h"

namespace vx::platform {

namespace {

// Frames of the default camera, one in every ~300 ms decoded.
class CameraScannerView final : public ScannerView {
public:
    explicit CameraScannerView(QWidget *parent)
        : ScannerView(parent)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        auto *video = new QVideoWidget(this);
        video->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        l->addWidget(video);
        m_camera = new QCamera(QMediaDevices::defaultVideoInput(), this);
        m_session = new QMediaCaptureSession(this);
        m_session->setCamera(m_camera);
        m_session->setVideoOutput(video);
        // The clock starts before frames arrive, so the first 300 ms are skipped too. With a frame
        // every 33 ms, the one at 297 ms is dropped and the one at 330 ms is decoded.
        m_clock.start();
        connect(video->videoSink(), &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame &frame) {
                if (m_clock.elapsed() < 300)
                    return;
                // Restarted before decoding, so the decoding time counts towards the next 300 ms.
                m_clock.restart();
                ZxingScanner::report(this, ZxingScanner::decodeCodes(frame.toImage()));
            });
        connect(m_camera, &QCamera::errorOccurred, this,
            [this](QCamera::Error, const QString &text) { Q_EMIT failed(text); });
        m_camera->start();
    }

private:
    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QElapsedTimer m_clock;
};

// Without a camera: a picture file, decoded once it is chosen.
class PictureScannerView final : public ScannerView {
public:
    PictureScannerView(QWidget *window, QWidget *parent)
        : ScannerView(parent)
        , m_window(window)
    {
        auto *l = new QVBoxLayout(this);
        auto *hint = new QLabel(
            QStringLiteral("Máy này không có camera: chọn ảnh có mã QR, hoặc nhập mã bằng tay."),
            this);
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignCenter);
        m_status = new QLabel(this);
        m_status->setObjectName(QStringLiteral("scanStatus"));
        m_status->setAlignment(Qt::AlignCenter);
        m_status->setStyleSheet(QStringLiteral("color: #F44336;"));
        auto *pick = new QPushButton(QStringLiteral("Chọn ảnh"), this);
        pick->setObjectName(QStringLiteral("scanPickButton"));
        connect(pick, &QPushButton::clicked, this, &PictureScannerView::pick);
        l->addStretch();
        l->addWidget(hint);
        l->addWidget(pick, 0, Qt::AlignHCenter);
        l->addWidget(m_status);
        l->addStretch();
    }

private:
    void pick()
    {
        QStringList patterns;
        // The formats png and jpg, for example, give the filter "Hình ảnh (*.png *.jpg)".
        for (const QByteArray &format : QImageReader::supportedImageFormats())
            patterns << QStringLiteral("*.") + QString::fromLatin1(format);
        auto *dialog = new QFileDialog(vx::dialog_hold::parentFor(m_window ? m_window.data() : window()),
            QStringLiteral("Chọn ảnh có mã QR"), DialogFilePicker::startFolder());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilters(
            { QStringLiteral("Hình ảnh (%1)").arg(patterns.join(QLatin1Char(' '))) });
        QPointer<PictureScannerView> self(this);
        connect(dialog, &QFileDialog::fileSelected, this, [self](const QString &path) {
            if (!self)
                return;
            const QImage image(path);
            const QList<ScannedCode> codes = ZxingScanner::decodeCodes(image);
            // An unreadable file and a picture without codes both give an empty list; the null
            // check tells them apart. A find clears the message of an earlier try.
            self->m_status->setText(image.isNull() ? QStringLiteral("Không đọc được ảnh")
                    : codes.isEmpty() ? QStringLiteral("Không tìm thấy mã trong ảnh")
                                      : QString());
            // Comes last because a slot may delete this view.
            ZxingScanner::report(self, codes);
        });
        // open() returns at once and the choice arrives through fileSelected; a cancelled dialog
        // reports nothing and leaves the status as it was.
        dialog->open();
    }

    QPointer<QWidget> m_window;
    QLabel *m_status = nullptr;
};

} // namespace

ScannerView *ZxingScanner::createView(QWidget *parent)
{
    // Checked on each call: a camera plugged in later is used by the next view, not by one already
    // made.
    if (!QMediaDevices::videoInputs().isEmpty())
        return new CameraScannerView(parent);
    return new PictureScannerView(m_window, parent);
}

QStringList ZxingScanner::decode(const QImage &image)
{
    QStringList codes;
    for (const ScannedCode &c : decodeCodes(image))
        codes << c.text;
    return codes;
}

QString ZxingScanner::formatName(const QString &zxingName)
{
    // "UPC-A" becomes "upca"; characters other than hyphens stay.
    return zxingName.toLower().remove(QLatin1Char('-'));
}

void ZxingScanner::report(ScannerView *view, const QList<ScannedCode> &codes)
{
    // A slot of `detected` may delete the view, for instance by closing the dialog around it;
    // `scanned` is then left out.
    QPointer<ScannerView> guard(view);
    QStringList texts;
    for (const ScannedCode &c : codes)
        texts << c.text;
    Q_EMIT view->detected(texts);
    if (guard)
        Q_EMIT guard->scanned(codes);
}

QList<ScannedCode> ZxingScanner::decodeCodes(const QImage &image)
{
    if (image.isNull())
        return {};
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    // The image view points into the pixels of `gray` without copying them, so `gray` must live
    // until ReadBarcodes returns. QImage pads its rows to four bytes: a picture 101 pixels wide
    // has 104 bytes per line, which is why the line length is passed besides the width.
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
        ZXing::ImageFormat::Lum, int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    QList<ScannedCode> codes;
    for (const ZXing::Result &result : ZXing::ReadBarcodes(view, hints))
        if (result.isValid())
            codes << ScannedCode { QString::fromStdString(result.text()),
                formatName(QString::fromLatin1(ZXing::ToString(result.format()))) };
    return codes;
}

} // namespace vx::platform

// C linkage comes from the declaration in the header, so the two signatures must stay the same.
void vx_create_scanner(QWidget *window, std::shared_ptr<vx::platform::Facility> *facility)
{
    *facility = std::make_shared<vx::platform::ZxingScanner>(window);
}
