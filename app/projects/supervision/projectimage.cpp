/*
 * Downloads a user's photo records into the local table hinhanhzalo, shows them as projects, days
 * and cards that fold, and sends a changed card back to the backend. A reply passes through
 * photoFromServer() into the table, and loadData() reads the table, sorts it with groupPhotos()
 * and hands the groups to the view. The view holds no widget per row: it flattens the open
 * sections into rows and paints them from three reusable stamps. Changes stay in the view, under a
 * number given to each photo, until the card's button emits updateRequested, which the screen
 * turns into a table write and a post. Download and update take the same table lock, and a
 * generation counter tells a finished update whether its card is still the one shown.
 */
#include "projects/supervision/projectimage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "data/json_list.h"
#include "data/record_rules.h"
#include "data/tables/list_fetch.h"
#include "data/tables/table_download.h"
#include "platform/preferences.h"
#include "projects/requests/painted_ticks.h"
#include "projects/supervision/supervision_photo.h"
#include "projects/supervision/supervision_support.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

using vx::data::DBHelper;
using vx::data::HinhAnhZaloModel;

namespace vx::supervision {

namespace photo_detail {

// Set after a sync has stored its photos. While it is true, start() only reads the table and the
// sync button is the way to fetch again.
const QString SyncedKey = QStringLiteral("hinhanh_synced");
// Counted as QString::size() counts. The limit acts in three places: while typing, in the counter
// under the field, and as a cut just before an update is written.
constexpr int AreaLimit = 60;

// Keeps a missing value apart from an empty text, so that the caller can pick its own default with
// value_or().
std::optional<QString> textOrMissing(const QVariant &v)
{
    if (vx::data::value::isNull(v))
        return std::nullopt;
    return vx::data::value::textForm(v);
}

// Tries the ISO reader first, then a looser reading of the part before the "T". If ISO refuses
// "2024-3-5T10:00", the fallback reads 2024, 3 and 5 and gives local midnight of that day, so the
// time is dropped. An impossible day such as 2024-13-01 ends as missing, not as an error.
std::optional<vx::data::DateTime> readDay(const QVariant &v)
{
    if (vx::data::value::isNull(v))
        return std::nullopt;
    const QString text = vx::data::value::textForm(v);
    if (const auto iso = vx::data::value::parseIso(text); iso && iso->isValid())
        return iso;
    const QStringList parts = text.section(QLatin1Char('T'), 0, 0).split(QLatin1Char('-'));
    // A text without exactly two dashes before the "T" is no day. It gives up silently here, while
    // a part that is no whole number is also logged.
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3] {};
    for (int i = 0; i < 3; ++i) {
        const auto n = vx::data::value::parseWholeNumber(parts.at(i));
        if (!n) {
            qCInfo(lcSupervision).noquote() << "Error parsing date: " + text;
            return std::nullopt;
        }
        numbers[i] = int(*n);
    }
    const QDate day(numbers[0], numbers[1], numbers[2]);
    if (!day.isValid())
        return std::nullopt;
    return vx::data::DateTime::localMidnight(day);
}

QString keyForPhotoWithoutUid()
{
    // The current time in milliseconds; one more than the last key given
    // when the clock has not moved on, so that several such photos of one
    // reply do not replace one another in the table.
    static qint64 last = 0;
    // With the clock standing at 5000, three calls give 5000, 5001 and 5002. A clock that was set
    // back also goes on from the last key.
    qint64 ms = vx::Clock::current().now().toMSecsSinceEpoch();
    if (ms <= last)
        ms = last + 1;
    last = ms;
    return QString::number(ms);
}

// An empty UID would leave the bare prefix, a path that names no photo. The throw comes before
// updateImageRecord() has written anything, so neither the table nor the backend is touched.
QByteArray photoPath(const char *prefix, const QString &uid)
{
    if (uid.isEmpty())
        throw vx::FormatError(QStringLiteral("Ảnh không có mã (UID)"));
    return QByteArray(prefix) + vx::http::encodeComponent(uid);
}

// Colours for a card as it was loaded. setImportant() uses two other colours, so a card switched
// since the last load can be told from one that came that way. A missing value equals neither text
// and falls through to grey.
QColor builtColour(const std::optional<QString> &quanTrong)
{
    if (quanTrong == QStringLiteral("1"))
        return QColor(0xD6, 0xFF, 0xF9);
    if (quanTrong == QStringLiteral("0"))
        return QColor(0xE6, 0xE5, 0xC8);
    return QColor(0xEE, 0xEE, 0xEE);
}

// Draws the two-arrow sync sign; filled puts it in blue on a white disc for the time a sync runs.
QIcon syncIcon(bool filled)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor white(Qt::white);
    if (filled) {
        p.setBrush(white);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4, 4, 40, 40));
        p.setPen(QPen(QColor(0x1E, 0x88, 0xE5), 4, Qt::SolidLine, Qt::RoundCap));
    } else {
        p.setPen(QPen(white, 4, Qt::SolidLine, Qt::RoundCap));
    }
    p.setBrush(Qt::NoBrush);
    const QRectF ring(12, 12, 24, 24);
    // Qt counts arc angles in sixteenths of a degree. The arcs run from 30 to 170 and from 210 to
    // 350 degrees, leaving two gaps of 40 degrees near which the arrow heads are drawn.
    p.drawArc(ring, 30 * 16, 140 * 16);
    p.drawArc(ring, 210 * 16, 140 * 16);
    p.drawLine(QPointF(34, 10), QPointF(34, 18));
    p.drawLine(QPointF(34, 18), QPointF(26, 18));
    p.drawLine(QPointF(14, 38), QPointF(14, 30));
    p.drawLine(QPointF(14, 30), QPointF(22, 30));
    return QIcon(pm);
}

