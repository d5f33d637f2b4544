/*
 * Builds the warehouse's QR labels as PDF bytes and sends them to the printer. The order and batch
 * builders put together a list of form blocks and pass it to one renderer that sets page, margins
 * and centring, so both labels share the same frame. Printing is kept apart from layout:
 * printLabel takes a builder callback and runs it inside its own try block, so a failed layout and
 * a failed print reach the user through the same message.
 */
#include "hotel/warehouse/hs_kho_labels.h"

#include <QLoggingCategory>
#include <QPointer>

#include "core/errors.h"
#include "core/navigator.h"
#include "hotel/forms/form_kit.h"
#include "platform/registry.h"

Q_LOGGING_CATEGORY(lcWarehouseLabels, "vx.hotel.warehouse.labels")

namespace vx::warehouse::labels {

namespace {

// Enough pixels per module for a sharp print at label size.
constexpr int QrPixels = 600;

// The 1 mm margins belong to the layout only. The format handed to the printer has none, because
// the PDF's 30 mm page already includes them.
forms::PageSetup labelPage()
{
    return { { PageSide, PageSide }, { Margin, Margin, Margin, Margin } };
}

// The column centred on the page's content area.
QByteArray render(QList<forms::BlockPtr> items, const QString &title)
{
    forms::Document doc(labelPage());
    doc.setTitle(title);
    forms::BoxStyle centred;
    // 30 − 2 × 1 = 28 mm, the full content height. Without it the box would have no spare height
    // in which to centre the column.
    centred.height = PageSide - 2 * Margin;
    centred.childAlign = Qt::AlignHCenter | Qt::AlignVCenter;
    doc.add(forms::box(forms::column(std::move(items), Qt::AlignHCenter), centred));
    return doc.render();
}

forms::BlockPtr qr(const QString &text, double side)
{
    // `side` is in points and sets the printed size; the pixel count stays the same for both
    // labels.
    return forms::image(forms::qrImageFor(text, QrPixels, QStringLiteral("Không tạo được mã QR")),
        QSizeF(side, side));
}

forms::TextStyle style(double size, bool bold, QColor colour = Qt::black)
{
    forms::TextStyle s;
    s.size = size;
    s.bold = bold;
    s.color = colour;
    // Holds a text to one line, so the column's height does not depend on the data.
    s.maxLines = 1;
    return s;
}

} // namespace

vx::platform::PdfPageFormat labelFormat()
{
    return { { PageSide, PageSide }, {} };
}

QString cut(const QString &text, int length)
{
    // The dots come on top of `length`: a text of 20 units cut to 12 gives 15.
    return text.size() > length ? text.left(length) + QStringLiteral("...") : text;
}

QString shortOrderCode(const QString &soPhieu)
{
    // "A-B-C-D" gives "B-C". Empty parts count too, so "A--C" gives "-C".
    const QStringList parts = soPhieu.split(QLatin1Char('-'));
    if (parts.size() >= 3)
        return parts[1] + QLatin1Char('-') + parts[2];
    return soPhieu;
}

QString counterCode(const QString &soPhieu)
{
    // Without a "-" the whole number is the last part, so "1234" gives "34".
    const QString last = soPhieu.section(QLatin1Char('-'), -1);
    if (last.size() >= 2)
        return last.right(2);
    if (last.size() == 1)
        return QLatin1Char('0') + last;
    return {};
}

QByteArray orderLabelPdf(const data::DonHangModel &order)
{
    const QString number = order.soPhieu.value_or(QString());
    QList<forms::BlockPtr> items { qr(number, OrderQrSide), forms::gap(mm(1)) };
    const QString creator = order.nguoiTao.value_or(QString());
    // An absent or empty creator drops the gap along with the text. Upper-casing precedes the cut
    // because it can lengthen a text.
    if (!creator.isEmpty())
        items << forms::text(cut(creator.toUpper(), 12), style(4, true), Qt::AlignHCenter) << forms::gap(mm(0.5));
    forms::BoxStyle counter;
    counter.fill = Qt::black;
    counter.radius = 5;
    counter.padding = QMarginsF(mm(2.5), mm(0.8), mm(2.5), mm(0.8));
    items << forms::box(forms::text(counterCode(number), style(6, true, Qt::white), Qt::AlignHCenter), counter)
          << forms::gap(mm(0.5)) << forms::text(cut(number, 15), style(2.5, false), Qt::AlignHCenter);
    return render(items, orderLabelJob(number));
}

QByteArray batchLabelPdf(const QString &loHangID, const QString &productUid)
{
    return render({ qr(loHangID, BatchQrSide), forms::gap(mm(1)),
                      forms::text(QStringLiteral("Lô: ") + cut(loHangID, 12), style(4, true), Qt::AlignHCenter),
                      forms::text(QStringLiteral("SP: ") + cut(productUid, 10), style(3, false), Qt::AlignHCenter) },
        batchLabelJob(loHangID));
}

QString orderLabelJob(const QString &soPhieu)
{
    return QStringLiteral("ORDER_QR_") + soPhieu + QStringLiteral("_30x30.pdf");
}

QString batchLabelJob(const QString &loHangID)
{
    return QStringLiteral("QR_") + loHangID + QStringLiteral("_30x30.pdf");
}

QCoro::Task<> printLabel(QWidget *context, QString jobName, std::function<QByteArray()> build)
{
    // Looked up before the wait, as `context` may be destroyed while the print dialog is open.
    QPointer<Navigator> nav(context ? Navigator::of(context) : Navigator::root());
    try {
        const QByteArray bytes = build();
        auto &printer = vx::platform::Registry::get<vx::platform::Printer>();
        const vx::platform::PdfPageFormat format = labelFormat();
        // A cancelled print dialog printed nothing: no word of success.
        const bool printed = co_await printer.printBytes(jobName, bytes, format);
        if (printed && nav)
            nav->showSnackBar(QStringLiteral("Đã gửi lệnh in mã QR thành công"), QColor(0x38, 0x8E, 0x3C), 3000);
    } catch (...) {
        // The exception ends here, so a caller may detach the task without handling errors.
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcWarehouseLabels).noquote() << "Error printing QR label: " + error;
        if (nav)
            nav->showSnackBar(QStringLiteral("Lỗi khi in mã QR: ") + error, QColor(0xD3, 0x2F, 0x2F), 3000);
    }
}

} // namespace vx::warehouse::labels
