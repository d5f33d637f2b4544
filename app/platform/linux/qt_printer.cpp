#include "platform/linux/qt_printer.h"

#include "core/async_wait.h"
#include "core/dialog_hold.h"
#include "core/pdf_outline.h"

#include <QBuffer>
#include <QFile>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <algorithm>

Q_LOGGING_CATEGORY(lcPrinter, "vx.printing")

namespace vx::platform {

namespace {

// The page the caller asked for, on the whole paper: the document carries
// its own margins, so the printer adds none of its own.
QPageLayout askedLayout(const PdfPageFormat &format)
{
    QPageLayout layout(QPageSize(format.size, QPageSize::Point), QPageLayout::Portrait,
        format.margins, QPageLayout::Point);
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

void applyLayout(QPrinter &printer, const QPageLayout &layout)
{
    printer.setFullPage(true);
    if (!printer.setPageLayout(layout))
        qCWarning(lcPrinter).noquote() << "printer" << printer.printerName() << "took"
                                       << printer.pageLayout().fullRect(QPageLayout::Point) << "for"
                                       << layout.fullRect(QPageLayout::Point);
}

// Qt's PDF engine writes a page box in whole points (a 30 mm label as 85 ×
// 85): the exact box is written over it in the file, in the room the rounded
// one took, so that no offset of the file moves.
void writeExactPageBox(const QString &path, QSizeF size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    const QByteArray exact = vx::pdf::withExactPageBox(file.readAll(), size, 5);
    if (!file.seek(0) || file.write(exact) != exact.size() || !file.flush())
        qCWarning(lcPrinter).noquote()
            << "could not write the page box of" << path << file.errorString();
}

} // namespace

QtPrinter::QtPrinter(QWidget *window, QString outputFile)
    : m_window(window)
    , m_outputFile(std::move(outputFile))
{
}

int QtPrinter::paintPdf(const QByteArray &pdf, QPagedPaintDevice &printer, QPainter &painter)
{
    // Qt PDF reads a file at once; a device would be read in the background.
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        throw Error(QStringLiteral("không chuẩn bị được tài liệu để in"));
    QPdfDocument document;
    if (document.load(file.fileName()) != QPdfDocument::Error::None || document.pageCount() <= 0)
        throw Error(QStringLiteral("tài liệu in không đọc được"));
    const QRectF paper = printer.pageLayout().paintRectPixels(printer.logicalDpiX());
    const QRectF target(0, 0, paper.width(), paper.height());
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !printer.newPage())
            throw Error(QStringLiteral("máy in không nhận thêm trang"));
        const QSizeF points = document.pagePointSize(page);
        if (points.isEmpty())
            continue;
        const QSizeF fitted = points.scaled(target.size(), Qt::KeepAspectRatio);
        // Rendered at the printer's resolution, but never beyond 300 dpi: an
        // A4 page at 1200 dpi would take more than 500 MB as one image.
        const qreal scale = std::min(fitted.width() / points.width(), 300.0 / 72.0);
        const QImage image = document.render(page, (points * scale).toSize());
        if (image.isNull())
            throw Error(QStringLiteral("không dựng được trang %1 để in").arg(page + 1));
        const QRectF place((target.width() - fitted.width()) / 2, (target.height() - fitted.height()) / 2,
                           fitted.width(), fitted.height());
        painter.drawImage(place, image);
    }
    return document.pageCount();
}

QCoro::Task<bool> QtPrinter::print(PrintJob job)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(job.name);
    if (!m_outputFile.isEmpty())
        printer->setOutputFileName(m_outputFile);
    const QPageLayout asked = askedLayout(job.format);
    applyLayout(*printer, asked);
    // Over the top dialog when printing from one, so that it holds that dialog too.
    auto *dialog = new QPrintDialog(printer.get(), vx::dialog_hold::parentFor(m_window));
    dialog->setWindowTitle(QStringLiteral("In ") + job.name);
    dialog->open();
    QPointer<QPrintDialog> shown(dialog);
    const std::optional<int> result = co_await vx::nextSignal(dialog, &QDialog::finished);
    if (shown)
        shown->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;
    // The dialog puts its own default paper (Letter, A4) on the printer when
    // it is accepted; a 30 mm label would come out scaled onto a sheet.
    applyLayout(*printer, asked);
    const QRectF chosen = printer->pageLayout().fullRect(QPageLayout::Point);
    const QMarginsF margins = printer->pageLayout().margins(QPageLayout::Point);
    const QByteArray bytes = job.layout ? job.layout({ chosen.size(), margins }) : QByteArray();
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw Error(QStringLiteral("không mở được máy in ") + printer->printerName());
    try {
        paintPdf(bytes, *printer, painter);
    } catch (...) {
        // Nothing half-painted reaches the printer.
        printer->abort();
        painter.end();
        throw;
    }
    if (!painter.end())
        throw Error(QStringLiteral("máy in không nhận tài liệu"));
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
        writeExactPageBox(
            printer->outputFileName(), printer->pageLayout().fullRect(QPageLayout::Point).size());
    co_return true;
}

} // namespace vx::platform

void vx_create_printer(QWidget *window, std::shared_ptr<vx::platform::Facility> *facility)
{
    *facility = std::make_shared<vx::platform::QtPrinter>(window);
}