// The sections' spaces: the page's margin, the indents of a day and of its
// cards, the space above a day's first card and below its last, and between
// two cards.
constexpr int PageMargin = 8, DayIndent = 16, CardIndent = 16, CardsRight = 8;
constexpr int CardsTop = 4, CardsBottom = 8, CardGap = 12;

void styleHeader(QToolButton *head, bool project)
{
    // The button is painted, not clicked; being checkable lets dress() give it the pressed look of
    // an open section.
    head->setCheckable(true);
    head->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    head->setArrowType(Qt::RightArrow);
    head->setAutoRaise(true);
    head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    head->setStyleSheet(project ? QStringLiteral("font-weight: bold; font-size: 16px; padding: 8px;")
                                : QStringLiteral("font-size: 15px; padding: 6px;"));
}

// Shared by the painted field of the card and the live editor laid over it, so that opening the
// editor does not change how the field looks.
const QString AreaStyle = QStringLiteral("padding: 6px; background: white;");

} // namespace photo_detail

// Turns one object of the reply into a table record. It either returns a record or throws, since a
// UID that is present but no text cannot serve as a key; a null one is replaced by a key made
// here.
std::optional<HinhAnhZaloModel> photoFromServer(const QVariantMap &object)
{
    const QVariant uid = object.value(QStringLiteral("UID"));
    const bool keyless = vx::data::value::isNull(uid);
    if (!keyless && !vx::data::value::isText(uid))
        throw vx::FormatError(QStringLiteral("UID is not a text"));
    HinhAnhZaloModel r;
    r.uid = keyless ? photo_detail::keyForPhotoWithoutUid() : uid.toString();
    r.ngay = photo_detail::readDay(object.value(QStringLiteral("Ngay")));
    r.gio = photo_detail::textOrMissing(object.value(QStringLiteral("Gio")));
    r.boPhan = photo_detail::textOrMissing(object.value(QStringLiteral("BoPhan")));
    r.giamSat = photo_detail::textOrMissing(object.value(QStringLiteral("GiamSat")));
    r.nguoiDung = photo_detail::textOrMissing(object.value(QStringLiteral("NguoiDung")));
    r.hinhAnh = photo_detail::textOrMissing(object.value(QStringLiteral("HinhAnh")));
    // Area and importance get defaults while the other fields may stay missing. A photo sent
    // without QuanTrong therefore counts as "0" and gets that colour, not the grey one.
    r.khuVuc = photo_detail::textOrMissing(object.value(QStringLiteral("KhuVuc")))
                   .value_or(QStringLiteral(""));
    r.quanTrong = photo_detail::textOrMissing(object.value(QStringLiteral("QuanTrong")))
                      .value_or(QStringLiteral("0"));
    return r;
}

// Gathers the records by project name, then by day text, wherever they stand in the input.
// Projects end in ascending name order, days in descending order and photos newest first; the
// result's positions are the indexes the view and its signals use.
QList<PhotoProject> groupPhotos(const QList<HinhAnhZaloModel> &records)
{
    QList<PhotoProject> projects;
    for (const HinhAnhZaloModel &r : records) {
        const QString name = r.boPhan.value_or(QStringLiteral("Unknown"));
        const QString day
            = r.ngay && r.ngay->isValid() ? r.ngay->toDay() : QStringLiteral("Unknown Date");
        auto p = std::find_if(projects.begin(), projects.end(),
            [&](const PhotoProject &x) { return x.name == name; });
        // The iterator is taken again after the append, because growing the list may move its
        // elements.
        if (p == projects.end()) {
            projects.append(PhotoProject { name, {} });
            p = projects.end() - 1;
        }
        auto d = std::find_if(
            p->days.begin(), p->days.end(), [&](const PhotoDay &x) { return x.day == day; });
        if (d == p->days.end()) {
            p->days.append(PhotoDay { day, {} });
            d = p->days.end() - 1;
        }
        d->photos.append(r);
    }
    // Milliseconds are widened to microseconds so that photos within one millisecond still have an
    // order: 1000 ms and 250 microseconds become 1000250.
    auto momentOf = [](const HinhAnhZaloModel &r) -> std::optional<qint64> {
        if (!r.ngay || !r.ngay->isValid())
            return std::nullopt;
        return r.ngay->at.toMSecsSinceEpoch() * 1000 + r.ngay->microsecond;
    };
    for (PhotoProject &p : projects) {
        for (PhotoDay &d : p.days)
            std::stable_sort(d.photos.begin(), d.photos.end(),
                [&](const HinhAnhZaloModel &a, const HinhAnhZaloModel &b) {
                    const auto ma = momentOf(a), mb = momentOf(b);
                    // Dated photos go before undated ones. Two undated photos compare as equal,
                    // and the stable sort then keeps them in the order the table gave.
                    if (ma && mb)
                        return *ma > *mb;
                    return ma.has_value() && !mb.has_value();
                });
        // Days are compared as text, so "Unknown Date" comes ahead of any day text that starts
        // with a digit.
        std::stable_sort(p.days.begin(), p.days.end(),
            [](const PhotoDay &a, const PhotoDay &b) { return a.day > b.day; });
    }
    std::stable_sort(projects.begin(), projects.end(),
        [](const PhotoProject &a, const PhotoProject &b) { return a.name < b.name; });
    return projects;
}

} // namespace vx::supervision

namespace phd = vx::supervision::photo_detail;

// ---------------------------------------------------------------- card

