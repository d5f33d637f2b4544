/*
 * Turns a built PDF into a saved file and a print job, then offers to reprint or share it.
 * runDatedFormGenerator fixes the date and hands over to runFormGenerator, which builds the bytes,
 * saves and prints them, and on success opens the options dialog. From then on only the path and
 * the form number travel on: reprinting and sharing both go back to the saved file. The flows are
 * coroutines that may outlast the widget they started from, so they hold it in a QPointer. Errors
 * from building, printing or sharing are caught inside the flows and end as a log line and a
 * snack.
 */
#include "hotel/forms/form_output.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "hotel/forms/form_parts.h"
#include "platform/printer.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"
#include "ui/barrier_dialog.h"
#include "ui/question_dialog.h"
#include "ui/tinted_icon.h"

namespace vx::hotel {

// Every variant except DeliveryRequest gets the second set of texts, so a new enum value would
// print as a "PXK_" form until it has a branch here. The strings are matched to the struct's
// fields by position, so their order matters.
FormVariantTexts formVariantTexts(FormVariant variant)
{
    if (variant == FormVariant::DeliveryRequest)
        return { QStringLiteral("Phiếu yêu cầu giao hàng"),
            QStringLiteral("Bạn muốn làm gì với phiếu yêu cầu giao hàng?"), QStringLiteral("PYC_"),
            QStringLiteral("Phiếu yêu cầu giao hàng mã: "), QStringLiteral("Phiếu yêu cầu giao hàng ") };
    return { QStringLiteral("Phiếu xuất kho"), QStringLiteral("Bạn muốn làm gì với phiếu xuất kho?"),
        QStringLiteral("PXK_"), QStringLiteral("Phiếu xuất kho mã: "), QStringLiteral("Phiếu xuất kho ") };
}

// Only the file name passes through fileSafeNumber; print jobs and share texts carry the number as
// given. Callers must keep the returned path, since it is what a later reprint or share opens.
QString writeFormFile(FormVariant variant, const QString &number, const QByteArray &pdf)
{
    const QString name = formVariantTexts(variant).prefix + fileSafeNumber(number) + QStringLiteral(".pdf");
    return exports::writeNew(name, pdf);
}

// Saving comes before printing, so a failed print leaves the file behind, although its path is
// then lost to the caller with the exception. The parameters are taken by value because the
// coroutine can be suspended after the caller's own strings are gone.
QCoro::Task<QString> writeAndPrintForm(FormVariant variant, QString number, QByteArray pdf)
{
    const QString path = writeFormFile(variant, number, pdf);
    auto &printer = platform::Registry::get<platform::Printer>();
    const QString job = formVariantTexts(variant).prefix + number + QStringLiteral(".pdf");
    const platform::PdfPageFormat format = platform::PdfPageFormat::a4();
    co_await printer.printBytes(job, pdf, format);
    co_return path;
}

QCoro::Task<> runDatedFormGenerator(QWidget *context, FormVariant variant, std::optional<QString> number,
                                    std::function<QByteArray(QDate)> build, QString failurePrefix,
                                    QString logPrefix)
{
    // The date is the local one, not UTC: at 18:30 UTC on 1 March a machine at UTC+7 gets 2 March.
    // It is read once, before the build starts.
    const QDate today = Clock::current().now().toLocalTime().date();
    const std::function<QByteArray()> buildToday = [build = std::move(build), today] { return build(today); };
    co_await runFormGenerator(
        context, variant, std::move(number), buildToday, std::move(failurePrefix), std::move(logPrefix));
}

QCoro::Task<> runFormGenerator(QWidget *context, FormVariant variant, std::optional<QString> number,
                               std::function<QByteArray()> build, QString failurePrefix, QString logPrefix)
{
    // Wrapped before the first suspension, so that it turns null if the widget is destroyed while
    // printing is awaited.
    QPointer<QWidget> screen(context);
    // A form without a number gets "unknown" in its file name, its print job and the later dialog
    // texts alike.
    const QString shown = number.value_or(QStringLiteral("unknown"));
    QString path, failure;
    // The build runs inside the try too, so a form that cannot be built is reported the same way
    // as one that cannot be saved or printed. Success is told by `failure` staying empty.
    try {
        QByteArray pdf = build();
        path = co_await writeAndPrintForm(variant, shown, std::move(pdf));
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (!failure.isEmpty()) {
        qCWarning(lcForms).noquote() << logPrefix + failure;
        ui::showScreenSnack(screen, failurePrefix + failure, ui::SnackTone::Failure);
        co_return;
    }
    // No dialog opens once the screen is gone; the file is saved and printed all the same. The
    // call does not wait for the user's choice, so the generator ends as the dialog begins.
    if (screen)
        showPrintOptionsDialog(screen, variant, path, shown);
}

ui::BarrierDialog *makePrintOptionsDialog(QWidget *context, FormVariant variant)
{
    const FormVariantTexts t = formVariantTexts(variant);
    const QList<ui::QuestionButton> buttons {
        { QStringLiteral("optionClose"), QStringLiteral("Đóng"), OptionClose, QColor(), true },
        { QStringLiteral("optionReprint"), QStringLiteral("In lại"), OptionReprint, QColor(0x21, 0x96, 0xF3), false },
        { QStringLiteral("optionShare"), QStringLiteral("Chia sẻ"), OptionShare, QColor(0x4C, 0xAF, 0x50), false },
    };
    ui::BarrierDialog *dialog
        = ui::makeQuestionDialog(context, QStringLiteral("printOptionsDialog"), t.title, t.question, buttons);
    const QSize icon(18, 18);
    // The buttons are found by the object names given in the list above, so a name changed in one
    // place only would silently lose its icon.
    if (auto *b = dialog->findChild<QPushButton *>(QStringLiteral("optionReprint")))
        b->setIcon(ui::tintedIcon(QStringLiteral(":/assets/forms_icons/print.svg"), Qt::white, icon));
    if (auto *b = dialog->findChild<QPushButton *>(QStringLiteral("optionShare")))
        b->setIcon(ui::tintedIcon(QStringLiteral(":/assets/trends_icons/share.svg"), Qt::white, icon));

    // The window counts as narrow below 600 pixels; 600 itself is wide.
    const QWidget *window = context ? context->window() : nullptr;
    // Without a context there is no window to measure and the note is left out.
    if (window && window->width() < 600) {
        auto *note = new QWidget(dialog);
        note->setObjectName(QStringLiteral("mobilePrintNote"));
        note->setAttribute(Qt::WA_StyledBackground);
        // The selector names the note itself, which keeps the frame off the labels inside it.
        note->setStyleSheet(QStringLiteral("QWidget#mobilePrintNote { background: #E3F2FD;"
                                           " border: 1px solid #2196F3; border-radius: 8px; }"));
        auto *lines = new QVBoxLayout(note);
        lines->setContentsMargins(12, 12, 12, 12);
        lines->setSpacing(0);
        auto *heading = new QLabel(QStringLiteral("Lưu ý khi in từ thiết bị di động:"), note);
        heading->setStyleSheet(QStringLiteral("font-weight: bold; color: #1976D2; border: none;"));
        lines->addWidget(heading);
        lines->addSpacing(8);
        for (const QString &line : { QStringLiteral("• Vui lòng bỏ chọn \"Vừa với trang\""),
                 QStringLiteral("• Tỷ lệ in: chọn \"100%\""),
                 QStringLiteral("• Chọn kích thước giấy \"A4\" hoặc \"Letter\"") }) {
            auto *label = new QLabel(line, note);
            label->setTextFormat(Qt::PlainText);
            label->setStyleSheet(QStringLiteral("border: none;"));
            lines->addWidget(label);
        }
        if (auto *column = qobject_cast<QVBoxLayout *>(dialog->layout())) {
            // Under the question, 16 pixels below it: the column's own 12 and 4 more.
            auto *holder = new QWidget(dialog);
            auto *holding = new QVBoxLayout(holder);
            // A box layout has one spacing for all its items, so the extra distance comes from a
            // holder's top margin: 16 - 12 = 4. Adding the note to this layout also moves it from
            // the dialog to the holder as its parent.
            holding->setContentsMargins(0, 16 - column->spacing(), 0, 0);
            holding->addWidget(note);
            // Index 2 leaves the first two layout items above the note; another item placed ahead
            // of them would shift it.
            column->insertWidget(2, holder);
        }
    }
    return dialog;
}

// Options other than reprint and share, closing included, fall through both branches and do
// nothing.
QCoro::Task<> runPrintOption(QWidget *context, int option, FormVariant variant, QString path,
                             QString number)
{
    QPointer<QWidget> screen(context);
    const FormVariantTexts t = formVariantTexts(variant);
    QString failure;
    if (option == OptionReprint) {
        try {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("không đọc được tệp ") + path);
            const QByteArray bytes = file.readAll();
            auto &printer = platform::Registry::get<platform::Printer>();
            const QString job = t.prefix + number + QStringLiteral(".pdf");
            // A reprint asks for A4 without margins, unlike the first print, which uses the plain
            // A4 format.
            const platform::PdfPageFormat format = platform::PdfPageFormat::a4WithoutMargins();
            co_await printer.printBytes(job, bytes, format);
        } catch (...) {
            failure = QStringLiteral("Lỗi khi in: ") + describeError(std::current_exception());
        }
    } else if (option == OptionShare) {
        try {
            auto &share = platform::Registry::get<platform::ShareSheet>();
            // The share sheet is given a path rather than bytes, so a file deleted in the meantime
            // is caught here with a message naming it.
            if (!QFile::exists(path))
                throw Error(QStringLiteral("không tìm thấy tệp ") + path);
            const QStringList files { path };
            // For number 12 of the "PXK_" form the text reads "Phiếu xuất kho mã: 12" and the
            // subject "Phiếu xuất kho 12".
            const QString text = t.message + number, subject = t.subject + number;
            const QString type = QStringLiteral("application/pdf");
            co_await share.share(files, text, subject, type);
        } catch (...) {
            failure = QStringLiteral("Lỗi khi chia sẻ: ") + describeError(std::current_exception());
        }
    }
    if (!failure.isEmpty()) {
        qCWarning(lcForms) << failure;
        ui::showScreenSnack(screen, failure, ui::SnackTone::Failure);
    }
}

namespace {
// The QPointer is read afresh at each call, so a screen destroyed while the dialog is awaited
// reaches runPrintOption as null. The flow runs once: after a reprint, a share or a failure the
// dialog does not come back.
QCoro::Task<> printOptionsFlow(QPointer<QWidget> context, FormVariant variant, QString path, QString number)
{
    ui::BarrierDialog *dialog = makePrintOptionsDialog(context, variant);
    const int option = co_await ui::runQuestionDialog(context, dialog);
    co_await runPrintOption(context, option, variant, path, number);
}
} // namespace

// Returns without waiting for the dialog's answer. The strings are copied into the coroutine's own
// parameters, so the caller's references need not outlive this call.
void showPrintOptionsDialog(QWidget *context, FormVariant variant, const QString &path, const QString &number)
{
    detach(printOptionsFlow(QPointer<QWidget>(context), variant, path, number));
}

} // namespace vx::hotel
