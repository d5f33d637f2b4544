/*
 * Builds the order lookup screen: a scanned code is looked up in the local database, and the
 * order, its lines and its past delivery proofs are shown. Control runs from the scanner view to
 * onDetect, then fetchOrderDetails, whose result lands in m_order, m_lines and m_history; refresh
 * picks the page and the buttons from those members and m_scanning. Users named in a setting can
 * also confirm a delivery: the position is fetched, a dialog collects notes and photos, and
 * submitDeliveryConfirmation uploads the proof before storing a local row. The screen's coroutines
 * can outlive it, so they test a QPointer after an await before touching members. The anonymous
 * namespace holds the drawn icons, the dialogs and small widget builders that the screen puts
 * together.
 */
#include "hotel/warehouse/hs_scan.h"

#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QResizeEvent>
#include <functional>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/backend_url.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/money_text.h"
#include "core/multipart_form.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "core/settings.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/record_rules.h"
#include "data/table_lock.h"
#include "hotel/hub/hs_pane_screens.h"
#include "hotel/warehouse/hs_kho_ui.h"
#include "platform/file_picker.h"
#include "platform/registry.h"
#include "platform/scanner.h"
#include "platform/share_sheet.h"
#include "shell/location_scope.h"
#include "ui/plain_label.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_overlay.h"
#include "ui/write_guard.h"
#include "ui/busy_ring.h"
#include "ui/first_frame.h"
#include "ui/image_loader.h"
#include "ui/page_header.h"
#include "ui/tap_frame.h"
#include "ui/tinted_icon.h"

Q_LOGGING_CATEGORY(lcScan, "vx.hotel.scan")

namespace vx::warehouse {

using vx::data::ChiTietDonModel;
using vx::data::DonHangModel;

namespace {

const QColor ScanOrange(0xFF, 0x98, 0x00);
const QColor ScanRed(0xF4, 0x43, 0x36);
const QColor ScanGreen(0x4C, 0xAF, 0x50);
const QColor ScanBlue(0x21, 0x96, 0xF3);
const QColor ScanGrey(0x75, 0x75, 0x75);

// The failures of the upload read as layers, each "Exception: " and its own
// message in front of the inner one's text.
[[noreturn]] void fail(const QString &message)
{
    throw vx::Error(QStringLiteral("Exception: ") + message);
}

// Works inside a catch block, where std::current_exception() holds the failure being handled. The
// callers that wrap a failure pass this text to fail() while still in the handler, so the inner
// message is read before the new exception replaces it.
QString currentErrorText()
{
    return vx::describeError(std::current_exception());
}

// Gives nullopt for a null column but keeps an empty string as an empty string. Callers that write
// value_or("N/A") therefore show N/A for a missing value and a blank for an empty one.
std::optional<QString> proofText(const QVariantMap &proof, const char *key)
{
    const QVariant v = proof.value(QString::fromLatin1(key));
    if (vx::data::value::isNull(v))
        return std::nullopt;
    // Ngay and Gio are DATE and TIME columns: SQLite may give them back as numbers.
    return v.typeId() == QMetaType::QString ? v.toString() : vx::data::value::textForm(v);
}

// Small drawn icons, so the screen needs no picture files.
class Glyph final : public QWidget {
public:
    enum Kind { Error, Pin, Picture, Truck };
    // The square size is fixed here because paintEvent takes its whole scale from width(). Mouse
    // events pass through, so an icon lying on something clickable does not swallow the press.
    Glyph(Kind kind, const QColor &colour, int size, QWidget *parent = nullptr)
        : QWidget(parent), m_kind(kind), m_colour(colour)
    {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The shapes below are given as fractions of the side, so one drawing serves the sizes in
        // use, from 20 to 64 pixels. At 64, the Error disc starts at 0.08 * 64 = 5.12 and is 53.76
        // wide.
        const qreal s = width();
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        switch (m_kind) {
        case Error: {
            p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
            p.setBrush(Qt::white);
            p.drawRoundedRect(QRectF(s * 0.45, s * 0.24, s * 0.1, s * 0.34), s * 0.04, s * 0.04);
            p.drawEllipse(QRectF(s * 0.44, s * 0.64, s * 0.12, s * 0.12));
            break;
        }
        case Pin: {
            QPainterPath path;
            path.moveTo(s * 0.5, s * 0.95);
            path.cubicTo(s * 0.2, s * 0.6, s * 0.15, s * 0.45, s * 0.15, s * 0.38);
            // The arc's rectangle spans 0.05 to 0.71 in height, so its middle is at 0.38, where
            // the first curve ended. Starting at 180 degrees (the left side) and sweeping -180
            // goes clockwise over the top to the right side, where the last curve takes over.
            path.arcTo(QRectF(s * 0.15, s * 0.05, s * 0.7, s * 0.66), 180, -180);
            path.cubicTo(s * 0.85, s * 0.45, s * 0.8, s * 0.6, s * 0.5, s * 0.95);
            p.drawPath(path);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(s * 0.5, s * 0.38), s * 0.13, s * 0.13);
            break;
        }
        case Picture: {
            p.setPen(QPen(m_colour, s * 0.09));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(s * 0.1, s * 0.15, s * 0.8, s * 0.7), s * 0.08, s * 0.08);
            p.setPen(Qt::NoPen);
            p.setBrush(m_colour);
            QPolygonF hills;
            hills << QPointF(s * 0.2, s * 0.75) << QPointF(s * 0.42, s * 0.45)
                  << QPointF(s * 0.56, s * 0.62) << QPointF(s * 0.66, s * 0.52)
                  << QPointF(s * 0.8, s * 0.75);
            p.drawPolygon(hills);
            p.drawEllipse(QPointF(s * 0.67, s * 0.33), s * 0.07, s * 0.07);
            break;
        }
        case Truck: {
            p.drawRect(QRectF(s * 0.05, s * 0.25, s * 0.55, s * 0.42));
            QPolygonF cab;
            cab << QPointF(s * 0.62, s * 0.38) << QPointF(s * 0.82, s * 0.38)
                << QPointF(s * 0.95, s * 0.52) << QPointF(s * 0.95, s * 0.67)
                << QPointF(s * 0.62, s * 0.67);
            p.drawPolygon(cab);
            p.drawEllipse(QPointF(s * 0.25, s * 0.74), s * 0.1, s * 0.1);
            p.drawEllipse(QPointF(s * 0.78, s * 0.74), s * 0.1, s * 0.1);
            break;
        }
        }
    }

private:
    Kind m_kind;
    QColor m_colour;
};

QIcon glyphIcon(Glyph::Kind kind, const QColor &colour, int size)
{
    // The glyph is a temporary widget without a parent, drawn once into the pixmap and gone at the
    // end of the function. DrawChildren is passed without DrawWindowBackground, so the transparent
    // fill stays visible around the shape.
    Glyph glyph(kind, colour, size);
    glyph.setAttribute(Qt::WA_TranslucentBackground);
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    glyph.render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return QIcon(pixmap);
}

// An invalid colour, the default, sets no style sheet and leaves the text in the inherited colour.
// Word wrap is on for these labels, so long values grow downwards instead of widening their
// column.
QLabel *label(const QString &text, QWidget *parent, int px = 14, bool bold = false,
    const QColor &colour = QColor())
{
    auto *l = vx::ui::plainLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    l->setWordWrap(true);
    if (colour.isValid())
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return l;
}

QFrame *card(QWidget *parent, const QString &name)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    // The rule is bound to the object name because QLabel is itself a QFrame: a plain QFrame
    // selector would draw the border and the rounded corners around the labels inside the card as
    // well.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: white; border-radius: 8px; "
                                        "border: 1px solid #E0E0E0; }")
                             .arg(name));
    return frame;
}

QFrame *thinLine(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E0E0E0; border: none;"));
    return line;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = label(text, parent, 16, true);
    l->setObjectName(QStringLiteral("sectionHeading"));
    return l;
}

// A label and its value side by side, as the order card and the details show them.
QWidget *fieldRow(const QString &name, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 4, 0, 4);
    auto *key = label(name, row, 14, true);
    // A fixed key width lines up the values of rows that are separate widgets with separate
    // layouts. The value takes the remaining width and can be selected with the mouse, so a number
    // or an address can be copied.
    key->setFixedWidth(140);
    key->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *val = label(value, row, 14);
    val->setObjectName(QStringLiteral("fieldValue"));
    val->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(key);
    l->addWidget(val, 1);
    return row;
}