namespace vx::supervision {

// One photo card's look, never shown: dressed for a card and drawn in its
// row, its parts' places the card's hit areas.
class PhotoCardStamp final : public QFrame {
public:
    explicit PhotoCardStamp(QWidget *parent)
        : QFrame(parent)
    {
        // The style sheet set in dress() selects by this name. Without it the background and the
        // rounded corners would not reach the card.
        setObjectName(QStringLiteral("photoCard"));
        auto *v = new QVBoxLayout(this);
        v->setContentsMargins(12, 12, 12, 12);
        v->setSpacing(8);
        // Only holds the place of the picture, 200 pixels high. paintRowAt() draws the photo there
        // after the card itself has been drawn.
        photo = new QWidget(this);
        photo->setFixedHeight(200);
        photo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        v->addWidget(photo);
        time = vx::ui::plainLabel({}, this);
        time->setStyleSheet(QStringLiteral("font-weight: bold;"));
        v->addWidget(time);
        auto *row = new QHBoxLayout;
        row->addWidget(vx::ui::plainLabel(QStringLiteral("Quan trọng: "), this));
        toggle = new QCheckBox(this);
        row->addWidget(toggle);
        toggleText = vx::ui::plainLabel({}, this);
        row->addWidget(toggleText);
        row->addStretch();
        v->addLayout(row);
        auto *areaLabel = vx::ui::plainLabel(QStringLiteral("Tên khu vực"), this);
        areaLabel->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
        v->addWidget(areaLabel);
        area = new QLineEdit(this);
        area->setPlaceholderText(QStringLiteral("Tên khu vực"));
        area->setStyleSheet(phd::AreaStyle);
        v->addWidget(area);
        counter = vx::ui::plainLabel({}, this);
        counter->setAlignment(Qt::AlignRight);
        counter->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
        v->addWidget(counter);
        button = new QPushButton(QStringLiteral("Cập nhật"), this);
        v->addWidget(button);
        // Hidden explicitly, or it would appear together with its parent; render() works on a
        // hidden widget too.
        hide();
    }

    // Fills the one stamp with a card's current values. Whatever it showed before is overwritten,
    // so it must be drawn before the next card is dressed.
    void dress(const HinhAnhZaloModel &copy, const QColor &background, bool writing)
    {
        time->setText(QStringLiteral("Giờ: ") + copy.gio.value_or(QStringLiteral("Unknown")));
        const bool on = copy.quanTrong == QStringLiteral("1");
        toggle->setChecked(on);
        toggleText->setText(on ? QStringLiteral("Có") : QStringLiteral("Không"));
        const QString text = copy.khuVuc.value_or(QString());
        if (area->text() != text)
            area->setText(text);
        // May read "75/60" when the backend sent a longer area, as that text is shown whole.
        counter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(phd::AreaLimit));
        button->setEnabled(!writing);
        // Setting a style sheet makes Qt style the widget anew, too costly for every painted row,
        // so an unchanged colour skips it. The member starts as an invalid colour, which equals no
        // card colour, and the first card therefore sets it.
        if (background != m_background) {
            m_background = background;
            setStyleSheet(QStringLiteral("QFrame#photoCard { background: %1; border-radius: 8px; }")
                              .arg(background.name()));
        }
    }

    QWidget *photo;
    QLabel *time;
    QCheckBox *toggle;
    QLabel *toggleText;
    QLineEdit *area;
    QLabel *counter;
    QPushButton *button;

private:
    QColor m_background;
};

PhotoReviewView::PhotoReviewView(QWidget *parent)
    : PaintedRowsView(parent)
    , m_projectStamp(new QToolButton(this))
    , m_dayStamp(new QToolButton(this))
    , m_card(new PhotoCardStamp(this))
    , m_editor(new QLineEdit(viewport()))
    , m_photos(new PaintedPhotos(viewport()))
{
    // The callbacks set below give the base view the height, painting, hit areas and text of a
    // row, all looked up in m_rows. The editor is the one live input and sits on the viewport, so
    // its geometry uses the same coordinates as rowRect().
    setObjectName(QStringLiteral("photoList"));
    phd::styleHeader(m_projectStamp, true);
    phd::styleHeader(m_dayStamp, false);
    m_projectStamp->hide();
    m_dayStamp->hide();
    m_editor->setObjectName(QStringLiteral("areaEditor"));
    m_editor->setPlaceholderText(QStringLiteral("Tên khu vực"));
    m_editor->setStyleSheet(phd::AreaStyle);
    m_editor->hide();
    rowTaps = false;
    rowHeight = [this](int row, int width) { return heightOf(row, width); };
    paintRow = [this](QPainter &p, int row, const QRect &rect, bool) { paintRowAt(p, row, rect); };
    areas = [this](int row, const QRect &rect) { return areasOf(row, rect); };
    rowText = [this](int row) -> QString {
        const Row &r = m_rows.at(row);
        if (r.kind == Kind::Project)
            return m_groups.at(r.project).name;
        if (r.kind == Kind::Day)
            return m_groups.at(r.project).days.at(r.day).day;
        return QStringLiteral("Giờ: ") + editOf(r).copy.gio.value_or(QStringLiteral("Unknown"));
    };
    connect(this, &PaintedRowsView::tapped, this, &PhotoReviewView::onTap);
    // Typing stops at the limit; a longer area from the backend is shown whole.
    connect(m_editor, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_editKey < 0)
            return;
        // The photo's key is turned into its present row on every change, because folding a
        // section moves the rows while the key stays.
        const int shown = m_rowOfKey.value(m_editKey, -1);
        if (shown < 0)
            return;
        Edit &edit = editFor(m_rows.at(shown));
        const QString before = edit.copy.khuVuc.value_or(QString());
        // Refuses a change only if it is over the limit and also makes the text longer. At 60
        // characters a 61st is taken back, while an area of 75 from the backend may shrink to 74
        // but not grow to 76. A paste that goes over is refused whole. setText() does not emit
        // textEdited, so putting the old text back does not call this handler again.
        if (text.size() > phd::AreaLimit && text.size() > before.size())
            m_editor->setText(before);
        else
            edit.copy.khuVuc = text;
        // The counter is part of the painted card, not of the editor, and needs the row drawn
        // again.
        viewport()->update(rowRect(shown));
    });
    connect(m_editor, &QLineEdit::editingFinished, this, [this] {
        // The signal comes with Return as well as with lost focus. Here only the lost focus
        // counts; Return has its own handler below.
        if (m_editor->isVisible() && !m_editor->hasFocus())
            dropEditor();
    });
    connect(m_editor, &QLineEdit::returnPressed, this, [this] {
        // Moving the focus makes the editor finish and may already drop it through the handler
        // above. The second dropEditor() then finds no key and does nothing.
        setFocus();
        dropEditor();
    });
}

