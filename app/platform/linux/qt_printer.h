#pragma once

#include <QPointer>

#include "platform/printer.h"

class QPainter;
class QPrinter;
class QWidget;

namespace vx::platform {

// Qt's print dialog over the window. Once the user accepts, the document is
// made for the chosen page, its pages are rendered by Qt PDF at the
// printer's resolution and painted onto the printer one by one, each fitted
// into the page keeping its proportions.
class QtPrinter final : public Printer {
public:
    explicit QtPrinter(QWidget *window);
    QCoro::Task<bool> print(PrintJob job) override;

    // Paints every page of the PDF document onto a printer that has begun
    // (used by print; open for tests). Throws vx::Error when the bytes are no
    // readable PDF.
    static int paintPdf(const QByteArray &pdf, QPrinter &printer, QPainter &painter);

private:
    QPointer<QWidget> m_window;
};

} // namespace vx::platform