// Without a navigator above `from` the message is dropped, so callers that need a record of a
// failure also write it to the log.
void notify(const QWidget *from, const QString &text, const QColor &colour)
{
    if (vx::Navigator *nav = vx::Navigator::of(from))
        nav->showSnackBar(text, colour);
}

// Shows a dialog over the page that holds `from`: on its navigator when it
// has one, else on its own.
void present(QWidget *from, QDialog *dialog)
{
    if (vx::Navigator *nav = vx::Navigator::of(from)) {
        nav->showDialog(dialog);
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

// The scanner area's dark layer and its framed square.
class ScanFrame final : public QWidget {
public:
    explicit ScanFrame(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("scanFrame"));
        // The view below stays usable (the picture scanner's own button).
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *outer = new QVBoxLayout(this);
        outer->setAlignment(Qt::AlignCenter);
        auto *box = new QWidget(this);
        box->setFixedSize(Side, Side);
        auto *inner = new QVBoxLayout(box);
        inner->setContentsMargins(12, 16, 12, 16);
        auto *icon = new QLabel(box);
        icon->setPixmap(vx::ui::tintedPixmap(
            QStringLiteral(":/assets/shell_icons/qr_scan.svg"), Qt::white, QSize(IconSide, IconSide)));
        icon->setAlignment(Qt::AlignCenter);
        m_caption = label(QStringLiteral("Quét mã QR đơn hàng"), box, 16, true, Qt::white);
        m_caption->setObjectName(QStringLiteral("scanFrameText"));
        m_caption->setAlignment(Qt::AlignCenter);
        inner->addWidget(icon, 0, Qt::AlignHCenter | Qt::AlignTop);
        inner->addStretch();
        inner->addWidget(m_caption);
        outer->addWidget(box, 0, Qt::AlignCenter);
    }

    // Where a scanner view's own texts go (the picture scanner's hint and
    // button): inside the square, between its icon and its caption.
    QRect textZone() const
    {
        // The corners are inclusive, as QRect counts them. In a 400 x 600 area the square is at
        // (75, 175) to (324, 424), so the zone runs from x 87 to 312 and from y 175 + 16 + 72 + 6
        // = 269. With a caption 20 high it ends at 424 - 16 - 20 - 6 = 382.
        const QRect sq = square().toRect();
        const int top = sq.top() + 16 + IconSide + 6;
        const int bottom = sq.bottom() - 16 - m_caption->sizeHint().height() - 6;
        return QRect(QPoint(sq.left() + 12, top), QPoint(sq.right() - 12, bottom));
    }
    // Called after a resize, when the centred square has moved and whatever was fitted to
    // textZone() has to be fitted again. It may be empty.
    std::function<void()> onResize;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The square is also published as a dynamic property, so its place can be read from
        // outside without knowing this file-local class.
        setProperty("square", square().toRect());
        if (onResize)
            onResize();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF square = this->square();
        // Dark everywhere but inside the square, so what the view shows
        // there (the camera's picture, the picture scanner's button) stays
        // readable.
        QPainterPath dark;
        dark.addRect(rect());
        QPainterPath hole;
        hole.addRoundedRect(square, 12, 12);
        p.fillPath(dark.subtracted(hole), QColor(0, 0, 0, 128));
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(square, 12, 12);
    }

private:
    // Centres the fixed 250 pixel square. In an area smaller than that the offsets turn negative
    // and the square runs over the edges: a width of 200 gives x = -25.
    QRectF square() const { return QRectF((width() - Side) / 2.0, (height() - Side) / 2.0, Side, Side); }

    static constexpr int Side = 250;
    static constexpr int IconSide = 72;
    QLabel *m_caption = nullptr;
};

// A dialog's named and titled column of at least `minWidth`: `body`, laid
// out by `layout`, in a frameless scroll area without a horizontal bar.
// end() closes the column with a stretch and puts the area in the dialog's
// own layout, which it returns for the buttons under it.
struct ScrolledColumn {
    // The struct only passes pointers around and owns nothing: the widgets belong to the dialog
    // through their Qt parents, so it may go out of scope once the dialog is built. Add the
    // content to `layout` first and call end() once, afterwards.
    ScrolledColumn(QDialog *dialog, const QString &objectName, const QString &title, int minWidth)
        : outer(nullptr), scroll(nullptr), body(nullptr), layout(nullptr)
    {
        dialog->setObjectName(objectName);
        dialog->setWindowTitle(title);
        dialog->setMinimumWidth(minWidth);
        outer = new QVBoxLayout(dialog);
        scroll = new QScrollArea(dialog);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        body = new QWidget(scroll);
        layout = new QVBoxLayout(body);
    }
    QVBoxLayout *end()
    {
        // The stretch has to come after the content, so that a short column stays at the top of a
        // tall dialog instead of being spread over its height.
        layout->addStretch();
        scroll->setWidget(body);
        outer->addWidget(scroll, 1);
        return outer;
    }

    QVBoxLayout *outer;
    QScrollArea *scroll;
    QWidget *body;
    QVBoxLayout *layout;
};

// The confirmation dialog: note, the required photo and an optional one.
class DeliveryConfirmDialog final : public vx::ui::BarrierDialog {
public:
    using Photo = vx::platform::PickedImage;
    using Confirm = std::function<void(QString notes, Photo photo1, std::optional<Photo> photo2)>;

    // Builds the form with the submit button disabled until the first photo exists. onConfirm is
    // called at most once for a press of that button, after the dialog has been accepted;
    // cancelling just rejects and calls nothing.
    DeliveryConfirmDialog(const QString &soPhieu, Confirm onConfirm, QWidget *parent)
        : BarrierDialog(parent), m_onConfirm(std::move(onConfirm))
    {
        ScrolledColumn column(this, QStringLiteral("deliveryConfirmDialog"), QStringLiteral("Xác nhận giao hàng"), 420);
        QWidget *body = column.body;
        QVBoxLayout *l = column.layout;
        l->setSpacing(10);
        l->addWidget(label(QStringLiteral("Xác nhận giao hàng"), body, 20, true));
        auto *order = label(QStringLiteral("Đơn hàng: ") + soPhieu, body, 15, true);
        order->setObjectName(QStringLiteral("confirmOrderText"));
        l->addWidget(order);

        auto *where = new QWidget(body);
        auto *wl = new QHBoxLayout(where);
        wl->setContentsMargins(0, 0, 0, 0);
        wl->addWidget(new Glyph(Glyph::Pin, ScanRed, 20, where));
        auto *place = label(QString::fromLatin1(LocationProvider::FixedAddress), where, 14);
        place->setObjectName(QStringLiteral("confirmPositionText"));
        // Leaves room for two lines of address plus two pixels. With a line spacing of 17 that is
        // 17 * 2 + 2 = 36; further wrapped lines are cut off rather than pushing the form down.
        place->setMaximumHeight(place->fontMetrics().lineSpacing() * 2 + 2);
        wl->addWidget(place, 1);
        l->addWidget(where);

        m_notes = new QPlainTextEdit(body);
        m_notes->setObjectName(QStringLiteral("confirmNotes"));
        m_notes->setPlaceholderText(QStringLiteral("Ghi chú"));
        m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 16);
        l->addWidget(label(QStringLiteral("Ghi chú"), body, 13, false, ScanGrey));
        l->addWidget(m_notes);

