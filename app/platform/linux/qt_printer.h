#pragma once

#include <QPointer>
#include <memory>

#include "platform/printer.h"

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace vx::platform {

// Qt's print dialog over the window. Once the user accepts, the document is
// made for the chosen page, its pages are rendered by Qt PDF at the
// printer's resolution and painted onto the printer one by one, each fitted
// into the page keeping its proportions. The page is the one the job asks
// for, whatever paper the dialog offers by default.
class QtPrinter final : public Printer {
public:
    // With an output file the pages go into that PDF file instead of a
    // printer (the dialog opens on printing to a file).
    explicit QtPrinter(QWidget *window, QString outputFile = {});
    QCoro::Task<bool> print(PrintJob job) override;

    // Paints every page of the PDF document onto a printer (or any paged
    // device) whose painter has begun; gives the page count. Throws vx::Error
    // when the bytes are no readable PDF.
    static int paintPdf(const QByteArray &pdf, QPagedPaintDevice &printer, QPainter &painter);

private:
    QPointer<QWidget> m_window;
    QString m_outputFile;
};

} // namespace vx::platform

// The module's entry (platform/linux/facility_module.h): the printer over `window`.
extern "C" Q_DECL_EXPORT void vx_create_printer(
    QWidget *window, std::shared_ptr<vx::platform::Facility> *facility);
