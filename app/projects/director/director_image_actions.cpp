// The photo actions of the director screens: the statistic details, the
// photo's details dialog, saving through the share sheet and the hand-over
// to the assistant.

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <utility>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/export_folder.h"
#include "core/http.h"
#include "core/navigator.h"
#include "data/record_rules.h"
#include "news/floating_draggable_icon.h"
#include "platform/registry.h"
#include "platform/share_sheet.h"
#include "projects/director/director_screen.h"
#include "projects/director/director_stat_details.h"
#include "ui/barrier_dialog.h"
#include "ui/image_loader.h"
#include "ui/plain_label.h"

// Shows the director screen's dialogs and carries a photo from its address to the share sheet or
// the assistant. The photo dialog's buttons close it and start a detached coroutine on the screen.
// Both coroutines download through directorFetchPhoto(), write the bytes to a new file and hand
// its path on; a failure on the way is caught, logged and shown as a message. The screen can be
// destroyed during any wait, so a QPointer to it is checked before it is used again.
Q_DECLARE_LOGGING_CATEGORY(lcDirector)

namespace {

const QColor DirectorActionBlue(0x19, 0x76, 0xD2);
const QColor DirectorActionPurple(0x7B, 0x1F, 0xA2);

// A copy downloaded for the share sheet goes when the program ends. A copy
// handed to the assistant does not: the stored conversation shows it after a
// restart, and the assistant removes it when its conversation lets it go.
void directorRemoveAtExit(const QString &path)
{
    // One list serves the whole program. It is made with the first path, together with the single
    // connection that empties it, and is not freed, so it is still there when the program quits.
    static QStringList *paths = nullptr;
    if (!paths) {
        paths = new QStringList;
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
                // A file that is already gone just makes remove() return false, and the loop
                // carries on with the rest.
                for (const QString &p : std::as_const(*paths))
                    QFile::remove(p);
                paths->clear();
            });
    }
    *paths << path;
}

// The photo's bytes; only web addresses are fetched, within the loader's
// time limit. Another address, or a status other than 200, throws `statusText`.
QCoro::Task<QByteArray> directorFetchPhoto(QString address, QString statusText)
{
    // In a coroutine this error reaches the caller at its co_await, so it arrives in the same
    // catch as a failed download. The parameters are taken by value because the frame has to own
    // them across the wait.
    if (!vx::ui::ImageLoader::isLoadable(address))
        throw vx::Error(statusText);
    vx::http::Request request;
    request.url = QUrl(address);
    request.timeout = vx::ui::ImageLoader::timeout();
    request.deadline = vx::ui::ImageLoader::timeout();
    request.write = false;
    // An address from the report records: no larger than the loader takes.
    request.replyLimit = vx::ui::ImageLoader::maxBytes();
    const vx::http::Response response = co_await vx::http::send(request);
    // Other success codes fail too: a 206, for example, carries only part of a body and must not
    // be saved as the photo.
    if (response.status != 200)
        throw vx::HttpError(response.status, response.body, statusText);
    co_return response.body;
}

QString directorDownloadName(const char *prefix)
{
    // The name is the prefix and the clock's milliseconds since 1970, such as
    // temp_img_1700000000000.jpg.
    return QLatin1String(prefix) + QString::number(vx::Clock::current().now().toMSecsSinceEpoch())
        + QStringLiteral(".jpg");
}

QString directorRecordText(const QVariantMap &record, const char *column, const QString &missing)
{
    const QVariant v = record.value(QLatin1String(column));
    // A null column gives the caller's `missing` text: "Unknown" for the user's name, an empty
    // text for the other columns read here.
    return vx::data::value::isNull(v) ? missing : vx::data::value::textForm(v);
}

QLabel *directorActionLabel(const QString &text, int px, bool bold, QWidget *parent)
{
    QLabel *label = vx::ui::plainLabel(text, parent);
    label->setWordWrap(true);
    // Starts from the label's own font, so the family stays and only size and weight change.
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

QPushButton *directorActionButton(const QString &text, const QColor &colour, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 6px; padding: 10px; font-size: 14px; }")
                              .arg(colour.name()));
    return button;
}

} // namespace