        l->addWidget(label(QStringLiteral("Hình ảnh giao hàng (bắt buộc):"), body, 14, true));
        m_box1 = photoBox(QStringLiteral("photo1Box"), QStringLiteral("Chụp ảnh 1"), 1, body);
        l->addWidget(m_box1);
        l->addWidget(label(QStringLiteral("Hình ảnh giao hàng (tùy chọn):"), body, 14, true));
        m_box2 = photoBox(
            QStringLiteral("photo2Box"), QStringLiteral("Chụp ảnh 2 (tùy chọn)"), 2, body);
        l->addWidget(m_box2);
        QVBoxLayout *outer = column.end();

        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        auto *cancel = new QPushButton(QStringLiteral("Hủy"), this);
        cancel->setObjectName(QStringLiteral("confirmCancel"));
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        m_ok = new QPushButton(QStringLiteral("Xác nhận"), this);
        m_ok->setObjectName(QStringLiteral("confirmSubmit"));
        m_ok->setStyleSheet(QStringLiteral(
            "QPushButton { background: #FF9800; color: white; padding: 8px 18px; border-radius: 4px; }"
            "QPushButton:disabled { background: #E0E0E0; color: #9E9E9E; }"));
        connect(m_ok, &QPushButton::clicked, this, [this] {
            if (!m_photo1)
                return;
            // The callback and the inputs are copied out before accept(), since closing may start
            // the dialog's deletion and the call below must not depend on its members.
            const Confirm confirm = m_onConfirm;
            const QString notes = m_notes->toPlainText();
            const Photo photo1 = *m_photo1;
            const std::optional<Photo> photo2 = m_photo2;
            // accept() must come before the callback. It emits finished, on which the screen
            // releases its hold on the confirm button; HSScanScreen::confirm returns without
            // sending if that button is still held, so calling it first would lose the delivery.
            accept();
            if (confirm)
                confirm(notes, photo1, photo2);
        });
        buttons->addWidget(cancel);
        buttons->addWidget(m_ok);
        outer->addLayout(buttons);
        resize(480, 680);
        updateState();
    }

private:
    // Builds one tappable photo slot with three stacked labels: a hidden picture, the camera icon
    // and the hint. showPhoto finds them by their object names and uses the results unchecked, so
    // a name changed here must be changed there too.
    QWidget *photoBox(const QString &name, const QString &empty, int slot, QWidget *parent)
    {
        auto *box = new vx::ui::TapFrame([this, slot] { vx::detach(pick(slot)); }, parent);
        box->setObjectName(name);
        box->setCursor(Qt::PointingHandCursor);
        box->setFixedHeight(120);
        box->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #BDBDBD; border-radius: 8px; "
                                          "background: #FAFAFA; }")
                               .arg(name));
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(4, 4, 4, 4);
        auto *picture = new QLabel(box);
        picture->setObjectName(QStringLiteral("photoPicture"));
        picture->setAlignment(Qt::AlignCenter);
        picture->hide();
        auto *icon = new QLabel(box);
        icon->setObjectName(QStringLiteral("photoIcon"));
        icon->setPixmap(vx::ui::tintedPixmap(
            QStringLiteral(":/assets/shell_icons/camera.svg"), ScanGrey, QSize(36, 36)));
        icon->setAlignment(Qt::AlignCenter);
        auto *text = label(empty, box, 14, false, ScanGrey);
        text->setObjectName(QStringLiteral("photoHint"));
        text->setAlignment(Qt::AlignCenter);
        l->addStretch();
        l->addWidget(picture, 1);
        l->addWidget(icon);
        l->addWidget(text);
        l->addStretch();
        return box;
    }

    // Runs the camera picker for one slot, 1 for the required photo and anything else for the
    // optional one. A cancelled or failed pick returns no image and leaves an earlier photo in
    // place; a new one replaces it.
    QCoro::Task<> pick(int slot)
    {
        // The picker may still be open when the dialog is closed and deleted, so the pointer is
        // tested after the await, before any member is used.
        QPointer<DeliveryConfirmDialog> self(this);
        vx::platform::FilePicker::ImageRequest request;
        request.source = vx::platform::FilePicker::ImageSource::Camera;
        request.quality = 80;
        std::optional<Photo> picked;
        try {
            picked = co_await vx::platform::Registry::get<vx::platform::FilePicker>().pickImage(request);
        } catch (...) {
            // A failed picker leaves the box as it was.
            qCWarning(lcScan).noquote() << "Error picking image: " + currentErrorText();
        }
        if (!self || !picked)
            co_return;
        // The path is shown before the image is moved into its member, because `picked` must not
        // be read after the move. updateState comes last, as it looks at m_photo1.
        showPhoto(slot == 1 ? m_box1 : m_box2, picked->path());
        (slot == 1 ? m_photo1 : m_photo2) = std::move(picked);
        updateState();
    }

    // Swaps the icon and the hint for a preview. The box is 120 high with margins of 4, which
    // leaves 112, so the picture is scaled to fit 110; 8 is taken off the width for the same
    // margins. A file that does not load as a picture shows its file name instead.
    static void showPhoto(QWidget *box, const QString &path)
    {
        auto *picture = box->findChild<QLabel *>(QStringLiteral("photoPicture"));
        const QPixmap pixmap(path);
        picture->setPixmap(pixmap.isNull()
                ? QPixmap()
                : pixmap.scaled(box->width() - 8, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        picture->setText(pixmap.isNull() ? QFileInfo(path).fileName() : QString());
        picture->setProperty("path", path);
        picture->show();
        box->findChild<QLabel *>(QStringLiteral("photoIcon"))->hide();
        box->findChild<QLabel *>(QStringLiteral("photoHint"))->hide();
    }

    void updateState() { m_ok->setEnabled(m_photo1.has_value()); }

    Confirm m_onConfirm;
    QPlainTextEdit *m_notes = nullptr;
    QWidget *m_box1 = nullptr;
    QWidget *m_box2 = nullptr;
    QPushButton *m_ok = nullptr;
    std::optional<Photo> m_photo1;
    std::optional<Photo> m_photo2;
};

// The photo's bytes for the form; a failure names the file.
QByteArray readPhoto(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Không đọc được ảnh %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// The size of a photo still on disk, for the log; a photo gone or unreadable
// ends the upload before anything is sent.
qint64 photoSize(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile() || !info.isReadable())
        throw vx::Error(QStringLiteral("Không đọc được ảnh %1: tệp không còn hoặc không đọc được").arg(path));
    return info.size();
}

} // namespace

// Turns a one-digit status into its text: "0" gives the first entry, "2" gives "Đang giao hàng",
// "4" the last. Anything else, such as "5", "12" or a status already in words, is returned
// unchanged; a missing status has a text of its own.
QString scanStatusText(const std::optional<QString> &trangThai)
{
    if (!trangThai)
        return QStringLiteral("Không xác định");
    static const QStringList texts = { QStringLiteral("Đang xử lý"), QStringLiteral("Đã duyệt"),
        QStringLiteral("Đang giao hàng"), QStringLiteral("Hoàn thành"), QStringLiteral("Đã hủy") };
    // The length and the range are both tested before the digit is used as an index, so texts.at()
    // gets 0 to 4. A new status needs a new entry in the list and a higher upper bound here.
    if (trangThai->size() == 1 && trangThai->at(0) >= QLatin1Char('0')
        && trangThai->at(0) <= QLatin1Char('4'))
        return texts.at(trangThai->at(0).unicode() - '0');
    return *trangThai;
}

// Decides whether a photo column holds an address that can be shown. A null, a non-text value, an
// empty string and the marker "uploaded" of a freshly stored local row all fail, so such a proof
// gets no picture icon and no picture.
bool isDeliveryPhoto(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    return text.startsWith(QLatin1String("http")) && vx::ui::ImageLoader::isLoadable(text);
}

// Builds the two texts of an order line. A missing quantity reads as 0 and a missing unit as
// nothing, so a line with neither shows "Số lượng: 0" and a trailing space. The last value, false,
// says there is no photo.
ScanRowTexts scanLineTexts(const ChiTietDonModel &line)
{
    const QString quantity = line.soLuongYeuCau ? vx::shortestDecimalText(*line.soLuongYeuCau) : QStringLiteral("0");
    return { line.idHang.value_or(QStringLiteral("Sản phẩm không tên")),
        QStringLiteral("Số lượng: ") + quantity + QLatin1Char(' ') + line.donViTinh.value_or(QString()), false };
}

// Builds the texts of one history row from the raw column map: date and time, then the deliverer.
// Without a date the title starts with N/A, while a missing time just leaves that part blank. The
// photo flag looks at the first picture column alone.
ScanRowTexts scanProofTexts(const QVariantMap &proof)
{
    return { proofText(proof, "Ngay").value_or(QStringLiteral("N/A")) + QLatin1Char(' ') + proofText(proof, "Gio").value_or(QString()),
        QStringLiteral("Người giao: ") + proofText(proof, "NguoiGiao").value_or(QStringLiteral("N/A")),
        isDeliveryPhoto(proof.value(QStringLiteral("HinhAnh"))) };
}

