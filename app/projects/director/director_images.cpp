/*
 * Shows recent task photos grouped by department and date, then by user, each user's photos in a
 * horizontal strip of painted cards. The query and record helpers are plain functions: one builds
 * the SQL with its bound values, one replaces unusable dates, one sorts the records into groups.
 * The tab reads its records from DirectorScreen and rebuilds its photo area when the screen's
 * image generation changes. In a strip, painting a card is what starts its download; the model
 * holds the state and thumbnail, and its dataChanged signal brings the repaint. Buttons are drawn,
 * not widgets, so painting and mouse handling share the same box functions. Clicks end in calls
 * back to DirectorScreen.
 */
#include "projects/director/director_images.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "core/detach.h"
#include "core/settings.h"
#include "data/record_rules.h"
#include "data/sqlite.h"
#include "projects/director/director_filter_block.h"
#include "projects/director/director_photo_strip.h"
#include "projects/director/director_screen.h"
#include "projects/manager/manager_icons.h"
#include "ui/busy_ring.h"
#include "ui/plain_label.h"

namespace {

const QColor DirectorImagesBlue(0x19, 0x76, 0xD2);
// photoRequestFor() sends this as the User-Agent, and only for addresses on the configured web
// host.
constexpr auto DirectorBrowserAgent
    = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
      "Chrome/91.0.4472.124 Safari/537.36";

QString directorImageText(const QVariantMap &record, const char *column, const QString &missing)
{
    const QVariant v = record.value(QLatin1String(column));
    if (vx::data::value::isNull(v))
        return missing;
    return vx::data::value::textForm(v);
}

// The text comes partly from database records, so the format is pinned to plain text: a value
// holding markup is shown literally instead of being rendered.
QLabel *directorImageLabel(const QString &text, int px, bool bold, QWidget *parent)
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPixelSize(px);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

// A head and shoulders, for the user lines.
QPixmap directorPersonIcon(int size)
{
    // The pixmap must be cleared first, because a new QPixmap holds undefined pixels.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x61, 0x61, 0x61));
    p.drawEllipse(QRectF(size * 0.3, size * 0.05, size * 0.4, size * 0.4));
    // Angles are in sixteenths of a degree, so this is the upper half of an ellipse. Its box runs
    // past the bottom of the pixmap, but the visible half spans only 0.5 to 0.95 of the size: 9 to
    // about 17 pixels for an 18 pixel icon.
    p.drawPie(QRectF(size * 0.1, size * 0.5, size * 0.8, size * 0.9), 0, 180 * 16);
    return pm;
}

} // namespace

namespace vx::director {

// The host comes from its own setting or, when that is blank, from the host part of the web
// address setting. QUrl finds a host only when the text has a scheme or a leading "//", so a bare
// name there leaves the host empty. An empty host also leaves root empty, and the functions that
// take a host treat that as no web host configured.
WebHost WebHost::fromSettings()
{
    const vx::Settings &settings = vx::Settings::current();
    WebHost w;
    w.host = settings.text(QLatin1String(WebHostNameKey)).trimmed();
    if (w.host.isEmpty())
        w.host = QUrl(settings.text(QLatin1String(vx::setting::WebHostUrl)).trimmed()).host();
    if (!w.host.isEmpty())
        w.root = QStringLiteral("https://") + w.host + u'/';
    w.name = settings.text(QLatin1String(WebHostDisplayNameKey), w.host);
    return w;
}

// Accepts only string values whose first ten characters are year, month and day, with the year
// from 2000 to 2100. Text after them is ignored, so "2024-05-07T10:00" passes as 2024, 5, 7.
// "2024-5-7" fails for having eight characters, and "07-05-2024" fails because its first part, 7,
// is no year in range.
bool isValidDate(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    if (!text.contains(u'-') || text.size() < 10)
        return false;
    const QStringList parts = text.left(10).split(u'-');
    if (parts.size() != 3)
        return false;
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString piece = parts[i];
        // QString::toInt() tolerates surrounding spaces, so without this test "2024- 5-07" would
        // count as a date.
        if (piece.isEmpty() || piece.trimmed() != piece)
            return false;
        n[i] = piece.toInt(&ok);
        if (!ok)
            return false;
    }
    return n[0] >= 2000 && n[0] <= 2100 && n[1] >= 1 && n[1] <= 12 && n[2] >= 1 && n[2] <= 31;
}