// Replaces everything shown and numbers the photos through all groups. With days of 3 and 2 photos
// in the first project and one of 4 in the second, the bases are 0, 3 and 5, and the second
// project's second photo has key 6.
void PhotoReviewView::setGroups(QList<PhotoProject> groups)
{
    // Comes first because the open editor's key belongs to the old groups.
    dropEditor();
    m_groups = std::move(groups);
    m_base.clear();
    m_dayOpen.clear();
    int next = 0;
    for (const PhotoProject &p : std::as_const(m_groups)) {
        QList<int> bases;
        for (const PhotoDay &d : p.days) {
            bases << next;
            next += int(d.photos.size());
        }
        m_base << bases;
        m_dayOpen << QList<bool>(p.days.size(), false);
    }
    m_projectOpen = QList<bool>(m_groups.size(), false);
    // Edits and running writes are stored under the old numbers, which now stand for other photos.
    // Keeping them would put one card's changes on another.
    m_edits.clear();
    m_writing.clear();
    // Tells sendCard() that the project, day and photo indexes it holds are out of date.
    ++m_generation;
    rebuildRows();
}

// Rebuilds the flat row list from the open flags. Photos in a folded section get no row and no
// entry in m_rowOfKey, which is how other methods learn that a card is not on the list. Edits are
// kept by key and so outlast folding.
void PhotoReviewView::rebuildRows()
{
    m_rows.clear();
    m_rowOfKey.clear();
    for (int p = 0; p < m_groups.size(); ++p) {
        m_rows.append(Row { Kind::Project, p });
        if (!m_projectOpen.at(p))
            continue;
        const PhotoProject &project = m_groups.at(p);
        for (int d = 0; d < project.days.size(); ++d) {
            m_rows.append(Row { Kind::Day, p, d });
            if (!m_dayOpen.at(p).at(d))
                continue;
            for (int i = 0; i < project.days.at(d).photos.size(); ++i) {
                const Row card { Kind::Card, p, d, i };
                m_rowOfKey.insert(key(card), int(m_rows.size()));
                m_rows.append(card);
            }
        }
    }
    // Current row and scroll position are read before the row count changes and put back
    // afterwards. A header keeps its row number when its own section folds, so the keyboard
    // position stays on it.
    const int current = currentIndex().row();
    const int scrolled = verticalScrollBar()->value();
    setRowCount(int(m_rows.size()));
    if (current >= 0 && current < m_rows.size())
        selectionModel()->setCurrentIndex(model()->index(current, 0), QItemSelectionModel::NoUpdate);
    // Folding changes nothing above the header: the page stays where it was.
    doItemsLayout();
    // Has to follow the layout: a scroll bar cuts a value to its range, and the range depends on
    // the new row heights.
    verticalScrollBar()->setValue(scrolled);
}

// Gives -1 for an unknown project or day and for a card that is folded away. The photo index is
// only added to the day's base, so it must lie within that day; one past its end is the next day's
// first key.
int PhotoReviewView::rowOf(int project, int day, int photo) const
{
    if (project < 0 || project >= m_base.size() || day < 0 || day >= m_base.at(project).size())
        return -1;
    return m_rowOfKey.value(m_base.at(project).at(day) + photo, -1);
}

bool PhotoReviewView::isOpen(int row) const
{
    const Row &r = m_rows.at(row);
    if (r.kind == Kind::Project)
        return m_projectOpen.at(r.project);
    if (r.kind == Kind::Day)
        return m_dayOpen.at(r.project).at(r.day);
    return false;
}

void PhotoReviewView::toggle(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const Row r = m_rows.at(row);
    // A project's flag is separate from those of its days, so closing and reopening it brings its
    // days back as they were left.
    if (r.kind == Kind::Project)
        m_projectOpen[r.project] = !m_projectOpen.at(r.project);
    else if (r.kind == Kind::Day)
        m_dayOpen[r.project][r.day] = !m_dayOpen.at(r.project).at(r.day);
    else
        return;
    rebuildRows();
}

void PhotoReviewView::openAll()
{
    m_projectOpen.fill(true);
    for (QList<bool> &days : m_dayOpen)
        days.fill(true);
    rebuildRows();
}

const HinhAnhZaloModel &PhotoReviewView::record(const Row &r) const
{
    return m_groups.at(r.project).days.at(r.day).photos.at(r.photo);
}

// The card as it stands now: the stored edit if there is one, else a fresh copy of the record in
// its loaded colour. Reading does not add to m_edits. The row must be a card, as the photo index
// is used unchecked.
PhotoReviewView::Edit PhotoReviewView::editOf(const Row &r) const
{
    const auto it = m_edits.constFind(key(r));
    if (it != m_edits.cend())
        return *it;
    const HinhAnhZaloModel &rec = record(r);
    return Edit { rec, phd::builtColour(rec.quanTrong) };
}