// Replaces all rows at once inside a model reset, so attached views drop their old indexes and
// read everything again.
void ScanRowsModel::setRows(QList<ScanRowTexts> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ScanRowsModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children, so a valid parent must report zero rows; otherwise a row would
    // seem to hold the whole list again.
    return parent.isValid() ? 0 : int(m_rows.size());
}

// Serves the delegate through three roles: the title as display text, the detail line and the
// photo flag. An invalid index or a row past the end gives an empty QVariant.
QVariant ScanRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ScanRowTexts &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.title;
    case DetailRole:
        return row.detail;
    case PhotoRole:
        return row.photo;
    case Qt::ToolTipRole:
        // The painted texts are cut to the row's width.
        return vx::ui::plainToolTip(row.title + QLatin1Char('\n') + row.detail);
    default:
        return {};
    }
}

ScanRowDelegate::ScanRowDelegate(Kind kind, QObject *parent) : QStyledItemDelegate(parent), m_kind(kind)
{
    // The icon is drawn once here and reused by paint(), which runs for the visible rows again and
    // again. Line rows have no photo, so they skip it.
    if (kind == Kind::Proof)
        m_photo = glyphIcon(Glyph::Picture, ScanBlue, 24).pixmap(24, 24);
}

int ScanRowDelegate::rowHeight(Kind kind)
{
    return kind == Kind::Line ? 52 : 50;
}

QSize ScanRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The height alone matters here: paint() fills whatever width the view gives it in
    // option.rect, so a width of 1 keeps the hint from asking for a wider view.
    return { 1, rowHeight(m_kind) };
}

void ScanRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect r = option.rect;
    p->save();
    // The dividing line belongs to the top of a row and is left out for the first one, so lines
    // appear between rows but not at the outer edges.
    if (index.row() > 0)
        p->fillRect(QRect(r.left(), r.top(), r.width(), 1), QColor(0xE0, 0xE0, 0xE0));
    const bool proof = m_kind == Kind::Proof;
    const int pad = proof ? 8 : 0;
    int right = r.right() - pad;
    // In a row 300 wide from x 0, `right` starts at 299 - 8 = 291. The 24 pixel icon covers 268 to
    // 291, and taking off 24 + 6 leaves the texts ending at 261, six pixels clear of it. In a row
    // 50 high the icon starts at 24 - 11 = 13.
    if (proof && index.data(ScanRowsModel::PhotoRole).toBool()) {
        p->drawPixmap(right - 23, r.center().y() - 11, m_photo);
        right -= 24 + 6;
    }
    // The text block is 37 high: 18 for the title, a gap of 2 and 17 for the detail. It is
    // centred, so a proof row of 50 starts it at (50 - 37) / 2 = 6 and a line row of 52 at 7. The
    // + 1 is there because QRect's right edge is inclusive.
    const QRect texts(r.left() + pad, r.top() + (r.height() - 37) / 2, right - r.left() - pad + 1, 37);
    QFont title = option.font;
    title.setPixelSize(14);
    title.setBold(true);
    p->setFont(title);
    p->setPen(QColor(0x21, 0x21, 0x21));
    kui::drawElided(p, QRect(texts.left(), texts.top(), texts.width(), 18), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    QFont detail = option.font;
    detail.setPixelSize(proof ? 12 : 13);
    p->setFont(detail);
    p->setPen(ScanGrey);
    kui::drawElided(p, QRect(texts.left(), texts.top() + 20, texts.width(), 17), Qt::AlignLeft | Qt::AlignVCenter,
        index.data(ScanRowsModel::DetailRole).toString());
    p->restore();
}

// Gives "latitude,longitude" without a space, or an empty string when the data or either
// coordinate is missing. Presence is tested, not value, so a coordinate of 0 counts as a position.
QString deliveryPositionText(const std::optional<LocationData> &data)
{
    if (!data || !data->latitude || !data->longitude)
        return {};
    return vx::shortestDecimalText(*data->latitude) + QLatin1Char(',') + vx::shortestDecimalText(*data->longitude);
}

// Sends one proof and then records it locally; it throws when the proof did not reach the backend
// and returns normally once the backend answered 200. The argument is taken by value so that it
// lives in the coroutine's frame for the whole upload, whatever the caller does with its own copy.
QCoro::Task<> submitDeliveryConfirmation(DeliveryConfirmation c)
{
    // The upload and the local row after it.
    const vx::RunningWrite running;
    const QString photo1 = c.photo1.path();
    const std::optional<QString> photo2
        = c.photo2 ? std::optional<QString>(c.photo2->path()) : std::nullopt;
    // The photos are checked before an id is made or a field is built. These errors are thrown
    // outside the try block below, so they reach the user without the "Failed to submit" layer.
    const qint64 size1 = photoSize(photo1);
    qCInfo(lcScan).noquote() << QStringLiteral("Image 1: %1, %2 bytes").arg(photo1).arg(size1);
    if (photo2) {
        const qint64 size2 = photoSize(*photo2);
        qCInfo(lcScan).noquote() << QStringLiteral("Image 2: %1, %2 bytes").arg(*photo2).arg(size2);
    } else {
        qCInfo(lcScan) << "Image 2: not given";
    }

    // The same id goes into the form and into the local row, which lets the check before the
    // insert recognise this proof. A new call makes a new id, so sending again after a failure
    // counts as another proof.
    const QString uid = vx::newUuid();
    // Date and time come from a single reading of the clock. Two readings around midnight could
    // join the old day with the new time, such as 23:59:59 becoming 00:00:00 of the day just
    // ended.
    const QDateTime now = vx::Clock::current().now().toLocalTime();
    const QString ngay = now.toString(QStringLiteral("yyyy-MM-dd"));
    const QString gio = now.toString(QStringLiteral("HH:mm:ss"));

    try {
        // The names are the form's text fields and match the columns of the local row built
        // further down. Empty values are sent as well, for example DinhVi when no position was
        // found.
        const std::pair<const char *, QString> fields[] = {
            { "UID", uid },
            { "SoPhieu", c.soPhieu },
            { "NguoiGiao", c.nguoiGiao },
            { "Ngay", ngay },
            { "Gio", gio },
            { "GhiChu", c.ghiChu },
            { "DinhVi", c.dinhVi },
        };
        vx::http::MultipartForm form;
        for (const auto &[name, value] : fields) {
            form.addText(QString::fromLatin1(name), value);
            qCInfo(lcScan).noquote() << QStringLiteral("Field %1: %2").arg(QString::fromLatin1(name), value);
        }
        QByteArray first;
        try {
            first = readPhoto(photo1);
        } catch (...) {
            // Adds which photo failed. Together with the outer handler the user reads "Exception:
            // Failed to submit delivery confirmation: Exception: Failed to process first image: "
            // and then the inner text.
            fail(QStringLiteral("Failed to process first image: ") + currentErrorText());
        }
        form.addFile(QStringLiteral("HinhAnh"), QFileInfo(photo1).fileName(), first);
        if (photo2) {
            QByteArray second;
            try {
                second = readPhoto(*photo2);
            } catch (...) {
                fail(QStringLiteral("Failed to process second image: ") + currentErrorText());
            }
            form.addFile(QStringLiteral("HinhAnh2"), QFileInfo(*photo2).fileName(), second);
        }
        qCInfo(lcScan) << "Sending" << form.fileCount() << "files to" << DeliveryUploadPath;

        try {
            vx::http::Request request;
            request.method = "POST";
            request.url = vx::backendUrl(DeliveryUploadPath);
            // The content type and the body must come from the same form object: a multipart
            // content type names the boundary that separates the parts of that body.
            request.headers = { { "Content-Type", form.contentType() } };
            request.body = form.body();
            // The request carries NoTimeout as its timeout, which leaves DeliveryUploadLimit as
            // the limit set here for the upload.
            request.timeout = vx::http::NoTimeout;
            request.deadline = DeliveryUploadLimit;
            const vx::http::Response response = co_await vx::http::send(std::move(request));
            qCInfo(lcScan) << "Response status:" << response.status;
            for (const auto &[name, value] : response.headers)
                qCDebug(lcScan).noquote() << "Response header: " + QString::fromUtf8(name + ": " + value);
            qCInfo(lcScan).noquote() << "Response body: " + response.text();
            // Just 200 counts as success; another 2xx answer is treated as a failure too. The
            // throw is caught by the handler right below, so a 500 reads "Error sending request:
            // Exception: Server error: 500 - " and then the body.
            if (response.status != 200)
                fail(QStringLiteral("Server error: %1 - %2").arg(response.status).arg(response.text()));
        } catch (...) {
            fail(QStringLiteral("Error sending request: ") + currentErrorText());
        }

        // The local copy has no picture addresses yet, so the photo columns hold the marker
        // "uploaded", or an empty string for a second photo that was not given. isDeliveryPhoto
        // rejects both, so the history lists this proof without a picture.
        QVariantMap row {
            { QStringLiteral("UID"), uid },
            { QStringLiteral("SoPhieu"), c.soPhieu },
            { QStringLiteral("NguoiGiao"), c.nguoiGiao },
            { QStringLiteral("Ngay"), ngay },
            { QStringLiteral("Gio"), gio },
            { QStringLiteral("GhiChu"), c.ghiChu },
            { QStringLiteral("HinhAnh"), QStringLiteral("uploaded") },
            { QStringLiteral("HinhAnh2"), c.photo2 ? QStringLiteral("uploaded") : QString() },
            { QStringLiteral("DinhVi"), c.dinhVi },
        };
        // A failure in this block is logged and not passed on, because the upload has already
        // succeeded. Reporting it would invite a second press, which would send the same delivery
        // again under a new id.
        try {
            {
                // The lock covers both the check and the insert. Without it, another writer that
                // takes this lock could add the row between the two steps, and the insert would
                // then meet an id already stored. The inner braces end the hold right after the
                // insert.
                const vx::data::TableLock lock
                    = co_await vx::data::lockTable(QStringLiteral("giaohang"));
                const bool stored = co_await vx::data::holdsRow(
                    QStringLiteral("giaohang"), QStringLiteral("UID"), uid);
                if (!stored)
                    co_await vx::data::DBHelper::instance().insertGiaoHang(std::move(row));
            }
        } catch (...) {
            // The backend holds the proof; the history shows it after the next download.
            qCWarning(lcScan).noquote() << "ERROR saving to local database: " + currentErrorText();
        }
    } catch (...) {
        // The outermost layer: failures of building the form, reading the photos and sending all
        // leave with this prefix. Failures of the local row do not reach it.
        fail(QStringLiteral("Failed to submit delivery confirmation: ") + currentErrorText());
    }
}

