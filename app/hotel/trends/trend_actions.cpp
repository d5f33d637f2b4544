/*
 * Builds the import and export dialogs of the trend screen and runs the coroutines behind their
 * entries. A tapped entry closes its dialog, then starts its action detached, passing a guarded
 * pointer to the screen. Nobody awaits a detached action, so the CSV import and export catch their
 * own failures and turn them into a red notice. The screen can be destroyed during a wait, so the
 * pointer is tested again after it. An import ends by starting the screen's own analysis run,
 * while the CSV export works on a copy of the results and can finish without the screen.
 */
#include "hotel/trends/trend_actions.h"

#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <chrono>
#include <exception>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "hotel/trends/hs_xuhuong.h"
#include "hotel/trends/trend_dialog_parts.h"
#include "hotel/trends/trend_views.h"
#include "platform/file_picker.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"
#include "ui/barrier_dialog.h"
#include "ui/tap_frame.h"

Q_LOGGING_CATEGORY(lcTrendActions, "vx.hotel.trends.actions")

namespace vx::hotel::trends {

namespace {

// Quotes a field only when it holds a character that would break the table: Bàn, ghế becomes "Bàn,
// ghế", while Bàn stays bare.
QString actCsvField(const QString &field)
{
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\r')
        && !field.contains(u'\n'))
        return field;
    QString inner = field;
    // Inner quotes are doubled before the outer pair is added; the other way round the enclosing
    // quotes would be doubled too.
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

} // namespace

QString trendCsvText(const QList<ProductTrendResult> &records)
{
    QStringList rows;
    rows.reserve(records.size() + 1);
    const QStringList header { QStringLiteral("Mã sản phẩm"), QStringLiteral("Tên sản phẩm"),
        QStringLiteral("Danh mục"), QStringLiteral("Lượng bán TB"), QStringLiteral("Dự đoán"),
        QStringLiteral("Tồn kho"), QStringLiteral("Xu hướng"), QStringLiteral("Khuyến nghị") };
    // Header and records go through the same lambda, so both get the same quoting and separator.
    const auto row = [](const QStringList &fields) {
        QStringList out;
        out.reserve(fields.size());
        for (const QString &f : fields)
            out.append(actCsvField(f));
        return out.join(u',');
    };
    rows.append(row(header));
    // An absent name, category, trend or recommendation becomes an empty field rather than being
    // left out, which keeps the later columns under their headings.
    for (const ProductTrendResult &r : records)
        rows.append(row({ r.productId, r.productName.value_or(QString()),
            r.category.value_or(QString()), quantityText(r.avgQuantity),
            quantityText(r.forecastQuantity), quantityText(r.currentStock),
            r.trend.value_or(QString()), r.recommendation.value_or(QString()) }));
    return rows.join(QStringLiteral("\r\n"));
}

// Counts in one pass with three flags, building no fields. For example a,"b CR LF c" CR LF d gives
// 2: the first CR LF is inside quotes, the second ends a row, and d is the unfinished last row.
qsizetype csvRowCount(const QString &text)
{
    qsizetype rows = 0;
    bool inQuotes = false;
    bool atFieldStart = true;
    bool rowHasContent = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes only a quote matters; commas and line ends there belong to the field, so
        // the rest of the loop is skipped.
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"')
                    ++i; // a doubled quote inside the field
                else
                    inQuotes = false;
            }
            continue;
        }
        // Only the pair CR LF ends a row; a lone CR or LF falls through as ordinary content. An
        // empty line between two pairs still counts as a row.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++rows;
            ++i;
            atFieldStart = true;
            rowHasContent = false;
            continue;
        }
        rowHasContent = true;
        // A quote opens a quoted field only as the field's first character. In 5" the quote is
        // plain text and cannot swallow the following line ends.
        if (c == u'"' && atFieldStart) {
            inQuotes = true;
            atFieldStart = false;
        } else {
            atFieldStart = c == u',';
        }
    }
    // A field left open at the end still counts as its row.
    if (rowHasContent || inQuotes)
        ++rows;
    return rows;
}

QString strictUtf8Text(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of leaving it
    // pending for a next call that never comes.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Decoding happens when the result is converted to QString, so the text must be stored as a
    // QString before hasError() is asked.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw vx::FormatError(QStringLiteral("tệp không phải văn bản UTF-8 hợp lệ"));
    return text;
}