// Creates the edit at the first change and starts it from the record, so that changing one field
// keeps the others. m_edits therefore holds just the cards that were touched.
PhotoReviewView::Edit &PhotoReviewView::editFor(const Row &r)
{
    const int k = key(r);
    auto it = m_edits.find(k);
    if (it == m_edits.end())
        it = m_edits.insert(k, editOf(r));
    return *it;
}

HinhAnhZaloModel PhotoReviewView::edited(int row) const
{
    return editOf(m_rows.at(row)).copy;
}

QColor PhotoReviewView::background(int row) const
{
    return editOf(m_rows.at(row)).background;
}

// Changes the view's copy alone. Nothing is written until the card's button is tapped, and a
// reload before that drops the change.
void PhotoReviewView::setImportant(int row, bool on)
{
    Edit &edit = editFor(m_rows.at(row));
    edit.copy.quanTrong = on ? QStringLiteral("1") : QStringLiteral("0");
    edit.background = on ? QColor(0xFF, 0xEC, 0xB3) : QColor(0xC8, 0xE6, 0xC9);
    viewport()->update(rowRect(row));
}

// Takes indexes instead of a row, because sections may be folded while the write runs. They must
// belong to the present groups, which sendCard() makes sure of by comparing generations.
void PhotoReviewView::setWriting(int project, int day, int photo, bool on)
{
    const int k = m_base.at(project).at(day) + photo;
    if (on)
        m_writing.insert(k, true);
    else
        m_writing.remove(k);
    viewport()->update();
}

bool PhotoReviewView::isWriting(int row) const
{
    const Row &r = m_rows.at(row);
    return r.kind == Kind::Card && m_writing.contains(key(r));
}

// Lays the card stamp out for one width and remembers where its parts lie. Row heights, hit areas,
// the editor's place and the painted photo all come from this one shape, so they agree. The height
// does not depend on a card's text, since the photo is fixed and the rest are single lines.
const PhotoReviewView::CardShape &PhotoReviewView::shapeAt(int width) const
{
    if (m_shape.width != width) {
        // Applies the style sheets first; otherwise the size hint could miss their padding and
        // fonts.
        m_card->ensurePolished();
        const int height = m_card->sizeHint().height();
        m_card->resize(width, height);
        // A hidden widget's layout waits for a resize event that never comes.
        m_card->layout()->setGeometry(QRect(0, 0, width, height));
        m_shape = CardShape { width, height, m_card->photo->geometry(), m_card->toggle->geometry(),
            m_card->area->geometry(), m_card->button->geometry() };
    }
    return m_shape;
}

// Titles of one line share a cached height, one for projects and one for days, with -1 for not yet
// measured. A title with a line break is measured each time and never stored, or it would stretch
// all the others.
int PhotoReviewView::headerHeight(const Row &r) const
{
    const bool project = r.kind == Kind::Project;
    QToolButton *stamp = project ? m_projectStamp : m_dayStamp;
    const QString &text
        = project ? m_groups.at(r.project).name : m_groups.at(r.project).days.at(r.day).day;
    int &oneLine = project ? m_projectHeight : m_dayHeight;
    if (!text.contains(QLatin1Char('\n')) && oneLine >= 0)
        return oneLine;
    stamp->setText(vx::ui::plainShortcutText(text));
    const int h = stamp->sizeHint().height();
    if (!text.contains(QLatin1Char('\n')))
        oneLine = h;
    return h;
}

// Adds up the space above, the body and the space below. partOf() takes the same spaces away
// again, so the two must change together. A card 400 high in the middle of a day gives a row of 12
// + 400 = 412; if it ends both its day and the list, 8 + 8 more are added below.
int PhotoReviewView::heightOf(int row, int width) const
{
    // Only the width matters here, as partOf() is asked for nothing but the width of the card.
    const QRect slot(0, 0, width, 0);
    const Row &r = m_rows.at(row);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this);
    int top = 0, bottom = row == m_rows.size() - 1 ? phd::PageMargin : 0, body = 0;
    if (r.kind == Kind::Project) {
        top = row == 0 ? phd::PageMargin : spacing;
        body = headerHeight(r);
    } else if (r.kind == Kind::Day) {
        top = r.day == 0 ? 0 : spacing;
        body = headerHeight(r);
    } else {
        top = r.photo == 0 ? phd::CardsTop : phd::CardGap;
        if (r.photo == m_groups.at(r.project).days.at(r.day).photos.size() - 1)
            bottom += phd::CardsBottom;
        body = shapeAt(partOf(row, slot).width()).height;
    }
    return top + body + bottom;
}

// The drawn part of a row without its margins. In a slot 400 wide a day header is 400 - 24 - 8 =
// 368 wide and a card 400 - 40 - 16 = 344. The lower bounds keep the size from going negative in a
// very narrow view or with the zero height passed by heightOf().
QRect PhotoReviewView::partOf(int row, const QRect &slot) const
{
    const Row &r = m_rows.at(row);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, this);
    int left = phd::PageMargin, right = phd::PageMargin, top = 0, bottom = 0;
    if (r.kind == Kind::Project) {
        top = row == 0 ? phd::PageMargin : spacing;
    } else if (r.kind == Kind::Day) {
        left += phd::DayIndent;
        top = r.day == 0 ? 0 : spacing;
    } else {
        left += phd::DayIndent + phd::CardIndent;
        right += phd::CardsRight;
        top = r.photo == 0 ? phd::CardsTop : phd::CardGap;
        if (r.photo == m_groups.at(r.project).days.at(r.day).photos.size() - 1)
            bottom = phd::CardsBottom;
    }
    if (row == m_rows.size() - 1)
        bottom += phd::PageMargin;
    return QRect(slot.left() + left, slot.top() + top, std::max(1, slot.width() - left - right),
        std::max(0, slot.height() - top - bottom));
}