// ---------------------------------------------------------------- screen

HSScanScreen::HSScanScreen(const QString &username, QWidget *parent)
    : QWidget(parent)
    , m_username(username)
    , m_confirmers(vx::Settings::current().list(QString::fromLatin1(DeliveryConfirmersSetting)))
{
    setObjectName(QStringLiteral("HSScanScreen"));
    // The order matters: initializeScanner puts its view into the area that buildLayout makes, and
    // refresh sets the page and the buttons made there. The list of confirmers was read from the
    // settings at construction and is not read again by this code.
    buildLayout();
    initializeScanner();
    refresh();
    QPointer<HSScanScreen> self(this);
    vx::ui::afterFirstFrame(this, [self] {
        // The callback runs later, when the screen may already be gone, hence the test. The
        // position is asked for early so that it may be known by the time an order is shown.
        if (self)
            vx::detach(self->requestLocation());
    });
}

HSScanScreen::~HSScanScreen() = default;

// The name given to the constructor wins; an empty one falls back to the stored credentials. The
// same result is used for the permission check and as the deliverer's name in the proof, so the
// two agree.
QString HSScanScreen::actingUser() const
{
    return m_username.isEmpty() ? vx::hotel::credentialsUser() : m_username;
}

bool HSScanScreen::isAuthorised() const
{
    // The match is exact and case counts: "kho1" in the list does not admit "KHO1". An empty list
    // admits nobody, and refresh then keeps the confirm button hidden.
    return m_confirmers.contains(actingUser(), Qt::CaseSensitive);
}

// Switches to another provider, or to none with null. Setting the same one again returns early,
// which keeps its changed signal from being connected twice. The old provider is disconnected but
// not deleted, as it may be shared.
void HSScanScreen::setLocationProvider(LocationProvider *provider)
{
    if (m_location == provider)
        return;
    if (m_location)
        disconnect(m_location, nullptr, this, nullptr);
    m_location = provider;
    if (m_location)
        connect(m_location, &LocationProvider::changed, this, [this] {
            // A new position matters to the position card alone, so the results are rebuilt just
            // when an order is on show. During a lookup the spinner stays as it is.
            if (!m_scanning && m_order)
                rebuildResults();
        });
}

void HSScanScreen::ensureLocationProvider()
{
    if (m_location)
        return;
    LocationProvider *shared = LocationScope::of(this);
    // A provider shared through the scope is preferred; otherwise the screen makes one with itself
    // as parent, so it is deleted with the screen. After this call m_location is set, which the
    // fetches rely on.
    setLocationProvider(shared ? shared : new LocationProvider(this));
}

// Errors end in the log, since a missing position merely leaves out the position card. No member
// is used after the await, so the screen may be deleted while the fetch runs.
QCoro::Task<> HSScanScreen::requestLocation()
{
    ensureLocationProvider();
    QPointer<LocationProvider> location = m_location;
    try {
        co_await location->fetchLocation();
    } catch (...) {
        qCWarning(lcScan).noquote() << "Error fetching location: " + currentErrorText();
    }
}

void HSScanScreen::buildLayout()
{
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Tra cứu đơn hàng"), &body);
    body->setSpacing(0);

    // Page 0 is the scanner area and page 1 the results. refresh switches by these numbers, so the
    // two addWidget calls on this stack must keep their order.
    m_main = new QStackedWidget(this);
    m_main->setObjectName(QStringLiteral("scanMain"));

    m_scannerArea = new QWidget(m_main);
    m_scannerArea->setObjectName(QStringLiteral("scannerArea"));
    m_scannerArea->setStyleSheet(QStringLiteral("QWidget#scannerArea { background: #212121; }"));
    // The overlay, the error panel and later the scanner view share cell (0, 0) and lie on top of
    // one another. Which one is seen depends on hide() and raise() in initializeScanner and
    // showScannerError.
    auto *areaLayout = new QGridLayout(m_scannerArea);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    auto *frame = new ScanFrame(m_scannerArea);
    frame->onResize = [this] { fitScannerTexts(); };
    m_scannerOverlay = frame;
    areaLayout->addWidget(m_scannerOverlay, 0, 0);

    m_scannerError = new QWidget(m_scannerArea);
    m_scannerError->setObjectName(QStringLiteral("scannerError"));
    m_scannerError->setStyleSheet(QStringLiteral("QWidget#scannerError { background: white; }"));
    auto *el = new QVBoxLayout(m_scannerError);
    el->addStretch();
    el->addWidget(new Glyph(Glyph::Error, ScanRed, 64, m_scannerError), 0, Qt::AlignHCenter);
    m_scannerErrorText = label(QString(), m_scannerError, 15, false, ScanRed);
    m_scannerErrorText->setObjectName(QStringLiteral("scannerErrorText"));
    m_scannerErrorText->setAlignment(Qt::AlignCenter);
    el->addWidget(m_scannerErrorText);
    auto *retry = new QPushButton(QStringLiteral("Thử lại"), m_scannerError);
    retry->setObjectName(QStringLiteral("scannerRetry"));
    connect(retry, &QPushButton::clicked, this, [this] { initializeScanner(); });
    el->addWidget(retry, 0, Qt::AlignHCenter);
    el->addStretch();
    areaLayout->addWidget(m_scannerError, 0, 0);
    m_scannerError->hide();
    m_main->addWidget(m_scannerArea);

    auto *scroll = new QScrollArea(m_main);
    scroll->setObjectName(QStringLiteral("resultsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_results = new QWidget(scroll);
    m_results->setObjectName(QStringLiteral("resultsView"));
    m_results->setStyleSheet(QStringLiteral("QWidget#resultsView { background: #F5F5F5; }"));
    m_resultsLayout = new QVBoxLayout(m_results);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(m_results);
    m_main->addWidget(scroll);
    body->addWidget(m_main, 1);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("scanBottomBar"));
    bar->setStyleSheet(QStringLiteral("QWidget#scanBottomBar { background: white; border-top: 1px solid #E0E0E0; }"));
    auto *bl = new QHBoxLayout(bar);
    bl->setContentsMargins(16, 10, 16, 10);
    m_rescan = new QPushButton(QStringLiteral("Quét mã QR khác"), bar);
    m_rescan->setObjectName(QStringLiteral("rescanButton"));
    m_rescan->setIcon(vx::ui::tintedIcon(
        QStringLiteral(":/assets/shell_icons/qr_scan.svg"), ScanBlue, QSize(20, 20)));
    m_rescan->setMinimumHeight(40);
    connect(m_rescan, &QPushButton::clicked, this, &HSScanScreen::resetScan);
    m_confirm = new QPushButton(QStringLiteral("Xác nhận giao hàng"), bar);
    m_confirm->setObjectName(QStringLiteral("confirmDeliveryButton"));
    m_confirm->setIcon(glyphIcon(Glyph::Truck, Qt::white, 20));
    m_confirm->setMinimumHeight(40);
    m_confirm->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FF9800; color: white; border-radius: 4px; padding: 0 16px; }"));
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        // A press is ignored while a confirmed delivery is still being sent. The time before that,
        // with the position fetch and the open dialog, is covered by the hold taken in the method
        // called here.
        if (!m_confirming)
            vx::detach(showDeliveryConfirmationDialog());
    });
    bl->addWidget(m_rescan, 1);
    bl->addWidget(m_confirm, 1);
    body->addWidget(bar);
}

