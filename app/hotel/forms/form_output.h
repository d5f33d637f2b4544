#pragma once

// The road every order form takes once its pages are made: the file in the
// temporary folder, the print dialog, then the small dialog that offers to
// print the file again or to share it.

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace vx::ui {
class BarrierDialog;
}

namespace vx::hotel {

// The texts of the options dialog: the delivery note's (also the purchase
// order's) and the delivery request's.
enum class FormVariant { DeliveryNote, DeliveryRequest };

struct FormVariantTexts {
    QString title;
    QString question;
    QString prefix; // file and job name: prefix + number + ".pdf"
    QString message; // share text, followed by the number
    QString subject; // share subject, followed by the number
};
FormVariantTexts formVariantTexts(FormVariant variant);

// Writes the form as prefix + number + ".pdf" into the temporary folder
// (replacing a file of that name) and returns its path; the number is made
// safe for a file name first. Throws vx::Error.
QString writeFormFile(FormVariant variant, const QString &number, const QByteArray &pdf);

// Writes the file and opens the print dialog with the job name prefix +
// number + ".pdf" and the standard A4 format; completes when the dialog has
// closed and gives the file's path. Throws vx::Error on any failure.
QCoro::Task<QString> writeAndPrintForm(FormVariant variant, QString number, QByteArray pdf);

// A generator's whole road: makes the pages with `build`, writes and prints
// them, then opens the options dialog with the number ("unknown" when
// absent). Any failure stops it: the console gets `logPrefix` and the error,
// `context` a red snack bar with `failurePrefix` and the error, and no
// options dialog opens.
QCoro::Task<> runFormGenerator(QWidget *context, FormVariant variant, std::optional<QString> number,
                               std::function<QByteArray()> build, QString failurePrefix, QString logPrefix);
// The same road for a form dated today: `build` gets the local date of the
// moment the generator starts.
QCoro::Task<> runDatedFormGenerator(QWidget *context, FormVariant variant, std::optional<QString> number,
                                    std::function<QByteArray(QDate)> build, QString failurePrefix,
                                    QString logPrefix);

// The options dialog over the window of `context` ("Đóng", "In lại",
// "Chia sẻ"); returns at once. A window narrower than 600 pixels adds the
// note on printing from a phone. "In lại" prints the file's bytes as written
// on A4 without margins; "Chia sẻ" hands the file to the share sheet. A
// failure of either shows a red snack bar on `context`.
void showPrintOptionsDialog(QWidget *context, FormVariant variant, const QString &path,
                            const QString &number);
// The dialog itself, not yet shown (for the one above and for tests).
ui::BarrierDialog *makePrintOptionsDialog(QWidget *context, FormVariant variant);

// Codes the options dialog closes with.
inline constexpr int OptionClose = 1;
inline constexpr int OptionReprint = 2;
inline constexpr int OptionShare = 3;
// What a chosen option does (after the dialog has closed).
QCoro::Task<> runPrintOption(QWidget *context, int option, FormVariant variant, QString path,
                             QString number);

} // namespace vx::hotel