namespace {

QWidget *actEntry(const QString &objectName, const QString &icon, const QString &title,
    const QString &subtitle, std::function<void()> onTap, QWidget *parent)
{
    auto *entry = new vx::ui::TapFrame(std::move(onTap), parent);
    entry->setObjectName(objectName);
    entry->setCursor(Qt::PointingHandCursor);
    // The rule names the object because QLabel is itself a QFrame; a bare QFrame selector would
    // also give the labels inside the entry the radius and hover colour.
    entry->setStyleSheet(QStringLiteral("QFrame#%1 { border-radius: 8px; } QFrame#%1:hover { "
                                        "background: #FFF3E0; }")
                             .arg(objectName));
    auto *row = new QHBoxLayout(entry);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(14);
    auto *iconLabel = new QLabel(entry);
    iconLabel->setPixmap(trendIcon(icon, TrendOrange, 24).pixmap(24, 24));
    row->addWidget(iconLabel);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(trendTextLabel(title, 15, true, Qt::black, entry));
    texts->addWidget(trendTextLabel(subtitle, 13, false, QColor(0x75, 0x75, 0x75), entry));
    row->addLayout(texts, 1);
    return entry;
}

// One line of a choice dialog. The two C strings are read as Latin-1, so they must stay plain
// ASCII; the action takes the screen by value as a guarded pointer.
struct ActEntrySpec {
    const char *objectName;
    const char *icon;
    QString title;
    QString subtitle;
    std::function<QCoro::Task<>(QPointer<HSXuHuongScreen>)> action;
};

// Shared builder of the import and export dialogs: one tappable entry per spec, in list order,
// then a cancel button that rejects the dialog and starts nothing.
vx::ui::BarrierDialog *actChoiceDialog(HSXuHuongScreen *screen, const QString &objectName,
    const QString &title, const QString &prompt, const QList<ActEntrySpec> &entries)
{
    auto *dialog = new vx::ui::BarrierDialog(screen->window());
    dialog->setObjectName(objectName);
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(380);
    auto *col = new QVBoxLayout(dialog);
    col->setContentsMargins(20, 18, 20, 12);
    col->setSpacing(8);
    col->addWidget(trendTextLabel(title, 20, true, Qt::black, dialog));
    col->addWidget(trendTextLabel(prompt, 14, false, QColor(0x42, 0x42, 0x42), dialog));
    QPointer<HSXuHuongScreen> self(screen);
    for (const ActEntrySpec &e : entries) {
        // The action is copied into the closure because `entries` may be a temporary that ends
        // with the call, long before a tap.
        auto action = e.action;
        col->addWidget(actEntry(
            QString::fromLatin1(e.objectName), QString::fromLatin1(e.icon), e.title, e.subtitle,
            [dialog, self, action] {
                // The dialog closes first; the action outlives it.
                const auto start = action;
                // The captures are copied to locals before accept(), since closing the dialog may
                // destroy the entry and this closure with it.
                const QPointer<HSXuHuongScreen> target = self;
                dialog->accept();
                if (target)
                    vx::detach(start(target));
            },
            dialog));
    }
    auto *cancel = new QPushButton(QStringLiteral("Huỷ bỏ"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    col->addWidget(cancel, 0, Qt::AlignRight);
    showTrendDialog(screen, dialog);
    return dialog;
}

// Starts the screen's run without waiting for it.
void actStartRun(HSXuHuongScreen *screen)
{
    vx::detach(screen->performTrendAnalysis());
}

QCoro::Task<> actApiImport(QPointer<HSXuHuongScreen> screen)
{
    if (screen)
        showApiImportDialog(screen);
    // Nothing is awaited here; this statement is what makes the function a coroutine, so that it
    // fits the action type of the entries.
    co_return;
}

} // namespace

vx::ui::BarrierDialog *showImportDialog(HSXuHuongScreen *screen)
{
    return actChoiceDialog(screen, QStringLiteral("importDialog"), QStringLiteral("Nhập dữ liệu"),
        QStringLiteral("Chọn nguồn dữ liệu:"),
        {
            { "importCsvEntry", "file", QStringLiteral("Tệp CSV"),
                QStringLiteral("Nhập từ tệp CSV"), importFromCSV },
            { "importApiEntry", "api", QStringLiteral("API"),
                QStringLiteral("Kết nối với API bên ngoài"), actApiImport },
            { "sampleDataEntry", "storage", QStringLiteral("Dữ liệu mẫu"),
                QStringLiteral("Sử dụng dữ liệu mẫu"), loadSampleData },
        });
}

vx::ui::BarrierDialog *showExportDialog(HSXuHuongScreen *screen)
{
    return actChoiceDialog(screen, QStringLiteral("exportDialog"), QStringLiteral("Xuất dữ liệu"),
        QStringLiteral("Chọn định dạng xuất:"),
        {
            { "exportCsvEntry", "file", QStringLiteral("CSV"), QStringLiteral("Xuất ra tệp CSV"),
                exportToCSV },
            { "exportPdfEntry", "pdf", QStringLiteral("Báo cáo PDF"),
                QStringLiteral("Xuất báo cáo dạng PDF"), exportToPDF },
            { "shareResultsEntry", "share", QStringLiteral("Chia sẻ kết quả"),
                QStringLiteral("Chia sẻ tóm tắt kết quả"), shareResults },
        });
}

vx::ui::BarrierDialog *showApiImportDialog(HSXuHuongScreen *screen)
{
    auto *dialog = new vx::ui::BarrierDialog(screen->window());
    dialog->setObjectName(QStringLiteral("apiImportDialog"));
    dialog->setWindowTitle(QStringLiteral("Kết nối API"));
    dialog->setMinimumWidth(400);
    auto *col = new QVBoxLayout(dialog);
    col->setContentsMargins(20, 18, 20, 12);
    col->setSpacing(8);
    col->addWidget(trendTextLabel(QStringLiteral("Kết nối API"), 20, true, Qt::black, dialog));
    col->addWidget(
        trendTextLabel(QStringLiteral("URL API"), 13, false, QColor(0x42, 0x42, 0x42), dialog));
    auto *url = new QLineEdit(dialog);
    url->setObjectName(QStringLiteral("apiUrlField"));
    url->setPlaceholderText(QStringLiteral("https://api.example.com/data"));
    col->addWidget(url);
    col->addWidget(trendTextLabel(
        QStringLiteral("API Key (nếu cần)"), 13, false, QColor(0x42, 0x42, 0x42), dialog));
    auto *key = new QLineEdit(dialog);
    key->setObjectName(QStringLiteral("apiKeyField"));
    // Shows masking characters in place of the typed key.
    key->setEchoMode(QLineEdit::Password);
    col->addWidget(key);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Huỷ bỏ"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    buttons->addWidget(cancel);
    auto *connectButton = new QPushButton(QStringLiteral("Kết nối"), dialog);
    connectButton->setObjectName(QStringLiteral("connectButton"));
    connectButton->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FF9800; color: white; border: none; border-radius: 8px; "
        "padding: 8px 18px; font-weight: bold; }"));
    QPointer<HSXuHuongScreen> self(screen);
    // What was typed is neither kept nor sent anywhere.
    QObject::connect(connectButton, &QPushButton::clicked, dialog, [dialog, self] {
        // Same order as in the choice dialogs: copy the pointer, close, then start only if the
        // screen still exists.
        const QPointer<HSXuHuongScreen> target = self;
        dialog->accept();
        if (target)
            vx::detach(fetchDataFromAPI(target));
    });
    buttons->addWidget(connectButton);
    col->addLayout(buttons);
    showTrendDialog(screen, dialog);
    return dialog;
}