// Makes a new scanner view, dropping any earlier one, and so serves both the first start and the
// retry button. A failure leaves m_scannerView null and the error panel on top, from where it can
// be tried again.
void HSScanScreen::initializeScanner()
{
    if (m_scannerView) {
        m_scannerView->hide();
        m_scannerView->deleteLater();
        m_scannerView = nullptr;
    }
    try {
        auto &scanner = vx::platform::Registry::get<vx::platform::Scanner>();
        vx::platform::ScannerView *view = scanner.createView(m_scannerArea);
        // A null view is turned into an exception so that it takes the same path as a scanner that
        // throws: the error panel with a message.
        if (!view)
            throw vx::Error(QStringLiteral("Không mở được máy quét"));
        m_scannerView = view;
    } catch (...) {
        showScannerError(currentErrorText());
        return;
    }
    // A name set by the platform's own view is kept; the general one is filled in for a view
    // without a name.
    m_scannerView->setObjectName(m_scannerView->objectName().isEmpty()
            ? QStringLiteral("scannerView")
            : m_scannerView->objectName());
    static_cast<QGridLayout *>(m_scannerArea->layout())->addWidget(m_scannerView, 0, 0);
    connect(m_scannerView, &vx::platform::ScannerView::detected, this, &HSScanScreen::onDetect);
    connect(m_scannerView, &vx::platform::ScannerView::failed, this, &HSScanScreen::showScannerError);
    m_scannerError->hide();
    fitScannerTexts();
    m_scannerView->show();
    m_scannerOverlay->show();
    // The new view was added after the overlay and would cover it. Raising the overlay puts the
    // frame on top again, and clicks still reach the view because the overlay lets mouse events
    // through.
    m_scannerOverlay->raise();
}

// Runs after a resize of the overlay and after a new view is made. A view without a QLabel among
// its children is taken to be a plain picture and left to fill the area.
void HSScanScreen::fitScannerTexts()
{
    // A camera's picture fills the whole area; a view that shows texts of its
    // own (no camera: pick a picture) shows them inside the frame, in white
    // on the dark area, where the dark layer and the frame's edge miss them.
    if (!m_scannerView || !m_scannerView->findChild<QLabel *>())
        return;
    const QRect zone = static_cast<ScanFrame *>(m_scannerOverlay)->textZone();
    const QSize area = m_scannerOverlay->size();
    // The view's own layout keeps its margins inside ours.
    const QMargins own
        = m_scannerView->layout() ? m_scannerView->layout()->contentsMargins() : QMargins();
    // Turns the zone into margins around it. In an area 400 wide with a zone from 87 to 312 and
    // own margins of 9, the left margin is 87 - 9 = 78 and the right one 400 - 1 - 312 - 9 = 78.
    // The 1 allows for the inclusive right edge, and max() stops small areas from giving negative
    // margins.
    m_scannerView->setContentsMargins(std::max(0, zone.left() - own.left()),
        std::max(0, zone.top() - own.top()),
        std::max(0, area.width() - 1 - zone.right() - own.right()),
        std::max(0, area.height() - 1 - zone.bottom() - own.bottom()));
    m_scannerView->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
}

// Reached both when no view could be made and when a running view reports failed. The dark frame
// is hidden and the panel raised, since the view, if there is one, stays in the same cell.
void HSScanScreen::showScannerError(const QString &error)
{
    qCWarning(lcScan).noquote() << "Scanner error: " + error;
    m_scannerErrorText->setText(QStringLiteral("Lỗi máy quét: ") + error);
    m_scannerOverlay->hide();
    m_scannerError->show();
    m_scannerError->raise();
}

void HSScanScreen::onDetect(const QStringList &codes)
{
    // Codes that arrive after the first one are dropped until resetScan sets m_scanning again. A
    // camera may report the same code many times a second, and without this test each report would
    // start a lookup.
    if (!m_scanning || codes.isEmpty())
        return;
    const QString code = codes.first();
    if (code.isEmpty())
        return;
    // The flag is cleared before the lookup starts, so a further detection cannot slip in. refresh
    // then shows the results page, where no order and no error means the spinner.
    m_scanning = false;
    refresh();
    vx::detach(fetchOrderDetails(code));
}

// Loads an order with its lines and proofs, after a scan and again after a confirmed delivery.
// During such a reload the old content stays on screen, because nothing is cleared until the
// answer is in.
QCoro::Task<> HSScanScreen::fetchOrderDetails(QString soPhieu)
{
    QPointer<HSScanScreen> self(this);
    auto &db = vx::data::DBHelper::instance();
    try {
        std::optional<DonHangModel> order = co_await db.getDonHangBySoPhieu(soPhieu);
        if (!self)
            co_return;
        if (!order) {
            // An unknown number clears what an earlier lookup left, so the results page shows the
            // message and refresh hides the confirm button.
            m_order.reset();
            m_lines.clear();
            m_history.clear();
            m_error = true;
            m_errorText = QStringLiteral("Không tìm thấy đơn hàng với mã: ") + soPhieu;
            refresh();
            co_return;
        }
        QList<ChiTietDonModel> lines = co_await db.getChiTietDonBySoPhieu(soPhieu);
        if (!self)
            co_return;
        QList<QVariantMap> history = co_await db.getGiaoHangBySoPhieu(soPhieu);
        if (!self)
            co_return;
        // The three parts are collected in local variables and stored together after the last
        // await. A failure or a redraw in between therefore cannot mix the new order with the
        // lines or proofs of the old one.
        m_order = std::move(order);
        m_lines = std::move(lines);
        m_history = std::move(history);
        m_error = false;
        m_errorText.clear();
    } catch (...) {
        const QString error = currentErrorText();
        qCWarning(lcScan).noquote() << "Error fetching order details: " + error;
        if (!self)
            co_return;
        // A failed read leaves m_order alone. fillResults tests m_error first, so the message is
        // shown even when an order from an earlier read is still held.
        m_error = true;
        m_errorText = QStringLiteral("Lỗi khi tìm kiếm đơn hàng: ") + error;
    }
    refresh();
}

// Clears the result and lets onDetect accept codes again. The scanner view is kept, so going back
// to it just turns the stack to page 0.
void HSScanScreen::resetScan()
{
    m_scanning = true;
    m_order.reset();
    m_lines.clear();
    m_history.clear();
    m_error = false;
    m_errorText.clear();
    refresh();
}

// Brings the widgets in line with the members; code that changes m_scanning, m_order or the error
// must call it afterwards. The page is turned before the results are rebuilt, but both happen in
// one call, so the old content is not painted in between.
void HSScanScreen::refresh()
{
    m_main->setCurrentIndex(m_scanning ? 0 : 1);
    m_rescan->setEnabled(!m_scanning);
    m_confirm->setVisible(!m_scanning && m_order && isAuthorised());
    if (!m_scanning)
        rebuildResults();
}

