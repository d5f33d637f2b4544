#include "platform/linux/qt_printer.h"

#include "core/async_wait.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <algorithm>

namespace vx::platform {

QtPrinter::QtPrinter(QWidget *window) : m_window(window) {}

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
    printer->setPageLayout(QPageLayout(QPageSize(job.format.size, QPageSize::Point), QPageLayout::Portrait,
                                       job.format.margins, QPageLayout::Point));
    auto *dialog = new QPrintDialog(printer.get(), m_window);
    dialog->setWindowTitle(QStringLiteral("In ") + job.name);
    dialog->open();
    QPointer<QPrintDialog> shown(dialog);
    const std::optional<int> result = co_await vx::nextSignal(dialog, &QDialog::finished);
    if (shown)
        shown->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;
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
    co_return true;
}

} // namespace vx::platform