QCoro::Task<> importFromCSV(QPointer<HSXuHuongScreen> screen)
{
    // Declared outside the try block because the success notice after it needs the count.
    qsizetype rows = 0;
    try {
        auto &picker = vx::platform::Registry::get<vx::platform::FilePicker>();
        const QString caption = QStringLiteral("Chọn tệp CSV");
        const QStringList filters { QStringLiteral("Tệp CSV (*.csv)") };
        // Caption and filters are named locals, so they live in the coroutine frame for as long as
        // the picker is open.
        const std::optional<QString> path = co_await picker.pickFile(caption, filters);
        // No path means the choice was cancelled: no notice and no run.
        if (!path)
            co_return;
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly))
            throw vx::Error(QStringLiteral("không mở được tệp: ") + file.errorString());
        const QByteArray bytes = file.readAll();
        // readAll() returns whatever it got, even after a failed read, so the file's error state
        // has to be checked before the bytes are used.
        if (file.error() != QFileDevice::NoError)
            throw vx::Error(QStringLiteral("không đọc được tệp: ") + file.errorString());
        // Only the row count leaves this block; the text itself is dropped. Invalid UTF-8 throws
        // here and ends in the same red notice as a file error.
        rows = csvRowCount(strictUtf8Text(bytes));
    } catch (...) {
        const QString error = vx::describeError(std::current_exception());
        qCWarning(lcTrendActions).noquote() << "Error importing CSV: " + error;
        if (screen)
            trendNotice(screen, QStringLiteral("Lỗi khi nhập dữ liệu: ") + error, true);
        co_return;
    }
    // The screen may have been closed while the picker was open.
    if (!screen)
        co_return;
    trendNotice(screen,
        QStringLiteral("Đã nhập dữ liệu từ CSV thành công (") + QString::number(rows)
            + QStringLiteral(" dòng)"),
        false);
    actStartRun(screen);
}