// Selects tasks that have a photo, leaving out photos whose address contains the web host. The two
// filters are skipped when they equal DirectorScreen::all(). Each condition adds one placeholder
// and one argument together; the two must stay in the same order, since binding is by position.
ImageQuery recentImagesQuery(const QString &webHost, const QString &boPhan, const QString &phanLoai)
{
    ImageQuery q;
    q.sql = QStringLiteral("SELECT * FROM taskhistory WHERE HinhAnh IS NOT NULL AND HinhAnh != ''");
    // Without a configured web host "%%" would hide every photo.
    if (!webHost.isEmpty()) {
        q.sql += QStringLiteral(" AND HinhAnh NOT LIKE ?");
        q.args << QString(QStringLiteral("%") + webHost + QStringLiteral("%"));
    }
    if (boPhan != DirectorScreen::all()) {
        q.sql += QStringLiteral(" AND BoPhan = ?");
        q.args << boPhan;
    }
    if (phanLoai != DirectorScreen::all()) {
        q.sql += QStringLiteral(" AND PhanLoai = ?");
        q.args << phanLoai;
    }
    q.sql += QStringLiteral(" LIMIT 300");
    return q;
}

// Returns copies of the rows in the same order, with any Ngay that isValidDate() rejects replaced
// by the date 24 hours before `now`. With `now` at 2024-05-08 09:00, a row without a date gets
// "2024-05-07". Valid values keep their full text, including a time part. Taking `now` as a
// parameter makes the result depend on the arguments alone.
QList<QVariantMap> imageRecords(const QList<QVariantMap> &rows, const QDateTime &now)
{
    const QString yesterday = now.addSecs(-24 * 3600).date().toString(QStringLiteral("yyyy-MM-dd"));
    QList<QVariantMap> out;
    out.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        QVariantMap copy = row;
        if (!isValidDate(copy.value(QStringLiteral("Ngay"))))
            copy.insert(QStringLiteral("Ngay"), yesterday);
        out << copy;
    }
    return out;
}

// Builds groups in one pass, then orders them by key from high to low. Keys start with the
// department, so departments come in reverse text order and, within one, later ISO dates come
// first. Users within a group and records within a user keep the order in which they arrived.
QList<ImageGroup> groupImages(const QList<QVariantMap> &records)
{
    const QString unknown = QStringLiteral("Unknown");
    QList<ImageGroup> groups;
    // Maps a key to a position in `groups` rather than to a pointer, because appending may move
    // the elements. The positions hold only until the sort, which is why sorting waits for the end
    // of the loop.
    QHash<QString, int> index;
    for (const QVariantMap &record : records) {
        const QString key = directorImageText(record, "BoPhan", unknown) + QStringLiteral(" - ")
            + directorImageText(record, "Ngay", unknown);
        auto it = index.find(key);
        if (it == index.end()) {
            it = index.insert(key, int(groups.size()));
            ImageGroup g;
            g.key = key;
            const QStringList parts = key.split(QStringLiteral(" - "));
            g.department = parts.value(0);
            QString date = parts.size() > 1 ? parts.at(1) : unknown;
            // Only the displayed date is shortened; the key keeps the whole Ngay text.
            // "2024-05-07T08:30" is cut at the T and "2024-05-07 08:30" at ten characters, both
            // giving "2024-05-07". "Unknown" meets neither condition and stays as it is.
            if (date.contains(u'T'))
                date = date.left(date.indexOf(u'T'));
            else if (date.size() >= 10 && date.contains(u'-'))
                date = date.left(10);
            g.date = date;
            groups << g;
        }
        // Taken after the possible append above, so the reference stays valid for the rest of this
        // iteration.
        ImageGroup &g = groups[*it];
        const QString user = directorImageText(record, "NguoiDung", unknown);
        auto section = std::find_if(g.sections.begin(), g.sections.end(),
            [&](const ImageSection &s) { return s.user == user; });
        if (section == g.sections.end()) {
            g.sections << ImageSection { user, {} };
            // The append may have moved the sections, so the iterator is taken again and points at
            // the new last one.
            section = g.sections.end() - 1;
        }
        section->records << record;
    }
    std::stable_sort(groups.begin(), groups.end(),
        [](const ImageGroup &a, const ImageGroup &b) { return b.key < a.key; });
    return groups;
}