// Puts a row's present state on the stamp of its kind. The stamp is shared by all rows of that
// kind, so this runs right before each drawing.
void PhotoReviewView::dress(const Row &r) const
{
    if (r.kind == Kind::Card) {
        const Edit edit = editOf(r);
        m_card->dress(edit.copy, edit.background, m_writing.contains(key(r)));
        return;
    }
    const bool project = r.kind == Kind::Project;
    QToolButton *stamp = project ? m_projectStamp : m_dayStamp;
    stamp->setText(vx::ui::plainShortcutText(
        project ? m_groups.at(r.project).name : m_groups.at(r.project).days.at(r.day).day));
    const bool open = project ? m_projectOpen.at(r.project) : m_dayOpen.at(r.project).at(r.day);
    stamp->setChecked(open);
    stamp->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
}

void PhotoReviewView::paintRowAt(QPainter &p, int row, const QRect &slot)
{
    const Row &r = m_rows.at(row);
    const QRect part = partOf(row, slot);
    dress(r);
    QWidget *stamp = r.kind == Kind::Card ? static_cast<QWidget *>(m_card)
        : r.kind == Kind::Project         ? m_projectStamp
                                          : m_dayStamp;
    // Sizes the card stamp if the width is new. With a cached width the stamp still has the right
    // size, as nothing else resizes it.
    if (r.kind == Kind::Card)
        shapeAt(part.width());
    else if (stamp->size() != part.size())
        stamp->resize(part.size());
    // Drawn through a picture of its own: a widget rendered straight onto
    // the list's painter leaves that painter's placement off.
    const qreal ratio = devicePixelRatioF();
    // The sheet is measured in device pixels: a part of 344 by 400 at a ratio of 2 needs 688 by
    // 800. With the ratio set on it, the sheet is still drawn at 344 by 400.
    const QSize pixels = stamp->size() * ratio;
    if (m_sheet.size() != pixels) {
        m_sheet = QPixmap(pixels);
        m_sheet.setDevicePixelRatio(ratio);
    }
    // The sheet is reused from row to row; without clearing, the row before would show through the
    // transparent places.
    m_sheet.fill(Qt::transparent);
    // Leaves out the window background, so that the area outside the card's rounded corners stays
    // transparent.
    stamp->render(&m_sheet, QPoint(), QRegion(), QWidget::DrawChildren);
    p.drawPixmap(part.topLeft(), m_sheet);
    if (r.kind == Kind::Card) {
        // m_shape is the one for this width, since shapeAt() ran a few lines above. The photo goes
        // on last, over the empty place kept for it.
        const QRectF photo = QRectF(m_shape.photo.translated(part.topLeft()));
        m_photos->paint(p, record(r).hinhAnh.value_or(QString()), photo, 4, QStringLiteral("Không có ảnh"));
    }
    vx::requests::ticks::markFocus(p, this, row, part);
}

// Moves the card's part places into the row's coordinates. The names must match those tested in
// onTap(); a tap on the photo or the counter belongs to no area.
QList<vx::projects::PaintedRowsView::Area> PhotoReviewView::areasOf(int row, const QRect &slot) const
{
    const Row &r = m_rows.at(row);
    const QRect part = partOf(row, slot);
    if (r.kind != Kind::Card)
        return { Area { QStringLiteral("header"), part } };
    const CardShape &shape = shapeAt(part.width());
    const QPoint at = part.topLeft();
    // The area last: Enter on a card opens its editor.
    return { Area { QStringLiteral("switch"), shape.toggle.translated(at) },
        Area { QStringLiteral("update"), shape.button.translated(at) },
        Area { QStringLiteral("area"), shape.area.translated(at) } };
}

// Sends a tap to the action of its area. The button's area does nothing while that card's write is
// running, which keeps one card from being sent twice at once.
void PhotoReviewView::onTap(int row, const QString &area)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const Row r = m_rows.at(row);
    if (area == QLatin1String("header")) {
        toggle(row);
    } else if (area == QLatin1String("switch")) {
        // Anything but "1", a missing value included, is switched on.
        setImportant(row, edited(row).quanTrong != QStringLiteral("1"));
    } else if (area == QLatin1String("area")) {
        editArea(row);
    } else if (area == QLatin1String("update") && !isWriting(row)) {
        Q_EMIT updateRequested(r.project, r.day, r.photo, edited(row));
    }
}

void PhotoReviewView::editArea(int row)
{
    const Row &r = m_rows.at(row);
    if (r.kind != Kind::Card)
        return;
    // Kept as a key, not a row, and set before placeEditor(), which reads it. Filling the editor
    // does not emit textEdited, so opening it alone creates no edit.
    m_editKey = key(r);
    m_editor->setText(editOf(r).copy.khuVuc.value_or(QString()));
    placeEditor();
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
}

// Puts the open editor over the painted field of its card, and closes it when the card's section
// has been folded away.
void PhotoReviewView::placeEditor()
{
    if (m_editKey < 0)
        return;
    const int row = m_rowOfKey.value(m_editKey, -1);
    if (row < 0) {
        dropEditor();
        return;
    }
    const QRect part = partOf(row, rowRect(row));
    m_editor->setGeometry(shapeAt(part.width()).area.translated(part.topLeft()));
}

// Nothing is lost by closing: each accepted keystroke is already in the card's edit. Calling it
// with no editor open does nothing.
void PhotoReviewView::dropEditor()
{
    if (m_editKey < 0)
        return;
    m_editKey = -1;
    m_editor->hide();
    viewport()->update();
}

// Runs when the view is resized or laid out anew, the moments at which the card under an open
// editor may have moved.
void PhotoReviewView::updateGeometries()
{
    PaintedRowsView::updateGeometries();
    placeEditor();
}