namespace {

// Shows the loading view for two seconds, then `notice`, and starts a run
// on the data the screen already holds.
QCoro::Task<> loadAfterPause(QPointer<HSXuHuongScreen> screen, QString notice)
{
    if (!screen)
        co_return;
    // Shown before the wait so that the user sees the loading view during the pause; the run
    // started afterwards takes over from there.
    screen->showLoading();
    co_await vx::Delay::current().wait(std::chrono::seconds(2));
    // Two seconds are long enough for the user to leave, so the first check no longer holds.
    if (!screen)
        co_return;
    trendNotice(screen, notice, false);
    actStartRun(screen);
}

} // namespace

QCoro::Task<> fetchDataFromAPI(QPointer<HSXuHuongScreen> screen)
{
    // Not a coroutine itself: it hands back the task of loadAfterPause, whose frame owns the
    // pointer and the notice text.
    return loadAfterPause(std::move(screen), QStringLiteral("Đã nhập dữ liệu từ API thành công"));
}

QCoro::Task<> loadSampleData(QPointer<HSXuHuongScreen> screen)
{
    return loadAfterPause(std::move(screen), QStringLiteral("Đã tải dữ liệu mẫu thành công"));
}

QCoro::Task<> exportToCSV(QPointer<HSXuHuongScreen> screen)
{
    if (!screen)
        co_return;
    // Everything the share needs is taken now: it goes on without the screen.
    const QList<ProductTrendResult> records = screen->state().overallResults;
    // Filled in the handler and reported after it; an empty text means that the export went
    // through.
    QString failure;
    try {
        const QByteArray bytes = trendCsvText(records).toUtf8();
        // Down to the millisecond: an earlier export may still be in its share sheet.
        const QString name = QStringLiteral("xu_huong_san_pham_")
            + vx::Clock::current().now().toLocalTime().toString(
                QStringLiteral("yyyyMMdd_HHmmss_zzz"))
            + QStringLiteral(".csv");
        // The file has to be written before the share starts, because the share sheet receives
        // only its path. A throw here skips the share.
        const QString path = vx::exports::writeNew(name, bytes);
        auto &share = vx::platform::Registry::get<vx::platform::ShareSheet>();
        // The list and the text are locals of the coroutine frame, so they stay alive until the
        // awaited share ends.
        const QStringList files { path };
        const QString text = QStringLiteral("Dữ liệu xu hướng sản phẩm");
        co_await share.share(files, text);
    } catch (...) {
        failure = vx::describeError(std::current_exception());
    }
    if (!failure.isEmpty()) {
        qCWarning(lcTrendActions).noquote() << "Error exporting CSV: " + failure;
        // The failure is logged in any case, but shown only while the screen exists.
        if (screen)
            trendNotice(screen, QStringLiteral("Lỗi khi xuất dữ liệu: ") + failure, true);
        co_return;
    }
    if (screen)
        trendNotice(screen, QStringLiteral("Đã xuất dữ liệu CSV thành công"), false);
}

QCoro::Task<> exportToPDF(QPointer<HSXuHuongScreen> screen)
{
    co_await vx::Delay::current().wait(std::chrono::seconds(1));
    // Tested after the wait, the only point where the screen is used.
    if (screen)
        trendNotice(screen, QStringLiteral("Đã xuất báo cáo PDF thành công"), false);
}

QCoro::Task<> shareResults(QPointer<HSXuHuongScreen> screen)
{
    co_await vx::Delay::current().wait(std::chrono::seconds(1));
    if (screen)
        trendNotice(screen, QStringLiteral("Đã chia sẻ kết quả thành công"), false);
}

} // namespace vx::hotel::trends