PhotoRequest photoRequestFor(const QString &address, const WebHost &webHost)
{
    PhotoRequest r;
    QString a = address.trimmed();
    // The emptiness test matters: contains() is true for an empty string, so without it every
    // address would count as being on the web host.
    const bool host = !webHost.host.isEmpty() && a.contains(webHost.host);
    if (host && !a.startsWith(QLatin1String("http"))) {
        a = QStringLiteral("https://") + a;
        while (!a.isEmpty() && a.back().isSpace())
            a.chop(1);
    }
    r.address = a;
    if (!webHost.host.isEmpty() && a.contains(webHost.host)) {
        r.onWebHost = true;
        r.headers = { { "Referer", webHost.root.toUtf8() },
            { "User-Agent", QByteArray(DirectorBrowserAgent) } };
    }
    return r;
}

vx::ui::NetworkImage *buildNetworkImage(const QString &address, int height, QWidget *parent)
{
    const PhotoRequest request = photoRequestFor(address, WebHost::fromSettings());
    auto *view = new vx::ui::NetworkImage(parent);
    view->setObjectName(QStringLiteral("reportPhoto"));
    view->setMaxHeight(height);
    view->setFit(vx::ui::NetworkImage::Fit::Cover);
    view->setFailureColors(QColor(0xEF, 0x9A, 0x9A), QColor(0xE0, 0xE0, 0xE0));
    view->setProgressColor(QColor(0x9E, 0x9E, 0x9E));
    view->setStyleSheet(QStringLiteral("QWidget#networkImage { background: #EEEEEE; }"));
    // Names the source only for photos on the web host; for others the failure text stays empty.
    QString failure;
    if (request.onWebHost)
        failure = QStringLiteral("Không thể tải ảnh từ ") + WebHost::fromSettings().name;
    view->setFailureText(failure);
    view->setSource(request.address, request.headers, true);
    return view;
}

