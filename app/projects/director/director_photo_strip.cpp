/*
 * Paints a row of photo cards and turns mouse taps on them into actions of the screen. The
 * painting of a card asks the model for its photo; the model loads it in a coroutine, keeps a
 * cropped thumbnail and reports the row as changed, which brings the delegate back to paint the
 * result. Drawing and hit testing share the same box functions, so what is drawn is also what
 * reacts. A tap needs its press and release on the same area of the same card before the screen is
 * called.
 */
#include "projects/director/director_photo_strip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyledItemDelegate>

#include "core/detach.h"
#include "data/record_rules.h"
#include "projects/director/director_images.h"
#include "projects/director/director_screen.h"

namespace vx::director {

namespace {

const QColor SaveBlue(0x19, 0x76, 0xD2);
const QColor AiPurple(0x7B, 0x1F, 0xA2);
const QColor CardBorder(0xE0, 0xE0, 0xE0);
const QColor PhotoBackground(0xEE, 0xEE, 0xEE);
const QColor FailureBackground(0xE0, 0xE0, 0xE0);
const QColor FailureText(0xEF, 0x9A, 0x9A);
const QColor Progress(0x9E, 0x9E, 0x9E);
constexpr int TextInset = 6, ButtonInset = 4, ButtonGap = 4, BottomPad = 4, Spacing = 2;

// A column that counts as null gives an empty string, so cards draw nothing for it.
QString recordText(const QVariantMap &record, const char *column)
{
    const QVariant v = record.value(QLatin1String(column));
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

// Reads the application font at call time. The boxes below measure with this same function, so a
// size changed in the painting must be changed in its box too.
QFont pixelFont(int px, bool bold)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The height of a 12 px line plus 4 px above and 4 px below, so the buttons follow the font.
int buttonHeight()
{
    return QFontMetrics(pixelFont(12, false)).height() + 8;
}

// Parts of a card whose top left is (0, 0).
QRect photoBox()
{
    return { 0, 0, PhotoStripView::CardWidth, PhotoStripView::PhotoHeight };
}

QRect placeBox()
{
    const int h = QFontMetrics(pixelFont(12, true)).height();
    return { TextInset, PhotoStripView::PhotoHeight + Spacing, PhotoStripView::CardWidth - 2 * TextInset, h };
}

// Stacked under the place line: QRect::bottom() is the last row inside the rectangle, so the + 1
// steps out of it before the spacing is added.
QRect timeBox()
{
    const QRect place = placeBox();
    return { TextInset, place.bottom() + 1 + Spacing, place.width(), QFontMetrics(pixelFont(10, false)).height() };
}

// Two equal buttons measured up from the card's bottom edge. With a card 150 wide, w is (150 - 8 -
// 4) / 2 = 69: the save button covers x 4 to 72 and the AI button starts at 77.
QRect buttonBox(bool save)
{
    const int h = buttonHeight();
    const int w = (PhotoStripView::CardWidth - 2 * ButtonInset - ButtonGap) / 2;
    const int y = PhotoStripView::CardHeight - BottomPad - h;
    return { save ? ButtonInset : ButtonInset + w + ButtonGap, y, w, h };
}

// Crops `image` to fill `size`, centred.
QImage coverCrop(const QImage &image, const QSize &size)
{
    // A null image stays null, which fetch() reads as a failed photo.
    if (image.isNull())
        return {};
    // Scaling by expanding makes one side fit and the other at least as long, and the excess is
    // cut evenly. A 400x300 picture for a 150x96 box becomes 150x112, and 8 rows go at the top and
    // 8 at the bottom.
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
        size.height());
}

class PhotoCardDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The cell is larger than the card: 8 px to its right separate neighbours, and the 4 extra
        // in height leave 2 px above and 2 below, matching the offset in paint().
        return { PhotoStripView::CardWidth + PhotoStripView::Gap, PhotoStripView::CardHeight + 4 };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Painting starts a download, which changes the model, hence the cast. The static cast
        // requires the view to use a PhotoStripModel directly, without a proxy between.
        auto *model = const_cast<PhotoStripModel *>(static_cast<const PhotoStripModel *>(index.model()));
        // Painted means seen: its photo is fetched now, not before.
        model->request(index.row());
        // Taken after the request, so the state read here is no longer Empty.
        const PhotoStripModel::Photo &photo = model->photo(index.row());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // From here all coordinates are relative to the card's top left. areaRect() adds the same
        // 2 px, and the two must stay equal or taps miss what is drawn.
        p->translate(option.rect.left(), option.rect.top() + 2);
        QPainterPath card;
        card.addRoundedRect(QRectF(0.5, 0.5, PhotoStripView::CardWidth - 1, PhotoStripView::CardHeight - 1), 8, 8);
        p->fillPath(card, Qt::white);
        p->save();
        // Clips the square photo to the card's rounded corners. The inner restore() ends the clip
        // before the border and texts are drawn.
        p->setClipPath(card);
        const QRect box = photoBox();
        switch (photo.state) {
        case PhotoStripModel::State::Loaded:
            p->drawImage(box.topLeft(), photo.thumbnail);
            break;
        case PhotoStripModel::State::Failed: {
            p->fillRect(box, FailureBackground);
            const QIcon mark = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
            const QString text = model->failureText(index.row());
            // Without a text the 28 px mark is centred in the box; with one it moves up to 14 px
            // from the top, and the text starts below it at 44.
            const int markTop = text.isEmpty() ? box.center().y() - 14 : box.top() + 14;
            mark.paint(p, QRect(box.center().x() - 14, markTop, 28, 28));
            if (!text.isEmpty()) {
                p->setFont(pixelFont(11, false));
                p->setPen(FailureText);
                p->drawText(box.adjusted(4, 44, -4, -2), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
            }
            break;
        }
        default:
            p->fillRect(box, PhotoBackground);
            p->setPen(QPen(Progress, 2.5, Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree: the arc starts at twelve o'clock and
            // runs three quarters of a circle clockwise. It is a still picture, not an animation.
            p->drawArc(QRectF(box.center().x() - 12, box.center().y() - 12, 24, 24), 90 * 16, -270 * 16);
            break;
        }
        p->restore();
        p->setPen(QPen(CardBorder, 1));
        p->drawPath(card);

        p->setPen(QApplication::palette().color(QPalette::WindowText));
        p->setFont(pixelFont(12, true));
        const QRect place = placeBox();
        p->drawText(place, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(p->font()).elidedText(photo.place, Qt::ElideRight, place.width()));
        p->setFont(pixelFont(10, false));
        p->drawText(timeBox(), Qt::AlignLeft | Qt::AlignVCenter, photo.time);

        p->setFont(pixelFont(12, false));
        for (const bool save : { true, false }) {
            const QRect b = buttonBox(save);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(b), 4, 4);
            p->fillPath(shape, save ? SaveBlue : AiPurple);
            p->setPen(Qt::white);
            p->drawText(b, Qt::AlignCenter, save ? QStringLiteral("Lưu") : QStringLiteral("AI"));
        }
        p->restore();
    }
};

} // namespace

PhotoStripModel::PhotoStripModel(const QList<QVariantMap> &records, QObject *parent)
    : QAbstractListModel(parent)
{
    // The rows are fixed from here on; later changes touch a photo's state and thumbnail, not the
    // list's length.
    m_photos.reserve(records.size());
    for (const QVariantMap &r : records)
        m_photos.append(Photo { r, recordText(r, "HinhAnh"), recordText(r, "ViTri"), recordText(r, "Gio") });
}

int PhotoStripModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_photos.size());
}