void PhotoReviewView::changeEvent(QEvent *event)
{
    PaintedRowsView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The cached sizes were measured with the old font or style. A width of -1 matches no real
        // part, as partOf() gives at least 1, so the next use measures again.
        m_shape.width = -1;
        m_projectHeight = m_dayHeight = -1;
    }
}

} // namespace vx::supervision

// ---------------------------------------------------------------- screen

ProjectImageScreen::ProjectImageScreen(QString user, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectImageScreen"));
    QBoxLayout *body = nullptr;
    auto *header = vx::ui::addPageHeader(this, QStringLiteral("Hình ảnh dự án"), &body);
    QFont f = header->titleLabel()->font();
    f.setBold(true);
    header->titleLabel()->setFont(f);
    m_syncButton = header->addAction(phd::syncIcon(false), QStringLiteral("Đồng bộ dữ liệu"));
    m_syncButton->setObjectName(QStringLiteral("syncButton"));
    // setSyncing() finds this effect through the button and animates its opacity.
    auto *fade = new QGraphicsOpacityEffect(m_syncButton);
    m_syncButton->setGraphicsEffect(fade);
    connect(m_syncButton, &QToolButton::clicked, this, [this] {
        if (!m_syncing)
            vx::detach(syncImagesFromServer());
    });

    auto *host = new QWidget(this);
    // The order of the pages matters, since the rest of the screen picks them by number: 0 busy, 1
    // no photos, 2 the list.
    m_stack = new QStackedLayout(host);
    auto *busy = new QWidget(host);
    busy->setObjectName(QStringLiteral("photoBusy"));
    auto *bl = new QVBoxLayout(busy);
    auto *bar = new QProgressBar(busy);
    // A range of 0 to 0 makes Qt show a moving bar without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    bl->addStretch();
    bl->addWidget(bar, 0, Qt::AlignCenter);
    bl->addStretch();
    m_stack->addWidget(busy);
    auto *empty = vx::ui::plainLabel(QStringLiteral("Không có hình ảnh"), host);
    empty->setObjectName(QStringLiteral("emptyLabel"));
    empty->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(empty);
    m_view = new vx::supervision::PhotoReviewView(host);
    m_stack->addWidget(m_view);
    connect(m_view, &vx::supervision::PhotoReviewView::updateRequested, this,
        [this](int project, int day, int photo, const HinhAnhZaloModel &edited) {
            vx::detach(sendCard(project, day, photo, edited));
        });
    body->addWidget(host, 1);
    // Set before start(), which runs at once up to its first wait and may begin a sync that reads
    // the user. Button, stack and view must exist by then for the same reason.
    m_user = std::move(user);
    vx::detach(start());
}

// Shows what the table already holds without waiting for the backend; a sync started here reloads
// the list itself once it has stored its photos.
QCoro::Task<> ProjectImageScreen::start()
{
    const auto synced = vx::prefs::store().getBool(phd::SyncedKey);
    // True only for a stored true: a flag that was never set and one set to false both start the
    // sync.
    if (synced != true)
        vx::detach(syncImagesFromServer());
    co_await loadData();
}