void DirectorScreen::showStatDetails(const QString &title, const QColor &colour)
{
    // Listeners are told before the dialog is built, whichever way it is then shown.
    Q_EMIT statDetailsRequested(title, colour);
    auto *dialog = new vx::director::DirectorStatDialog(
        this, vx::director::statDetailsFor(title, m_taskHistoryData), colour, window());
    if (vx::Navigator *navigator = vx::Navigator::of(this)) {
        navigator->showDialog(dialog);
    } else {
        // Without a navigator the dialog has to delete itself on closing; its parent window would
        // otherwise keep each closed dialog until the window itself goes.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
}

void DirectorScreen::showImageDetailsDialog(const QVariantMap &record)
{
    const QString address = directorRecordText(record, "HinhAnh", QString());
    const QString user = directorRecordText(record, "NguoiDung", QStringLiteral("Unknown"));
    const QString place = directorRecordText(record, "ViTri", QString());
    const QString details = directorRecordText(record, "ChiTiet", QString());

    // Dismissed like any modal dialog of the program: a tap outside it, the
    // escape key, the window's close button.
    auto *dialog = new vx::ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("imageDetailsDialog"));
    // Follows the window down to a smallest size: a window of 800 by 1000 gives 760 by 800, one of
    // 300 by 300 gives 320 by 300.
    dialog->resize(qMax(320, window()->width() - 40), qMax(300, int(window()->height() * 0.8)));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *band = new QFrame(dialog);
    band->setObjectName(QStringLiteral("imageDetailsTitleBand"));
    // The background is tied to the band's object name, while the second rule reaches the title
    // and the close button inside it by their types.
    band->setStyleSheet(QStringLiteral("#imageDetailsTitleBand { background: %1; }"
                                       " QLabel, QToolButton { color: white; border: none; }")
                            .arg(DirectorActionBlue.name()));
    auto *bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(16, 10, 8, 10);
    auto *title = directorActionLabel(user + QStringLiteral(" - ") + place, 16, true, band);
    title->setObjectName(QStringLiteral("imageDetailsTitle"));
    bandRow->addWidget(title, 1);
    auto *close = new QToolButton(band);
    close->setObjectName(QStringLiteral("imageDetailsClose"));
    close->setText(QStringLiteral("✕"));
    close->setStyleSheet(QStringLiteral("font-size: 20px;"));
    connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    bandRow->addWidget(close);
    column->addWidget(band);

    auto *scroll = new QScrollArea(dialog);
    // Lets the body take the width of the view, so long texts wrap instead of scrolling sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto *body = new QWidget;
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(16, 16, 16, 16);
    bodyColumn->setSpacing(8);
    // Straight from the stored address: no extra headers, no cache.
    auto *photo = new vx::ui::NetworkImage(body);
    photo->setObjectName(QStringLiteral("imageDetailsPhoto"));
    // At most 45% of the window's height but never under 200: a window 1000 high allows 450, one
    // 400 high allows 200 rather than 180.
    photo->setMaxHeight(qMax(200, int(window()->height() * 0.45)));
    photo->setFailureText(QString());
    photo->setFailureColors(QColor(0x9E, 0x9E, 0x9E), QColor(0xE0, 0xE0, 0xE0));
    // A photo that fails to load gets a fixed height, so its grey area keeps a visible place in
    // the column. The connection is made before setSource(), so an early result is not missed.
    connect(photo, &vx::ui::NetworkImage::finished, photo, [photo](bool loaded) {
        if (!loaded)
            photo->setFixedHeight(200);
    });
    photo->setSource(address, {}, false);
    bodyColumn->addWidget(photo);
    // Without details both the heading and the text are left out, so no empty section appears.
    if (!details.isEmpty()) {
        bodyColumn->addWidget(directorActionLabel(QStringLiteral("Chi tiết:"), 14, true, body));
        auto *text = directorActionLabel(details, 14, false, body);
        text->setObjectName(QStringLiteral("imageDetailsText"));
        bodyColumn->addWidget(text);
    }
    bodyColumn->addWidget(directorActionLabel(QStringLiteral("Thông tin:"), 14, true, body));
    // Unlike the details, these five lines are shown even when the value is empty; a missing user
    // reads "Unknown" here as in the title.
    const QString info[]
        = { QStringLiteral("Người dùng: ") + user, QStringLiteral("Vị trí: ") + place,
              QStringLiteral("Thời gian: ") + directorRecordText(record, "Gio", QString()),
              QStringLiteral("Bộ phận: ") + directorRecordText(record, "BoPhan", QString()),
              QStringLiteral("Phân loại: ") + directorRecordText(record, "PhanLoai", QString()) };
    for (const QString &line : info) {
        auto *label = directorActionLabel(line, 13, false, body);
        label->setObjectName(QStringLiteral("imageDetailsInfo"));
        bodyColumn->addWidget(label);
    }
    // Takes up the spare height, so a short body stays at the top of the view.
    bodyColumn->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    auto *line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    column->addWidget(line);
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(16, 10, 16, 10);
    actions->setSpacing(12);
    auto *save = directorActionButton(QStringLiteral("Lưu"), DirectorActionBlue, dialog);
    save->setObjectName(QStringLiteral("imageDetailsSave"));
    auto *ai = directorActionButton(QStringLiteral("AI"), DirectorActionPurple, dialog);
    ai->setObjectName(QStringLiteral("imageDetailsAI"));
    actions->addWidget(save, 1);
    actions->addWidget(ai, 1);
    column->addLayout(actions);
    // The dialog belongs to the window, not to the screen, so it can outlive the screen; the
    // buttons then only close it.
    QPointer<DirectorScreen> self(this);
    connect(save, &QPushButton::clicked, dialog, [dialog, self, address] {
        // Closing comes first, so the progress message and the share sheet appear over the screen
        // and not behind this dialog.
        dialog->reject();
        if (self)
            self->startSaveImage(address);
    });
    connect(ai, &QPushButton::clicked, dialog, [dialog, self, address] {
        dialog->reject();
        if (self)
            self->startImageToAI(address);
    });

    if (vx::Navigator *navigator = vx::Navigator::of(this)) {
        navigator->showDialog(dialog);
    } else {
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
}

void DirectorScreen::startSaveImage(const QString &address)
{
    // Returns at once while the download runs on. The coroutine takes the address by value, so the
    // reference passed in here need not outlast the call.
    vx::detach(saveImageToDevice(address));
}

void DirectorScreen::startImageToAI(const QString &address)
{
    vx::detach(downloadAndProcessImageWithAI(address));
}

QCoro::Task<> DirectorScreen::saveImageToDevice(QString address)
{
    // Taken before the first wait, while the screen surely exists; after a wait `this` may no
    // longer be used without asking it.
    QPointer<DirectorScreen> self(this);
    showPlainMessage(QStringLiteral("Đang tải ảnh..."));
    // Filled in the catch and dealt with after it; still null at the end means that every step
    // went through.
    std::exception_ptr failure;
    try {
        const QByteArray body
            = co_await directorFetchPhoto(address, QStringLiteral("Exception: Không thể tải ảnh"));
        // From here to the end of the sharing nothing uses the screen, so a photo whose screen has
        // closed meanwhile is still written and shared.
        const QString path = vx::exports::writeNew(directorDownloadName("lumora_image_"), body);
        // Noted before the sharing starts, so the copy is also removed at exit when the share
        // sheet throws.
        directorRemoveAtExit(path);
        auto &sheet = vx::platform::Registry::get<vx::platform::ShareSheet>();
        // Named locals live in the coroutine's frame, so they stay valid for the whole wait even
        // if the sheet takes them by reference.
        QStringList files { path };
        QString text = QStringLiteral("Hình ảnh từ Lumora");
        co_await sheet.share(files, text);
        if (!self)
            co_return;
        showPlainMessage(QStringLiteral("Đã tải ảnh thành công. Bạn có thể lưu ảnh này vào thiết bị"
                                        " qua tùy chọn chia sẻ."));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const QString text = vx::describeError(failure);
    // The log line is written even when the screen is gone; only the message needs it.
    qCWarning(lcDirector).noquote() << "Error saving image: " + text;
    if (self)
        self->showPlainMessage(QStringLiteral("Lỗi: Không thể lưu ảnh. ") + text);
}

QCoro::Task<> DirectorScreen::downloadAndProcessImageWithAI(QString address)
{
    QPointer<DirectorScreen> self(this);
    std::exception_ptr failure;
    try {
        // The time in the name is that of the download's start, not of the writing.
        const QString name = directorDownloadName("temp_img_");
        const QByteArray body = co_await directorFetchPhoto(
            address, QStringLiteral("Exception: Failed to download image"));
        const QString path = vx::exports::writeNew(name, body);
        if (!self)
            co_return;
        // The icon belongs to the program rather than to this screen and may be absent or go away
        // at any time, hence the guarded pointer.
        QPointer<FloatingDraggableIcon> icon = FloatingDraggableIcon::global();
        if (!icon) {
            // An absent assistant is told to the user but is not treated as a failure, so nothing
            // is logged.
            showPlainMessage(QStringLiteral("Không thể kết nối với AI. Vui lòng thử lại sau."));
            co_return;
        }
        icon->openChat();
        // The chat gets 300 ms to open before the photo is handed to it.
        co_await vx::Delay::current().wait(std::chrono::milliseconds(300));
        // Asked again because the icon may have been deleted during the wait. The screen is not
        // needed any more, so the analysis starts even if it has closed.
        if (icon)
            icon->analyzeImageWithAI(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const QString text = vx::describeError(failure);
    qCWarning(lcDirector).noquote() << "Error downloading and processing image: " + text;
    if (self)
        self->showPlainMessage(QStringLiteral("Lỗi: Không thể xử lý ảnh. ") + text);
}