QVariant PhotoStripModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_photos.size())
        return {};
    const Photo &photo = m_photos.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return photo.place;
    case Qt::AccessibleTextRole:
        return photo.place + u'\n' + photo.time;
    case Qt::UserRole:
        return photo.address;
    default:
        return {};
    }
}

QString PhotoStripModel::failureText(int row) const
{
    const WebHost host = WebHost::fromSettings();
    // The text is given for photos of the web host alone; for other addresses it is empty and
    // paint() shows just the mark.
    if (photoRequestFor(m_photos.at(row).address, host).onWebHost)
        return QStringLiteral("Không thể tải ảnh từ ") + host.name;
    return {};
}

int PhotoStripModel::loaded() const
{
    return int(std::count_if(
        m_photos.begin(), m_photos.end(), [](const Photo &p) { return p.state == State::Loaded; }));
}

void PhotoStripModel::request(int row)
{
    // Repainting calls this again and again, so anything but Empty returns at once. A failed photo
    // is therefore not asked for a second time.
    if (row < 0 || row >= m_photos.size() || m_photos[row].state != State::Empty)
        return;
    // Set before the fetch starts, so a repaint during the download cannot start another.
    m_photos[row].state = State::Loading;
    ++m_requested;
    vx::detach(fetch(row));
}

