#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <functional>

#include "core/errors.h"
#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// A page format in points: the paper and the margins the document asks for.
struct PdfPageFormat {
    QSizeF size;
    QMarginsF margins;

    bool operator==(const PdfPageFormat &) const = default;

    // A4 portrait with the margins the standard page format carries (2 cm).
    static PdfPageFormat a4()
    {
        const qreal cm = 72.0 / 2.54;
        return { { 595.28, 841.89 }, { 2 * cm, 2 * cm, 2 * cm, 2 * cm } };
    }
    static PdfPageFormat a4WithoutMargins() { return { { 595.28, 841.89 }, {} }; }
};

// One request to print a PDF document.
struct PrintJob {
    QString name;
    PdfPageFormat format;
    // Makes the document's bytes for the format the dialog settled on; called
    // only once the user has chosen to print.
    std::function<QByteArray(const PdfPageFormat &)> layout;
};

// The platform's print dialog for PDF documents.
class Printer : public Facility {
public:
    static constexpr auto Channel = channel::Printing;

    // Opens the print dialog and completes when it has closed: true when the
    // pages went to a printer, false when the user cancelled. Throws vx::Error
    // when the document cannot be made or printed.
    virtual QCoro::Task<bool> print(PrintJob job) = 0;

    // A document whose bytes already exist.
    QCoro::Task<bool> printBytes(QString name, QByteArray bytes, PdfPageFormat format = PdfPageFormat::a4())
    {
        return print(PrintJob { std::move(name), format,
            [bytes = std::move(bytes)](const PdfPageFormat &) { return bytes; } });
    }
};

// In tests: records every job (name, page format, bytes) and answers at once,
// as if printed (or as cancelled with `cancel`, bytes still recorded); throws vx::Error with
// `failure` when set. `onPrint` runs while the dialog would be open.
class FakePrinter final : public Printer {
public:
    struct Job {
        QString name;
        PdfPageFormat format;
        QByteArray bytes;
    };

    QCoro::Task<bool> print(PrintJob job) override
    {
        if (onPrint)
            onPrint();
        if (!failure.isEmpty())
            throw Error(failure);
        Job recorded { job.name, job.format, {} };
        if (job.layout)
            recorded.bytes = job.layout(job.format);
        jobs.append(recorded);
        co_return !cancel;
    }

    QList<Job> jobs;
    QString failure;
    bool cancel = false;
    std::function<void()> onPrint;
};

} // namespace vx::platform