void HSScanScreen::rebuildResults()
{
    // The old content leaves the view at once and is deleted later, as a tap
    // inside it may be what runs this.
    if (m_content) {
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();
    }
    // m_content has to be set before fillResults runs, because the builders use it as the parent
    // of their widgets. The whole content is made anew, which spares the code from updating single
    // rows.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("resultsContent"));
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    fillResults(layout);
    m_resultsLayout->addWidget(m_content);
    m_content->show();
}

// The order of the tests decides the state: an error comes first, then a missing order, which
// means the lookup is still running, and then the result. Headings and cards without data are left
// out, apart from the lines card, which has its own text for an empty order.
void HSScanScreen::fillResults(QVBoxLayout *layout)
{
    if (m_error) {
        auto *box = new QWidget(m_content);
        box->setObjectName(QStringLiteral("resultError"));
        auto *l = new QVBoxLayout(box);
        l->addWidget(new Glyph(Glyph::Error, ScanRed, 64, box), 0, Qt::AlignHCenter);
        auto *text = label(m_errorText, box, 16, false, ScanRed);
        text->setObjectName(QStringLiteral("resultErrorText"));
        text->setAlignment(Qt::AlignCenter);
        l->addWidget(text);
        layout->addStretch();
        layout->addWidget(box);
        layout->addStretch();
        return;
    }
    if (!m_order) {
        auto *ring = new vx::ui::BusyRing(40, m_content);
        ring->setObjectName(QStringLiteral("lookupSpinner"));
        layout->addStretch();
        layout->addWidget(ring, 0, Qt::AlignHCenter);
        layout->addStretch();
        return;
    }
    layout->addWidget(buildOrderCard());
    if (!m_history.isEmpty()) {
        layout->addWidget(heading(QStringLiteral("LỊCH SỬ GIAO HÀNG"), m_content));
        layout->addWidget(buildHistoryCard());
    }
    layout->addWidget(heading(QStringLiteral("CHI TIẾT ĐƠN HÀNG"), m_content));
    layout->addWidget(buildLinesCard());
    if (QWidget *position = buildPositionCard())
        layout->addWidget(position);
    layout->addStretch();
}

QWidget *HSScanScreen::buildOrderCard()
{
    // Needs an order in m_order; fillResults has tested for it before calling.
    const DonHangModel &o = *m_order;
    auto *frame = card(m_content, QStringLiteral("orderCard"));
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(16, 16, 16, 16);
    auto *title = label(QStringLiteral("THÔNG TIN ĐƠN HÀNG"), frame, 18, true);
    title->setAlignment(Qt::AlignCenter);
    l->addWidget(title);
    // Main fields show N/A when missing, while the three delivery fields stay blank. Both helpers
    // replace just a missing value, so an empty string stays empty in either case.
    const auto na = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("N/A")); };
    const auto blank = [](const std::optional<QString> &v) { return v.value_or(QString()); };
    l->addWidget(fieldRow(QStringLiteral("Số phiếu:"), na(o.soPhieu), frame));
    l->addWidget(fieldRow(QStringLiteral("Ngày tạo:"), na(o.ngay), frame));
    l->addWidget(fieldRow(QStringLiteral("Khách hàng:"), na(o.tenKhachHang2), frame));
    l->addWidget(fieldRow(QStringLiteral("Người tạo:"), na(o.nguoiTao), frame));
    l->addWidget(fieldRow(QStringLiteral("Trạng thái:"), scanStatusText(o.trangThai), frame));
    l->addWidget(fieldRow(QStringLiteral("Ghi chú:"), na(o.ghiChu), frame));
    l->addWidget(fieldRow(QStringLiteral("Địa chỉ giao hàng"), blank(o.diaChiGiaoHang), frame));
    l->addWidget(fieldRow(QStringLiteral("Người nhận hàng"), blank(o.nguoiNhanHang), frame));
    l->addWidget(fieldRow(QStringLiteral("SĐT người nhận"), blank(o.sdtNguoiNhanHang), frame));
    return frame;
}

QWidget *HSScanScreen::buildHistoryCard()
{
    auto *frame = card(m_content, QStringLiteral("historyCard"));
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(8, 4, 8, 4);
    l->setSpacing(0);
    QList<ScanRowTexts> rows;
    rows.reserve(m_history.size());
    // The rows are built in the order of m_history, which is what lets the handlers below use a
    // row number as an index into their copy of the proofs.
    for (const QVariantMap &proof : std::as_const(m_history))
        rows.append(scanProofTexts(proof));
    auto *view = new kui::FitListView(frame);
    view->setObjectName(QStringLiteral("historyList"));
    view->viewport()->setCursor(Qt::PointingHandCursor);
    auto *model = new ScanRowsModel(view);
    model->setRows(std::move(rows));
    view->setItemDelegate(new ScanRowDelegate(ScanRowDelegate::Kind::Proof, view));
    view->setModel(model);
    // The tap opens the proof as it was read; a later look-up makes a new list.
    const QList<QVariantMap> proofs = m_history;
    connect(view, &QListView::clicked, this, [this, proofs](const QModelIndex &index) {
        // The handlers check the row against their own copy of the list, so they do not depend on
        // m_history, which a reload may replace while this view still exists.
        if (index.row() < proofs.size())
            showDeliveryDetails(proofs.at(index.row()));
    });
    kui::onRowKey(view, [this, proofs](int row) {
        if (row < proofs.size())
            showDeliveryDetails(proofs.at(row));
    });
    l->addWidget(view);
    m_historyView = view;
    return frame;
}

QWidget *HSScanScreen::buildLinesCard()
{
    // An order without lines gives a plain grey text instead of an empty framed card. Its font is
    // changed through a copy because font() returns a value to be set back.
    if (m_lines.isEmpty()) {
        auto *none = label(QStringLiteral("Không có mặt hàng nào trong đơn"), m_content, 14, false, ScanGrey);
        none->setObjectName(QStringLiteral("noLines"));
        QFont f = none->font();
        f.setItalic(true);
        none->setFont(f);
        return none;
    }
    auto *frame = card(m_content, QStringLiteral("linesCard"));
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(16, 8, 16, 8);
    l->setSpacing(0);
    QList<ScanRowTexts> rows;
    rows.reserve(m_lines.size());
    for (const ChiTietDonModel &line : std::as_const(m_lines))
        rows.append(scanLineTexts(line));
    auto *view = new kui::FitListView(frame);
    view->setObjectName(QStringLiteral("linesList"));
    auto *model = new ScanRowsModel(view);
    model->setRows(std::move(rows));
    view->setItemDelegate(new ScanRowDelegate(ScanRowDelegate::Kind::Line, view));
    view->setModel(model);
    l->addWidget(view);
    m_linesView = view;
    return frame;
}

// Returns null until a provider with data exists, and fillResults then leaves the card out. The
// data is tested for presence alone; the text is the provider's constant address.
QWidget *HSScanScreen::buildPositionCard()
{
    if (!m_location || !m_location->locationData())
        return nullptr;
    auto *frame = card(m_content, QStringLiteral("positionCard"));
    auto *l = new QVBoxLayout(frame);
    l->setContentsMargins(16, 12, 16, 12);
    l->addWidget(label(QStringLiteral("THÔNG TIN VỊ TRÍ"), frame, 16, true));
    auto *row = new QHBoxLayout;
    row->addWidget(new Glyph(Glyph::Pin, ScanRed, 22, frame));
    auto *text = label(QString::fromLatin1(LocationProvider::FixedAddress), frame, 14);
    text->setObjectName(QStringLiteral("positionText"));
    row->addWidget(text, 1);
    l->addLayout(row);
    return frame;
}