QCoro::Task<> PhotoStripModel::fetch(int row)
{
    // The model can be destroyed with its view while the download runs; this pointer then turns
    // null, and no member may be touched.
    QPointer<PhotoStripModel> self(this);
    const PhotoRequest request = photoRequestFor(m_photos.at(row).address, WebHost::fromSettings());
    QImage thumbnail;
    bool ok = false;
    try {
        const QImage image = co_await vx::ui::ImageLoader::load(request.address, {}, request.headers, true);
        thumbnail = coverCrop(image, photoBox().size());
        ok = !thumbnail.isNull();
    } catch (...) {
        // Whatever the loader throws ends as a failed card, not as an error passed on.
        ok = false;
    }
    if (!self || row >= m_photos.size())
        co_return;
    m_photos[row].state = ok ? State::Loaded : State::Failed;
    m_photos[row].thumbnail = thumbnail;
    const QModelIndex at = index(row);
    // Makes the view repaint this card, now with its thumbnail or failure box.
    Q_EMIT dataChanged(at, at);
}

PhotoStripView::PhotoStripView(DirectorScreen *screen, const QList<QVariantMap> &records, QWidget *parent)
    : QListView(parent)
    , m_screen(screen)
    , m_model(new PhotoStripModel(records, this))
{
    setObjectName(QStringLiteral("imageStrip"));
    setModel(m_model);
    // A view does not take ownership of its delegate, so the parent given here is what frees it.
    setItemDelegate(new PhotoCardDelegate(this));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    // Lets the view measure one card for all, which keeps long strips cheap to lay out.
    setUniformItemSizes(true);
    setFixedHeight(180);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events come only while a button is held, and the hand cursor would
    // not appear on hovering.
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
}

QRect PhotoStripView::areaRect(int row, Area area) const
{
    // Follows the scroll position, so the result holds only until the next scroll. A row outside
    // the model gives an empty rectangle.
    const QRect cell = visualRect(m_model->index(row));
    if (!cell.isValid())
        return {};
    const QPoint origin = cell.topLeft() + QPoint(0, 2);
    switch (area) {
    case PhotoArea:
        return photoBox().translated(origin);
    case SaveArea:
        return buttonBox(true).translated(origin);
    case AiArea:
        return buttonBox(false).translated(origin);
    default:
        return {};
    }
}

PhotoStripView::Area PhotoStripView::areaAt(const QPoint &pos, int *row) const
{
    // Gaps, texts and the margin around the buttons belong to a card's cell but give None. The row
    // is written only on a hit; callers preset it to -1.
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return None;
    for (Area a : { PhotoArea, SaveArea, AiArea })
        if (areaRect(index.row(), a).contains(pos)) {
            if (row)
                *row = index.row();
            return a;
        }
    return None;
}

void PhotoStripView::mousePressEvent(QMouseEvent *event)
{
    int row = -1;
    m_pressedArea = areaAt(event->position().toPoint(), &row);
    // A persistent index keeps naming the same card if rows move before the release. Other
    // buttons, or a press outside the areas, leave it invalid and so cancel the tap.
    m_pressed = event->button() == Qt::LeftButton && m_pressedArea != None ? QPersistentModelIndex(m_model->index(row))
                                                                           : QPersistentModelIndex();
    QListView::mousePressEvent(event);
}

// Qt sends press, release, double click, release. The first release has already acted; clearing
// the press makes the second one do nothing.
void PhotoStripView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is no second tap.
    m_pressed = QPersistentModelIndex();
    event->accept();
}

void PhotoStripView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    // Taken and cleared in one step, so one press can lead to one action at most.
    const QPersistentModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
    if (event->button() != Qt::LeftButton || !pressed.isValid())
        return;
    int row = -1;
    const Area area = areaAt(event->position().toPoint(), &row);
    // Pressing on one button and sliding to the other, or to another card, does nothing.
    if (area == m_pressedArea && row == pressed.row())
        act(row, area);
}

void PhotoStripView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    viewport()->setCursor(areaAt(event->position().toPoint()) != None ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void PhotoStripView::act(int row, Area area)
{
    // The screen is held by a guarded pointer and may be gone before the strip.
    if (!m_screen || row < 0 || row >= m_model->rowCount())
        return;
    const PhotoStripModel::Photo &photo = m_model->photo(row);
    switch (area) {
    case PhotoArea:
        m_screen->showImageDetailsDialog(photo.record);
        break;
    case SaveArea:
        m_screen->startSaveImage(photo.address);
        break;
    case AiArea:
        m_screen->showPlainMessage(QStringLiteral("Đang chuẩn bị ảnh cho AI..."));
        m_screen->startImageToAI(photo.address);
        break;
    default:
        break;
    }
}

} // namespace vx::director
