/*
 * Turns an order number into a small PDF label and takes it to the printer, to a saved file or to
 * the share sheet. showOrderQr renders the label once and gives the same bytes to the dialog and
 * to a timer that outlives it, so the automatic print and the dialog's print button put out the
 * same page. Saving renders a new label from the number instead. Rendering goes through the form
 * kit and a PDF writer, after which exactLabelBox patches the page size in the finished bytes. A
 * failed label is logged and the dialog still opens, without the automatic print.
 */
#include "hotel/orders/order_qr.h"
#include "ui/plain_label.h"

#include <QApplication>
#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "core/navigator.h"
#include "hotel/forms/form_kit.h"
#include "hotel/forms/form_parts.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"
#include "ui/question_dialog.h"

Q_DECLARE_LOGGING_CATEGORY(lcHotelOrders)

namespace vx::hotel {

namespace {

constexpr qreal QrMm = forms::PointsPerMm;

// Takes its arguments by value: the coroutine frame then owns them while the printer works, even
// if the dialog or timer that supplied them is gone. Failures pass to the caller, since the two
// callers report them differently.
QCoro::Task<> printOrderQr(QString number, QByteArray label)
{
    const QString job = QStringLiteral("QR_") + number;
    const platform::PdfPageFormat paper = orderQrPaper();
    co_await platform::Registry::get<platform::Printer>().printBytes(job, label, paper);
}

// Runs detached, with nobody awaiting it, so an exception has to end here. It is logged without a
// message bar because the dialog may be closed by then.
QCoro::Task<> autoPrintOrderQr(QString number, QByteArray label)
{
    try {
        co_await printOrderQr(std::move(number), std::move(label));
    } catch (...) {
        qCWarning(lcHotelOrders).noquote() << "Error auto-printing QR: " + describeError(std::current_exception());
    }
}

// The PDF writer sets a page's box in whole points: writes the label's
// exact box in its place and moves the cross-reference offsets after it.
QByteArray exactLabelBox(const QByteArray &pdf, QSize rounded, QSizeF exact)
{
    // The search text must match the writer's output byte for byte, six decimals included. If it
    // doesn't, nothing is found and the PDF goes back unchanged with its rounded page.
    const QByteArray from = "/MediaBox [0 0 " + QByteArray::number(qreal(rounded.width()), 'f', 6) + ' '
        + QByteArray::number(qreal(rounded.height()), 'f', 6) + ']';
    const QByteArray to = "/MediaBox [0 0 " + QByteArray::number(exact.width(), 'f', 4) + ' '
        + QByteArray::number(exact.height(), 'f', 4) + ']';
    // The leading newline keeps this search from matching the "xref" inside "startxref". Searching
    // from the end takes the last table in the file.
    const qsizetype table = pdf.lastIndexOf("\nxref\n");
    const qsizetype start = pdf.lastIndexOf("\nstartxref\n");
    if (table < 0 || start < table)
        return pdf;
    QList<qsizetype> found;
    for (qsizetype at = pdf.indexOf(from); at >= 0 && at < table; at = pdf.indexOf(from, at + from.size()))
        found.append(at);
    if (found.isEmpty())
        return pdf;
    // With 142 × 85 rounded and 141.7323 × 85.0394 exact, 36 bytes become 32 and delta is -4. An
    // object at offset 900 behind one such box then starts at 896.
    const qsizetype delta = to.size() - from.size();
    // An offset moves by delta for each replaced box that starts before it; objects ahead of the
    // first box keep theirs. Both arguments and box positions refer to the old bytes, so offsets
    // must be read from pdf and not from out.
    const auto moved = [&](qsizetype offset) {
        qsizetype before = 0;
        for (qsizetype at : found)
            before += at < offset ? 1 : 0;
        return offset + before * delta;
    };
    QByteArray out;
    out.reserve(pdf.size() + found.size() * delta + 16);
    qsizetype copied = 0;
    for (qsizetype at : found) {
        out += pdf.mid(copied, at - copied);
        out += to;
        copied = at + from.size();
    }
    // The table: "xref", "0 <count>", then entries of 20 bytes whose first
    // ten are the offset.
    const qsizetype head = pdf.indexOf('\n', table + 6);
    // Copies what is left before the table together with its "xref" and count lines. Replacing
    // text doesn't change the number of objects, so the count stays valid.
    out += pdf.mid(copied, head + 1 - copied);
    const QList<QByteArray> counts = pdf.mid(table + 6, head - table - 6).split(' ');
    const int entries = counts.size() == 2 ? counts[1].toInt() : 0;
    qsizetype entry = head + 1;
    for (int i = 0; i < entries; ++i, entry += 20) {
        const QByteArray line = pdf.mid(entry, 20);
        // In an entry such as "0000000900 00000 n", position 17 holds the type. Entries in use
        // ("n") get a moved offset, padded back to ten digits because readers rely on the fixed
        // 20-byte width; free ones are copied as they are.
        if (line.size() == 20 && line.at(17) == 'n')
            out += QByteArray::number(moved(line.left(10).toLongLong())).rightJustified(10, '0') + line.mid(10);
        else
            out += line;
    }
    // The trailer and the "startxref" line, 11 bytes with its two newlines, are copied up to the
    // number that follows. That number is the table's own offset and lies behind the replaced
    // boxes, so it moves too.
    out += pdf.mid(entry, start + 11 - entry);
    const qsizetype end = pdf.indexOf('\n', start + 11);
    out += QByteArray::number(moved(pdf.mid(start + 11, end - start - 11).trimmed().toLongLong()));
    out += pdf.mid(end);
    return out;
}

} // namespace

// "SO-2024-015" gives "2024-015" and "A-B-C-D" gives "B-C", while "A-B" stays whole. Empty parts
// count as parts, so "A--C" gives "-C".
QString orderShortCode(const QString &number)
{
    const QStringList parts = number.split(QLatin1Char('-'));
    if (parts.size() >= 3)
        return parts.at(1) + QLatin1Char('-') + parts.at(2);
    return number;
}

// The milliseconds let one order be saved repeatedly under different names.
QString orderQrFileName(const QString &number, qint64 epochMs)
{
    return QStringLiteral("qr_") + fileSafeNumber(number) + QLatin1Char('_') + QString::number(epochMs)
        + QStringLiteral(".pdf");
}

// Gives both the paper for the printer and the exact box for exactLabelBox, so the job and the
// file agree on the size.
platform::PdfPageFormat orderQrPaper() { return {{50 * QrMm, 30 * QrMm}, {}}; }

QByteArray orderQrLabel(const QString &number)
{
    forms::PageSetup page = forms::PageSetup::millimetres(50, 30);
    // The margins leave 46 × 26 mm, which the row below fills exactly: 26 mm of code, 4 mm of gap
    // and 16 mm of text. Changing one of these widths means taking the difference from another.
    page.margins = QMarginsF(2 * QrMm, 2 * QrMm, 2 * QrMm, 2 * QrMm);
    forms::Document document(page);

    const QImage code
        = forms::qrImageFor(number, 600, QStringLiteral("Không tạo được mã QR cho đơn ") + number);
    forms::TextStyle shortStyle;
    shortStyle.size = 10;
    shortStyle.bold = true;
    shortStyle.color = Qt::white;
    forms::BoxStyle shortBox;
    shortBox.padding = QMarginsF(2 * QrMm, 2 * QrMm, 2 * QrMm, 2 * QrMm);
    shortBox.fill = Qt::black;
    shortBox.radius = 8;
    shortBox.width = 16 * QrMm;
    forms::TextStyle smallStyle;
    smallStyle.size = 6;
    smallStyle.maxLines = 3;
    const forms::BlockPtr texts = forms::column(
        {forms::box(forms::text(orderShortCode(number), shortStyle, Qt::AlignHCenter), shortBox),
         forms::gap(4 * QrMm), forms::text(QStringLiteral("Đơn: ") + number, smallStyle, Qt::AlignHCenter)});
    // The column is centred against the QR code's height.
    forms::BoxStyle middle;
    middle.height = 26 * QrMm;
    middle.childAlign = Qt::AlignVCenter | Qt::AlignHCenter;
    document.add(forms::row({forms::fixedItem(forms::image(code, QSizeF(26 * QrMm, 26 * QrMm)), 26 * QrMm),
                             forms::fixedItem(forms::space(4 * QrMm, 0), 4 * QrMm),
                             forms::fixedItem(forms::box(texts, middle), 16 * QrMm)},
                            forms::MainAxis::Center, Qt::AlignVCenter));
    // The kit's own render sets the page in whole points (142 × 85); the
    // label keeps its exact 50 × 30 mm.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSize rounded;
    {
        // The inner block destroys the painter and then the writer before the buffer is read, so
        // the bytes are complete when exactLabelBox searches them.
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one device unit is one point, the unit the label's measures are
        // given in.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(50, 30), QPageSize::Millimeter));
        // Taken from the writer itself and not worked out again, so that exactLabelBox looks for
        // the size this writer rounds to.
        rounded = writer.pageLayout().fullRectPoints().size();
        // The document brings its own 2 mm margins; the writer's would shift the content further
        // in.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setTitle(QStringLiteral("QR_") + number);
        writer.setCreator(QStringLiteral("VX GROUP"));
        QPainter painter;
        if (!painter.begin(&writer))
            throw Error(QStringLiteral("không tạo được tệp PDF"));
        document.paintOn(writer, painter);
        // Ending the painter is what finishes the PDF, so a write failure may show only here.
        if (!painter.end())
            throw Error(QStringLiteral("không ghi được tệp PDF"));
    }
    return exactLabelBox(buffer.data(), rounded, orderQrPaper().size);
}

// ---- the dialog ---------------------------------------------------------

OrderQrDialog::OrderQrDialog(const QString &number, const QString &customer, QByteArray label, QWidget *parent)
    : ui::BarrierDialog(parent), m_number(number), m_label(std::move(label))
{
    setObjectName(QStringLiteral("orderQrDialog"));
    setWindowTitle(QStringLiteral("Mã QR đơn hàng"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // Keeps the dialog at its layout's size, so a long customer name widens it and the user can't
    // resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto *title = new QLabel(QStringLiteral("Mã QR đơn hàng"), this);
    title->setObjectName(QStringLiteral("qrTitle"));
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    column->addWidget(title);
    column->addSpacing(12);
    auto *code = new QLabel(this);
    code->setObjectName(QStringLiteral("qrImage"));
    code->setFixedSize(250, 250);
    // Drawn from the number and not from the label's bytes, so making the PDF and showing the code
    // don't depend on each other.
    code->setPixmap(QPixmap::fromImage(forms::qrImage(number, 250)));
    column->addWidget(code, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    auto *numberText = ui::plainLabel(QStringLiteral("Số phiếu: ") + number, this);
    numberText->setObjectName(QStringLiteral("qrNumber"));
    numberText->setStyleSheet(QStringLiteral("font-weight: bold;"));
    column->addWidget(numberText, 0, Qt::AlignHCenter);
    column->addSpacing(5);
    auto *customerText = ui::plainLabel(QStringLiteral("Khách hàng: ") + customer, this);
    customerText->setObjectName(QStringLiteral("qrCustomer"));
    column->addWidget(customerText, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Đóng"), this);
    close->setObjectName(QStringLiteral("qrClose"));
    close->setFlat(true);
    const QString filled = QStringLiteral("QPushButton { background: #534B0D; color: white; padding: 6px 14px;"
                                          " border-radius: 4px; }");
    auto *save = new QPushButton(QStringLiteral("💾 Lưu"), this);
    save->setObjectName(QStringLiteral("qrSave"));
    save->setStyleSheet(filled);
    auto *print = new QPushButton(QStringLiteral("🖨 In"), this);
    print->setObjectName(QStringLiteral("qrPrint"));
    print->setStyleSheet(filled);
    buttons->addWidget(close);
    buttons->addWidget(save);
    buttons->addWidget(print);
    column->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, [this] { done(0); });
    connect(save, &QPushButton::clicked, this, [this] { QCoro::connect(saveAndShare(), this, [] {}); });
    connect(print, &QPushButton::clicked, this, [this] { QCoro::connect(printAgain(), this, [] {}); });
}

QCoro::Task<> OrderQrDialog::printAgain()
{
    // The dialog may be destroyed while the printer works. After the await, members and the
    // message bar may be touched only if this pointer still holds.
    QPointer<OrderQrDialog> self(this);
    try {
        co_await printOrderQr(m_number, m_label);
    } catch (...) {
        qCWarning(lcHotelOrders).noquote() << "Error printing QR: " + describeError(std::current_exception());
        if (self)
            ui::showScreenSnack(this, QStringLiteral("Lỗi: Không thể in mã QR"), ui::SnackTone::Failure);
    }
}

QCoro::Task<> OrderQrDialog::saveAndShare()
{
    QPointer<OrderQrDialog> self(this);
    // A copy in the coroutine frame, because the text and the log after a suspension must not
    // depend on the dialog still existing.
    const QString number = m_number;
    QString failure;
    try {
        // Renders afresh instead of using m_label, so saving can succeed even when the label made
        // at opening failed.
        const QByteArray label = orderQrLabel(number);
        const QString path
            = exports::writeNew(orderQrFileName(number, Clock::current().now().toMSecsSinceEpoch()), label);
        const QStringList files {path};
        const QString text = QStringLiteral("Mã QR đơn hàng ") + number;
        co_await platform::Registry::get<platform::ShareSheet>().share(files, text);
    } catch (...) {
        failure = describeError(std::current_exception());
        qCWarning(lcHotelOrders).noquote() << "Error saving QR: " + failure;
    }
    if (self && !failure.isEmpty())
        ui::showScreenSnack(this, QStringLiteral("Lỗi: Không thể lưu mã QR. ") + failure, ui::SnackTone::Failure);
}

OrderQrDialog *showOrderQr(QWidget *over, const QString &number, const QString &customer)
{
    // Without a navigator there is nowhere to show the dialog: the result is null and nothing is
    // printed, so callers must check it.
    Navigator *nav = over ? Navigator::of(over) : nullptr;
    if (!nav)
        return nullptr;
    QByteArray label;
    try {
        label = orderQrLabel(number);
    } catch (...) {
        // The label stays empty after a failure, which below means no timer.
        qCWarning(lcHotelOrders).noquote() << "Error auto-printing QR: " + describeError(std::current_exception());
    }
    auto *dialog = new OrderQrDialog(number, customer, label, nav->window());
    nav->showDialog(dialog);
    // Owned by the application, not by the dialog: it prints after a close too.
    if (!label.isEmpty()) {
        auto *timer = new QTimer(qApp);
        timer->setSingleShot(true);
        timer->setInterval(Delay::current().scaled(QrAutoPrintDelay));
        // Captures copies of the number and the label, since the references and locals of this
        // function are gone when the timer fires.
        QObject::connect(timer, &QTimer::timeout, qApp, [timer, number, label] {
            // A single-shot timer only stops after firing; as a child of the application it would
            // otherwise stay until exit.
            timer->deleteLater();
            detach(autoPrintOrderQr(number, label));
        });
        timer->start();
    }
    return dialog;
}

} // namespace vx::hotel