// Builds only the lasting parts: filter block, heading and an empty slot for the photos. Nothing
// is shown in the slot until the first refresh(). The slot is a layout of its own so that the grid
// can be replaced without touching its neighbours or their order.
DirectorImagesTab::DirectorImagesTab(DirectorScreen *screen, QWidget *parent)
    : QScrollArea(parent)
    , m_screen(screen)
{
    setObjectName(QStringLiteral("recentImagesTab"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("recentImagesPage"));
    page->setStyleSheet(QStringLiteral("#recentImagesPage { background: #F5F5F5; }"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    m_block = new DirectorFilterBlock(screen, page);
    column->addWidget(m_block);
    column->addWidget(directorImageLabel(QStringLiteral("Hình ảnh gần đây"), 20, true, page));
    m_gridSlot = new QVBoxLayout;
    column->addLayout(m_gridSlot);
    column->addStretch(1);
    setWidget(page);
}

// Refreshes the filter block on every call but rebuilds the photo grid only when needed, since a
// rebuild creates new strips and so discards loaded thumbnails and scroll positions.
void DirectorImagesTab::refresh()
{
    if (!m_screen)
        return;
    m_block->refresh();
    // The photo area changes only with the images list or its loading state.
    if (m_grid && m_shownGeneration == m_screen->imagesGeneration())
        return;
    // The generation is stored before building, so it describes the grid about to be shown.
    // Deleting the old grid also takes it out of the layout; on the first call the pointer is null
    // and the delete does nothing.
    m_shownGeneration = m_screen->imagesGeneration();
    delete m_grid;
    m_grid = buildGrid();
    m_gridSlot->addWidget(m_grid);
}

// Creates one of three contents: a busy ring while loading, a message when there are no images, or
// the grouped strips. It uses m_screen unchecked, so callers must test it first, as refresh()
// does. The result is a child of the scrolled page.
QWidget *DirectorImagesTab::buildGrid()
{
    auto *area = new QWidget(widget());
    area->setObjectName(QStringLiteral("recentImagesGrid"));
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (m_screen->isLoadingImages()) {
        column->addSpacing(50);
        auto *ring = new vx::ui::BusyRing(32, area);
        ring->setObjectName(QStringLiteral("recentImagesProgress"));
        column->addWidget(ring, 0, Qt::AlignCenter);
        column->addSpacing(50);
        return area;
    }
    const QList<QVariantMap> images = m_screen->recentImages();
    if (images.isEmpty()) {
        column->addSpacing(50);
        auto *empty = directorImageLabel(QStringLiteral("Không có hình ảnh nào"), 16, false, area);
        empty->setObjectName(QStringLiteral("recentImagesEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        column->addSpacing(50);
        return area;
    }
    for (const ImageGroup &group : groupImages(images)) {
        auto *header = new QFrame(area);
        header->setObjectName(QStringLiteral("imageGroupHeader"));
        header->setStyleSheet(QStringLiteral(
            "#imageGroupHeader { background: %1; border-radius: 6px; } QLabel { color: white; }")
                                  .arg(DirectorImagesBlue.name()));
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(12, 8, 12, 8);
        auto *icon = vx::ui::plainLabel({}, header);
        icon->setPixmap(
            vx::manager::glyphIcon(vx::manager::Glyph::Building, Qt::white, 20).pixmap(20, 20));
        row->addWidget(icon);
        auto *department = directorImageLabel(group.department, 15, true, header);
        department->setObjectName(QStringLiteral("imageGroupDepartment"));
        row->addWidget(department, 1);
        auto *date = directorImageLabel(group.date, 13, false, header);
        date->setObjectName(QStringLiteral("imageGroupDate"));
        row->addWidget(date);
        column->addWidget(header);
        for (const ImageSection &section : group.sections) {
            auto *line = new QWidget(area);
            line->setObjectName(QStringLiteral("imageUserSection"));
            auto *lineRow = new QHBoxLayout(line);
            lineRow->setContentsMargins(4, 4, 4, 0);
            auto *person = vx::ui::plainLabel({}, line);
            person->setPixmap(directorPersonIcon(18));
            lineRow->addWidget(person);
            auto *user = directorImageLabel(section.user, 14, true, line);
            user->setObjectName(QStringLiteral("imageUserName"));
            lineRow->addWidget(user, 1);
            auto *count = directorImageLabel(
                QString::number(section.records.size()) + QStringLiteral(" ảnh"), 12, false, line);
            count->setObjectName(QStringLiteral("imageUserCount"));
            count->setStyleSheet(QStringLiteral("color: #757575;"));
            lineRow->addWidget(count);
            column->addWidget(line);

            // Each user section gets its own strip and therefore its own model, so downloads and
            // click state are not shared between sections.
            column->addWidget(new PhotoStripView(m_screen, section.records, area));
        }
        auto *divider = new QFrame(area);
        divider->setFrameShape(QFrame::HLine);
        divider->setFixedHeight(32);
        divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
        column->addWidget(divider);
    }
    return area;
}

} // namespace vx::director

namespace vx::director {

namespace {

const QColor SaveBlue(0x19, 0x76, 0xD2);
const QColor AiPurple(0x7B, 0x1F, 0xA2);
const QColor CardBorder(0xE0, 0xE0, 0xE0);
const QColor PhotoBackground(0xEE, 0xEE, 0xEE);
const QColor FailureBackground(0xE0, 0xE0, 0xE0);
const QColor FailureText(0xEF, 0x9A, 0x9A);
const QColor Progress(0x9E, 0x9E, 0x9E);
// Pixel distances inside a card, used by the box functions below. Changing one moves both the
// drawing and the clickable area.
constexpr int TextInset = 6, ButtonInset = 4, ButtonGap = 4, BottomPad = 4, Spacing = 2;

QString recordText(const QVariantMap &record, const char *column)
{
    const QVariant v = record.value(QLatin1String(column));
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

QFont pixelFont(int px, bool bold)
{
    QFont f = QApplication::font();
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Derived from font metrics rather than fixed, so the buttons grow with the application font.
// buttonBox() places them upwards from the card's bottom edge.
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

// QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the first row below
// it before the spacing.
QRect timeBox()
{
    const QRect place = placeBox();
    return { TextInset, place.bottom() + 1 + Spacing, place.width(), QFontMetrics(pixelFont(10, false)).height() };
}

// Splits the width left after both insets and the gap into two equal buttons, save on the left.
// For a card 120 wide, each is (120 - 8 - 4) / 2 = 54 wide: save starts at 4 and AI at 62, ending
// 4 short of the right edge.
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
    if (image.isNull())
        return {};
    // Scales until both sides cover the target, then cuts the surplus evenly. A 400x300 image for
    // a 100x100 box becomes 133x100, and the copy starts at x = 16. A null image gives a null
    // result, which fetch() counts as a failure.
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
        size.height());
}

// Paints whole cards and has no widgets per photo. It casts the index's model straight to
// PhotoStripModel, so it cannot be used behind a proxy model.
class PhotoCardDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // The gap is empty space to the right of the card. The 4 extra pixels of height leave 2
        // above and 2 below it.
        return { PhotoStripView::CardWidth + PhotoStripView::Gap, PhotoStripView::CardHeight + 4 };
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view hands out a const model, but requesting a photo changes that row's state, hence
        // the cast.
        auto *model = const_cast<PhotoStripModel *>(static_cast<const PhotoStripModel *>(index.model()));
        // Painted means seen: its photo is fetched now, not before.
        model->request(index.row());
        const PhotoStripModel::Photo &photo = model->photo(index.row());
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // From here on the card's top left is (0, 0), as the box functions expect. The 2 pixel
        // offset must match the one in PhotoStripView::areaRect(), or clicks would miss the drawn
        // buttons.
        p->translate(option.rect.left(), option.rect.top() + 2);
        QPainterPath card;
        card.addRoundedRect(QRectF(0.5, 0.5, PhotoStripView::CardWidth - 1, PhotoStripView::CardHeight - 1), 8, 8);
        p->fillPath(card, Qt::white);
        p->save();
        // Clips the photo to the rounded corners. The inner save and restore end the clip before
        // the border is drawn, which would otherwise lose the outer part of its line.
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
            // The mark is 28 pixels high. Alone it is centred, 14 above the middle; with text it
            // starts 14 below the top and ends at 42, leaving 2 pixels before the text at 44.
            const int markTop = text.isEmpty() ? box.center().y() - 14 : box.top() + 14;
            mark.paint(p, QRect(box.center().x() - 14, markTop, 28, 28));
            if (!text.isEmpty()) {
                p->setFont(pixelFont(11, false));
                p->setPen(FailureText);
                p->drawText(box.adjusted(4, 44, -4, -2), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
            }
            break;
        }
        // Covers photos not yet loaded. The arc starts at twelve o'clock and runs 270 degrees
        // clockwise, because negative spans go clockwise in Qt; it is a still picture, not an
        // animation.
        default:
            p->fillRect(box, PhotoBackground);
            p->setPen(QPen(Progress, 2.5, Qt::SolidLine, Qt::RoundCap));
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

// Copies the needed texts out of each record once, and keeps the record itself for the details
// dialog. Null columns become empty strings. No download starts here.
PhotoStripModel::PhotoStripModel(const QList<QVariantMap> &records, QObject *parent)
    : QAbstractListModel(parent)
{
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
        return QString(photo.place + u'\n' + photo.time);
    case Qt::UserRole:
        return photo.address;
    default:
        return {};
    }
}

// Reads the settings on each call, so a changed host name appears at the next paint. The row must
// be valid, as it is not checked.
QString PhotoStripModel::failureText(int row) const
{
    const WebHost host = WebHost::fromSettings();
    if (photoRequestFor(m_photos.at(row).address, host).onWebHost)
        return QStringLiteral("Không thể tải ảnh từ ") + host.name;
    return {};
}

int PhotoStripModel::loaded() const
{
    return int(std::count_if(
        m_photos.begin(), m_photos.end(), [](const Photo &p) { return p.state == State::Loaded; }));
}

// Starts the download of a row at most once. Only an Empty row passes, and nothing here sets a row
// back to Empty, so later paints neither repeat a running load nor retry a failed one.
void PhotoStripModel::request(int row)
{
    if (row < 0 || row >= m_photos.size() || m_photos[row].state != State::Empty)
        return;
    // Set before the coroutine starts, so a repaint during the download finds the row already
    // taken.
    m_photos[row].state = State::Loading;
    ++m_requested;
    vx::detach(fetch(row));
}

// Loads one photo and stores only the cropped thumbnail, not the full image. Errors from loading
// or an unusable image both end in the Failed state, so the card stops showing the loading arc.
QCoro::Task<> PhotoStripModel::fetch(int row)
{
    // The strip and its model may be deleted while the download is waiting, for example when the
    // tab rebuilds its grid. The guard is created before the wait and checked before any member is
    // used after it.
    QPointer<PhotoStripModel> self(this);
    const PhotoRequest request = photoRequestFor(m_photos.at(row).address, WebHost::fromSettings());
    QImage thumbnail;
    bool ok = false;
    try {
        const QImage image = co_await vx::ui::ImageLoader::load(request.address, {}, request.headers, true);
        thumbnail = coverCrop(image, photoBox().size());
        ok = !thumbnail.isNull();
    } catch (...) {
        ok = false;
    }
    if (!self || row >= m_photos.size())
        co_return;
    m_photos[row].state = ok ? State::Loaded : State::Failed;
    m_photos[row].thumbnail = thumbnail;
    // Tells the view to repaint this card, which then draws the thumbnail or the failure mark.
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
}

// The model and the delegate are given this view as parent because setModel() and
// setItemDelegate() do not take ownership.
PhotoStripView::PhotoStripView(DirectorScreen *screen, const QList<QVariantMap> &records, QWidget *parent)
    : QListView(parent)
    , m_screen(screen)
    , m_model(new PhotoStripModel(records, this))
{
    setObjectName(QStringLiteral("imageStrip"));
    setModel(m_model);
    setItemDelegate(new PhotoCardDelegate(this));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    // All cards have the same size, so the view can measure one item instead of asking for each.
    setUniformItemSizes(true);
    setFixedHeight(180);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    viewport()->setAutoFillBackground(false);
}

// Gives an area's rectangle in viewport coordinates, following the scroll position through
// visualRect(). It is empty when the row has no valid cell, and an empty rectangle contains no
// point.
QRect PhotoStripView::areaRect(int row, Area area) const
{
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

// Finds the clickable area under a point. `row` may be null and is written only on a hit, so
// callers start it at -1. The place and time texts, the gap and the card's margins give None.
PhotoStripView::Area PhotoStripView::areaAt(const QPoint &pos, int *row) const
{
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
    const Area area = areaAt(event->position().toPoint(), &row);
    // A press with another button or outside an area is passed on as row -1, so it is recorded as
    // hitting no card.
    m_taps.press(event->button() == Qt::LeftButton && area != None ? row : -1, area);
    QListView::mousePressEvent(event);
}

// Qt delivers the second press of a double click as this event instead of a press, so it is
// reported to m_taps separately. The base handler is not called.
void PhotoStripView::mouseDoubleClickEvent(QMouseEvent *event)
{
    int row = -1;
    const Area area = areaAt(event->position().toPoint(), &row);
    m_taps.doublePress(event->button() == Qt::LeftButton && area != None ? row : -1, area);
    event->accept();
}

void PhotoStripView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    int row = -1;
    const Area area = areaAt(event->position().toPoint(), &row);
    // The order of the tests matters: m_taps is asked only about left releases on an area, and the
    // action runs only if it accepts the row and area under the pointer at release.
    if (event->button() == Qt::LeftButton && area != None && m_taps.release(row, area))
        act(row, area);
}

void PhotoStripView::mouseMoveEvent(QMouseEvent *event)
{
    QListView::mouseMoveEvent(event);
    viewport()->setCursor(areaAt(event->position().toPoint()) != None ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// Carries out an accepted click through the screen. Saving and AI get the address as stored in the
// record, not the form that photoRequestFor() prepares. The AI message is shown before the work
// starts.
void PhotoStripView::act(int row, Area area)
{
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
