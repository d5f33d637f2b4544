/*
 * Shows a share sheet as a dialog of the program's own: a heading, an optional text and one row
 * per file with buttons to save a copy, open the file, open its folder or copy its path. share()
 * checks the files, builds the sheet and then waits until it is closed; the row buttons work on
 * their own during that time and report into one status label shared by all rows. The end of
 * share() therefore says only that the sheet was closed, not that anything was done with the
 * files.
 */
#include "platform/linux/dialog_share_sheet.h"

#include "core/async_wait.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

#include "core/dialog_hold.h"
#include "core/errors.h"
#include "platform/linux/dialog_file_picker.h"
#include "ui/barrier_dialog.h"
#include "ui/plain_label.h"

namespace vx::platform {
namespace {

// Copies `from` over `to` through a file beside `to` that takes its name
// only once complete: a failed copy leaves a file already at `to` as it was.
bool saveCopy(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    // Copies in pieces of at most 1 MiB, so a large file is never held in memory whole: 2.5 MiB
    // goes as 1, 1 and 0.5 MiB.
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        // read() gives an empty array for an error as well as for no data; only error() tells them
        // apart.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            return false;
        // A short write, as on a full disk, counts as a failure. Returning before commit() makes
        // QSaveFile discard its partial file.
        if (target.write(chunk) != chunk.size())
            return false;
    }
    // Only commit() moves the finished file to the target name, and it can still fail, so its
    // result is the result of the whole copy.
    return target.commit();
}

// One file's row: its name and the four things one can do with it.
QWidget *shareSheetFileRow(const QString &path, const QString &mimeType, QLabel *status, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("shareFile"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    const QFileInfo info(path);
    auto *name = new QLabel(info.fileName(), row);
    // A label guesses the text format by default; plain text keeps a file name containing tags
    // from being drawn as markup.
    name->setTextFormat(Qt::PlainText);
    name->setToolTip(ui::plainToolTip(path));
    layout->addWidget(name, 1);
    const QMimeType kind = QMimeDatabase().mimeTypeForName(mimeType);
    // The type label appears only for a MIME type the database knows and has a suffix for:
    // application/pdf gives "PDF". The one MIME type given to share() applies to every file.
    if (kind.isValid() && !kind.preferredSuffix().isEmpty()) {
        auto *type = new QLabel(kind.preferredSuffix().toUpper(), row);
        type->setObjectName(QStringLiteral("shareFileType"));
        type->setTextFormat(Qt::PlainText);
        type->setStyleSheet(QStringLiteral("color: #757575;"));
        layout->addWidget(type);
    }
    // This helper captures by reference because it runs only while the row is being built. The
    // actions passed to it run later, on a click, and so must capture by value.
    const auto button = [&](const QString &label, std::function<void()> action) {
        auto *b = new QPushButton(label, row);
        QObject::connect(b, &QPushButton::clicked, row, std::move(action));
        layout->addWidget(b);
    };
    // The actions hold the status label through a guarded pointer and check it before writing,
    // since they do not own it.
    QPointer<QLabel> note(status);
    button(QStringLiteral("Lưu bản sao..."), [row, path, info, note, kind] {
        auto *picker = new QFileDialog(
            row->window(), QStringLiteral("Lưu bản sao"), QDir(DialogFilePicker::startFolder()).filePath(info.fileName()));
        // This dialog may delete itself on close, unlike the sheet: its result arrives through
        // fileSelected and no coroutine waits for it.
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setAcceptMode(QFileDialog::AcceptSave);
        picker->setObjectName(QStringLiteral("shareSaveCopy"));
        if (kind.isValid()) {
            // The MIME type limits the files listed, and the default suffix is added to a name
            // typed without one: "report" becomes "report.pdf" for a PDF.
            picker->setMimeTypeFilters({ kind.name() });
            picker->setDefaultSuffix(kind.preferredSuffix());
        }
        // The row is the receiver, so the connection goes with it; path and note are copied
        // because the click handler has returned by the time a file is chosen.
        QObject::connect(picker, &QFileDialog::fileSelected, row, [path, note](const QString &to) {
            // Choosing the source itself needs no copy and leaves the status unchanged. The
            // absolute paths are compared as text, without resolving symbolic links.
            if (QFileInfo(to).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
                return;
            const bool ok = saveCopy(path, to);
            if (note)
                note->setText(
                    ok ? QStringLiteral("Đã lưu: ") + to : QStringLiteral("Không lưu được: ") + to);
        });
        picker->open();
    });
    button(QStringLiteral("Mở tệp"), [path, note] {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)) && note)
            note->setText(QStringLiteral("Không mở được tệp trên máy này"));
    });
    button(QStringLiteral("Mở thư mục"), [info, note] {
        // Opens the folder that holds the file, without selecting the file in it.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absolutePath())) && note)
            note->setText(QStringLiteral("Không mở được thư mục trên máy này"));
    });
    button(QStringLiteral("Sao chép đường dẫn"), [path, note] {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(path);
        if (note)
            note->setText(QStringLiteral("Đã sao chép đường dẫn"));
    });
    return row;
}

} // namespace

DialogShareSheet::DialogShareSheet(QWidget *window)
    : m_window(window)
{
}

QCoro::Task<> DialogShareSheet::share(QStringList files, QString text, QString subject, QString mimeType)
{
    // All files are checked before anything is built, so one missing path throws and no sheet
    // appears. A folder fails the check too.
    for (const QString &file : files)
        if (!QFileInfo(file).isFile())
            throw Error(QStringLiteral("Không tìm thấy tệp để chia sẻ: ") + file);
    // Modal over the topmost dialog when one is up (a report shared from its dialog).
    // One of the program's dialogs: laid over the window, the page dimmed.
    auto *dialog = new vx::ui::BarrierDialog(vx::dialog_hold::parentFor(m_window));
    dialog->setObjectName(QStringLiteral("shareSheet"));
    // Not deleted on close: the wait below is resumed through a queued call on
    // the dialog, which a deletion on close would drop, and the share would never end.
    dialog->setWindowTitle(QStringLiteral("Chia sẻ"));
    dialog->setMinimumWidth(560);
    auto *column = new QVBoxLayout(dialog);
    // The subject heads the sheet; without one the text takes its place.
    const QString heading = subject.isEmpty() ? text : subject;
    if (!heading.isEmpty()) {
        auto *title = new QLabel(heading, dialog);
        title->setObjectName(QStringLiteral("shareTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
        column->addWidget(title);
    }
    // The text gets its own line only beside a subject; without a subject it is already the
    // heading and would appear twice.
    if (!subject.isEmpty() && !text.isEmpty()) {
        auto *line = new QLabel(text, dialog);
        line->setObjectName(QStringLiteral("shareText"));
        line->setTextFormat(Qt::PlainText);
        line->setWordWrap(true);
        column->addWidget(line);
    }
    // Created before the rows, which need its pointer, but added to the layout after them, so
    // messages appear below the files.
    auto *status = new QLabel(dialog);
    status->setTextFormat(Qt::PlainText);
    status->setWordWrap(true);
    for (const QString &file : files)
        column->addWidget(shareSheetFileRow(file, mimeType, status, dialog));
    column->addWidget(status);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Đóng"));
    // The Close button has the reject role, so it arrives as rejected and ends the dialog, which
    // emits finished and lets the wait below continue.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    dialog->open();
    QPointer<QDialog> shown(dialog);
    co_await vx::nextSignal(dialog, &QDialog::finished);
    // The sheet may have been destroyed with its parent during the wait; the guard is null then
    // and there is nothing left to delete.
    if (shown)
        shown->deleteLater();
}

} // namespace vx::platform