// Shows one proof in a dialog. Whatever the dialog needs later is copied into its widgets and
// handlers, so the reference passed in has to last for this call alone.
void HSScanScreen::showDeliveryDetails(const QVariantMap &proof)
{
    auto *dialog = new vx::ui::BarrierDialog(this);
    ScrolledColumn column(dialog, QStringLiteral("deliveryDetailsDialog"), QStringLiteral("CHI TIẾT GIAO HÀNG"), 460);
    QWidget *body = column.body;
    QVBoxLayout *l = column.layout;
    auto *title = label(QStringLiteral("CHI TIẾT GIAO HÀNG"), body, 18, true);
    title->setAlignment(Qt::AlignCenter);
    l->addWidget(title);
    l->addWidget(thinLine(body));
    const auto na = [&](const char *key) { return proofText(proof, key).value_or(QStringLiteral("N/A")); };
    l->addWidget(fieldRow(QStringLiteral("Ngày giao:"), na("Ngay"), body));
    l->addWidget(fieldRow(QStringLiteral("Giờ giao:"), na("Gio"), body));
    l->addWidget(fieldRow(QStringLiteral("Người giao:"), na("NguoiGiao"), body));
    // Note and position are optional and their rows appear just when there is text; the three
    // fields above keep their rows and show N/A. The captions hold Vietnamese letters and need
    // fromUtf8.
    for (const auto &[name, key] : { std::pair { "Ghi chú:", "GhiChu" }, std::pair { "Vị trí:", "DinhVi" } }) {
        const std::optional<QString> value = proofText(proof, key);
        if (value && !value->isEmpty())
            l->addWidget(fieldRow(QString::fromUtf8(name), *value, body));
    }
    QPointer<HSScanScreen> self(this);
    for (const auto &[caption, key] : { std::pair { "Hình ảnh 1:", "HinhAnh" }, std::pair { "Hình ảnh 2:", "HinhAnh2" } }) {
        const QVariant value = proof.value(QString::fromLatin1(key));
        // A picture column that is empty or holds "uploaded" is skipped with its caption and its
        // share button, so a proof just sent from this device shows its text fields alone.
        if (!isDeliveryPhoto(value))
            continue;
        const QString address = value.toString();
        auto *captionLabel = label(QString::fromUtf8(caption), body, 14, true);
        captionLabel->setObjectName(QStringLiteral("photoCaption"));
        l->addWidget(captionLabel);
        auto *picture = new vx::ui::NetworkImage(body);
        picture->setObjectName(QStringLiteral("deliveryPhoto"));
        picture->setMinimumHeight(200);
        picture->setMaxHeight(360);
        picture->setFailureColors(ScanRed, QColor());
        picture->setFailureText(QStringLiteral("Không tải được hình ảnh"));
        picture->setSource(address);
        l->addWidget(picture);
        auto *share = new QPushButton(QStringLiteral("Chia sẻ"), body);
        share->setObjectName(QStringLiteral("sharePhoto"));
        share->setProperty("address", address);
        // The connection belongs to the dialog, which may be closed later than the screen, so the
        // screen is reached through a tested pointer. The address is captured by value, as the
        // loop variable is gone by then.
        connect(share, &QPushButton::clicked, dialog, [self, address] {
            if (self)
                vx::detach(self->shareImage(address));
        });
        l->addWidget(share, 0, Qt::AlignLeft);
    }
    QVBoxLayout *outer = column.end();
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("detailsClose"));
    close->setStyleSheet(QStringLiteral("QPushButton { background: #9E9E9E; color: white; padding: 8px 18px; border-radius: 4px; }"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    outer->addWidget(close, 0, Qt::AlignRight);
    dialog->resize(520, 640);
    present(this, dialog);
}

// Shares the address as text; the file list is empty. Success returns from inside the try block,
// so the code after the handler runs for a failure only and the message is skipped if the screen
// is gone.
QCoro::Task<> HSScanScreen::shareImage(QString address)
{
    QPointer<HSScanScreen> self(this);
    QString failure;
    try {
        co_await vx::platform::Registry::get<vx::platform::ShareSheet>().share(QStringList(),
            QStringLiteral("Hình ảnh giao hàng: ") + address,
            QStringLiteral("Chia sẻ hình ảnh giao hàng"));
        co_return;
    } catch (...) {
        failure = currentErrorText();
    }
    qCWarning(lcScan).noquote() << "Error sharing image: " + failure;
    if (self)
        notify(self, QStringLiteral("Lỗi khi chia sẻ hình ảnh: ") + failure, ScanRed);
}

// Takes the hold, fetches the position, then opens the dialog and ends; the rest of the work runs
// in the dialog's callback. It does nothing without an order or while the button is already held.
QCoro::Task<> HSScanScreen::showDeliveryConfirmationDialog()
{
    if (!m_order || vx::ui::isHeld(m_confirm))
        co_return;
    // Held from the press through the position and the dialog; a confirmed
    // delivery holds the buttons on to its send's end.
    auto hold = std::make_shared<vx::ui::WriteGuard>(vx::ui::WriteGuard { m_confirm, m_rescan });
    QPointer<HSScanScreen> self(this);
    const QString soPhieu = m_order->soPhieu.value_or(QString());
    ensureLocationProvider();
    QPointer<LocationProvider> location = m_location;
    try {
        co_await location->fetchLocation();
    } catch (...) {
        // A failed position does not stop the delivery: deliveryPositionText gives an empty string
        // when there are no coordinates, and the proof is sent with that.
        qCWarning(lcScan).noquote() << "Error fetching location: " + currentErrorText();
    }
    if (!self)
        co_return;
    const QString position = deliveryPositionText(location ? location->locationData() : std::nullopt);
    auto *dialog = new DeliveryConfirmDialog(
        soPhieu,
        [self, soPhieu, position](QString notes, vx::platform::PickedImage photo1,
            std::optional<vx::platform::PickedImage> photo2) {
            // The callback works on the order number and the position captured when the dialog was
            // opened, so a later change of m_order cannot redirect the proof to another order.
            if (!self)
                return;
            DeliveryConfirmation c;
            c.soPhieu = soPhieu;
            c.nguoiGiao = self->actingUser();
            c.ghiChu = notes;
            c.photo1 = photo1;
            c.photo2 = photo2;
            c.dinhVi = position;
            vx::detach(self->confirm(std::move(c)));
        },
        this);
    // The guard is shared because it must outlive this coroutine, which ends as soon as the dialog
    // is shown. It is released explicitly on finished, for both cancel and accept, so that
    // confirm() finds the button free when the dialog calls back after accept().
    connect(dialog, &QDialog::finished, this, [hold] { hold->release(); });
    present(this, dialog);
}

QCoro::Task<> HSScanScreen::confirm(DeliveryConfirmation confirmation)
{
    // A second send of the same intention (a double press) sends nothing.
    if (m_confirming || vx::ui::isHeld(m_confirm))
        co_return;
    QPointer<HSScanScreen> self(this);
    // This new guard keeps both buttons held for the send and, as the coroutine also waits for the
    // reload at the end, until the fresh history has been read.
    vx::ui::WriteGuard hold { m_confirm, m_rescan };
    m_confirming = true;
    // Over the whole window and not dismissible: one confirmation at a time.
    QPointer<vx::ui::BusyOverlay> busy
        = new vx::ui::BusyOverlay(window(), QStringLiteral("Đang gửi xác nhận giao hàng..."));
    busy->setObjectName(QStringLiteral("deliveryBusy"));
    busy->show();
    busy->raise();
    // The number is copied first because the confirmation is moved into the upload, and the reload
    // at the end still needs it.
    const QString soPhieu = confirmation.soPhieu;
    QString failure;
    bool sent = false;
    try {
        co_await submitDeliveryConfirmation(std::move(confirmation));
        sent = true;
    } catch (...) {
        failure = currentErrorText();
        qCWarning(lcScan).noquote() << "Delivery confirmation failed: " + failure;
    }
    // The overlay sits on the window, not on the screen, so it is removed before the test for the
    // screen; otherwise a screen closed during the send would leave it covering the window. If the
    // window is gone too, the pointer is null and the delete does nothing.
    delete busy.data();
    if (!self)
        co_return;
    m_confirming = false;
    // The outcome is handled after the try block, as C++ does not allow co_await inside a handler
    // and an error of the reload must not be taken for a failed send.
    if (!sent) {
        notify(this, QStringLiteral("Lỗi: ") + failure, ScanRed);
        co_return;
    }
    notify(this, QStringLiteral("Xác nhận giao hàng thành công!"), ScanGreen);
    // Reads the order again so that the proof just stored appears in the history without another
    // scan.
    co_await fetchOrderDetails(soPhieu);
}

} // namespace vx::warehouse