// Called at both ends of a sync. Each call swaps the icon and fades the button from 0.3 to full
// opacity in 300 ms; the animation deletes itself when it stops.
void ProjectImageScreen::setSyncing(bool on)
{
    m_syncing = on;
    m_syncButton->setEnabled(!on);
    m_syncButton->setIcon(phd::syncIcon(on));
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_syncButton->graphicsEffect())) {
        auto *anim = new QPropertyAnimation(fade, "opacity", m_syncButton);
        anim->setDuration(300);
        anim->setStartValue(0.3);
        anim->setEndValue(1.0);
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

// Reads the table and shows it, with the busy page up meanwhile. The screen may be closed during
// the wait, so no member is touched after it until the pointer has been checked.
QCoro::Task<> ProjectImageScreen::loadData()
{
    QPointer<ProjectImageScreen> self(this);
    m_loading = true;
    m_stack->setCurrentIndex(0);
    std::optional<QString> failure;
    QList<HinhAnhZaloModel> records;
    try {
        records = co_await DBHelper::instance().getAllHinhAnhZalo();
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    m_loading = false;
    // A failed read leaves the former records in place, and showGroups() then shows those again,
    // or the empty page if there were none. loaded() is emitted in both cases.
    if (failure) {
        qCInfo(lcSupervision).noquote() << "Error loading data: " + *failure;
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->showSnackBar(QStringLiteral("Lỗi tải ảnh: ") + *failure);
    } else {
        m_records = records;
        m_groups = vx::supervision::groupPhotos(records);
    }
    showGroups();
    Q_EMIT loaded();
}

void ProjectImageScreen::showGroups()
{
    // Every load shows the sections folded again, the cards' edits dropped.
    m_view->setGroups(m_records.isEmpty() ? QList<vx::supervision::PhotoProject> {} : m_groups);
    m_stack->setCurrentIndex(m_records.isEmpty() ? 1 : 2);
}

QCoro::Task<> ProjectImageScreen::sendCard(int project, int day, int photo, HinhAnhZaloModel record)
{
    // The button is held while its write runs; a reload in between draws
    // fresh cards, which the end of this write leaves alone.
    QPointer<vx::supervision::PhotoReviewView> view(m_view);
    const int generation = m_view->generation();
    m_view->setWriting(project, day, photo, true);
    co_await updateImageRecord(std::move(record));
    // After a success the reload may already have replaced the cards and cleared the marks. After
    // a failure the generation is normally unchanged, so the button comes back with the user's
    // edit still on the card.
    if (view && view->generation() == generation)
        view->setWriting(project, day, photo, false);
}

QCoro::Task<> ProjectImageScreen::syncImagesFromServer()
{
    QPointer<ProjectImageScreen> self(this);
    if (m_user.isEmpty()) {
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->showSnackBar(QStringLiteral("Chưa đăng nhập."));
        co_return;
    }
    // No wait lies between this test and setSyncing(true), so two calls cannot both get past it.
    if (m_syncing)
        co_return;
    setSyncing(true);
    std::optional<QString> failure;
    try {
        // Held from before the request until the photos are stored. updateImageRecord() takes the
        // same lock, so an update cannot slip in between the reply and its storing and be
        // overwritten by older values.
        vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("hinhanhzalo"));
        const QUrl url = vx::backendUrl(vx::supervision::userPath("/hinhanhzalo/", m_user));
        vx::data::FetchRule fetch;
        fetch.anonymous = true;
        fetch.timeout = vx::http::NoTimeout;
        fetch.only200 = true;
        fetch.refusedText = [](const vx::http::Response &response) {
            return QStringLiteral("Exception: Failed to load data from server: %1")
                .arg(response.status);
        };
        const QByteArray body = co_await vx::data::fetchList(url, fetch);
        // A body that is not JSON fails with its decoding error; any other
        // reply but a list fails the step: nothing is stored, no stamp.
        if (!vx::data::json::opensList(body))
            vx::supervision::decodeJson(body);
        const QByteArray list = vx::data::listReply(body);
        {
            vx::data::json::KeyPlan plan;
            for (const vx::data::Field<HinhAnhZaloModel> &f : HinhAnhZaloModel::fields())
                plan.add(f.key());
            // A photo without a UID gets one of its own, so a record is an
            // object with at least one photo field: an error notice in the
            // list, {} or an element that is no object is left out, and a
            // list without one photo stores nothing and fails.
            const auto usable = vx::data::UsableElement::of<HinhAnhZaloModel>(plan, {});
            QList<HinhAnhZaloModel> records;
            const auto add = [&](qsizetype, const vx::data::json::ObjectView &object) {
                if (const auto r = vx::supervision::photoFromServer(object.toMap()))
                    records << *r;
            };
            vx::data::forEachUsableElement(list, plan, usable, add, QStringLiteral("hinhanhzalo"));
            const qsizetype count = records.size();
            co_await DBHelper::instance().batchInsertHinhAnhZalo(records);
            // Given back before the reload, so that a waiting card update need not wait for the
            // list to be read and drawn.
            lock.unlock();
            // Reached only after the insert has succeeded. An error above jumps to the handler and
            // leaves the flag as it was, so a first sync that failed is tried again when the
            // screen next opens. It is set even if the screen has been closed, as the photos are
            // stored all the same.
            vx::prefs::setBool(phd::SyncedKey, true);
            if (self) {
                co_await loadData();
                if (self)
                    if (vx::Navigator *nav = vx::Navigator::of(this))
                        nav->showSnackBar(
                            QStringLiteral("Đồng bộ thành công %1 ảnh").arg(count));
            }
        }
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    // The failure is logged even without a screen; the message needs one.
    if (failure) {
        qCInfo(lcSupervision).noquote() << "Error syncing with server: " + *failure;
        if (self)
            if (vx::Navigator *nav = vx::Navigator::of(this))
                nav->showSnackBar(QStringLiteral("Lỗi đồng bộ với server: ") + *failure);
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, so the button can be used again either way. The
    // early returns above emit no synced().
    setSyncing(false);
    Q_EMIT synced();
}

// Writes a card's area and importance to the table, then posts them, all under the table lock. The
// outcome is collected in failure and reported once the lock has been released.
QCoro::Task<> ProjectImageScreen::updateImageRecord(HinhAnhZaloModel record)
{
    QPointer<ProjectImageScreen> self(this);
    // An area of 75 characters from the backend is cut to 60 here, even if the user changed only
    // the switch.
    const QString area = record.khuVuc.value_or(QString()).left(phd::AreaLimit);
    const QVariant quanTrong = record.quanTrong ? QVariant(*record.quanTrong) : QVariant();
    std::optional<QString> failure;
    try {
        const vx::RunningWrite running;
        // Held until the backend has the change: a download answered before
        // it would put the old area back.
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("hinhanhzalo"));
        const QByteArray path = phd::photoPath("/hinhanhzaloupdate/", record.uid);
        // One map feeds both the table and the post, so the two get the same values. A missing
        // importance goes as a null, not as "0".
        vx::data::ColumnMap values { { QStringLiteral("KhuVuc"), area },
            { QStringLiteral("QuanTrong"), quanTrong } };
        co_await DBHelper::instance().updateHinhAnhZalo(record.uid, values);
        const auto response = co_await vx::supervision::postJson(running, path, values.toJson());
        // Any other status counts as a failure, 201 and 204 included. The table row has been
        // written by then and keeps the new values.
        if (response.status != 200)
            throw vx::HttpError(response.status, response.body,
                QStringLiteral("Exception: Failed to update on server: %1").arg(response.status));
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure)
        qCInfo(lcSupervision).noquote() << "Error updating record: " + *failure;
    if (!self)
        co_return;
    vx::Navigator *nav = vx::Navigator::of(this);
    if (failure) {
        if (nav)
            nav->showSnackBar(QStringLiteral("Lỗi: ") + *failure);
        // No reload follows a failure, so the card keeps its edit and can be sent again.
        Q_EMIT updated(false);
        co_return;
    }
    if (nav)
        nav->showSnackBar(QStringLiteral("Cập nhật thành công"));
    // Started without waiting for it: updated(true) reports the finished write, and loaded()
    // follows when the list has been read again.
    vx::detach(loadData());
    Q_EMIT updated(true);
}
