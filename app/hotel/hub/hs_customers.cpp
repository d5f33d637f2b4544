/*
 * Downloads the hotel customers and their contacts into local tables, filters and orders the
 * customer list, and paints the cards of draft and stored contacts. A sync takes its table's lock,
 * reads the whole reply on a worker thread and replaces the table only when the reply holds rows.
 * The list functions work on the rows handed to them and keep no state of their own. On the card
 * side, each model holds the contacts and its delegate measures, paints and gives the clickable
 * rectangles. Size, painting and rectangles must come from the same fonts and gaps, or text is cut
 * off and clicks land beside what is drawn.
 */
#include "hotel/hub/hs_customers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <exception>
#include <utility>

#include "core/backend_url.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/off_thread.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "hotel/hub/hs_pane_screens.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "hotel/hub/hs_contact_cards.h"
#include <QAbstractItemView>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include "hotel/hub/hs_card_view.h"

Q_LOGGING_CATEGORY(lcHotelCustomers, "vx.hotel.customers")

namespace vx::hotel {

using data::KhachHangContactModel;
using data::KhachHangModel;

// The stored setting is either a JSON object with a "username" or the bare name itself: both
// {"username":"an"} and the plain text an give "AN". The credentials' user is asked only when the
// setting is absent or empty.
QString customerListUser()
{
    const auto stored = platform::Registry::get<platform::Preferences>().getString(QStringLiteral("current_user"));
    if (stored && !stored->isEmpty()) {
        QJsonParseError error {};
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) {
            const QJsonValue name = doc.object().value(QStringLiteral("username"));
            // An object without a text "username" gives the empty name; it falls back neither to
            // the raw setting nor to the credentials.
            return name.isString() ? name.toString().toUpper() : QString();
        }
        return stored->toUpper();
    }
    return credentialsUser().toUpper();
}

namespace {

// The reply read into rows on a worker thread, so that the other list's
// download goes on meanwhile; a failure comes back here as itself.
template<class M>
QCoro::Task<data::TableRows> readCustomerRows(QByteArray body, QString table)
{
    // The lambda owns the body and the table name, so the worker thread reads nothing that lives
    // in this coroutine's frame.
    auto read = [body = std::move(body), table = std::move(table)] {
        return data::tableRowsFromReply<M>(body, table, {QStringLiteral("uid")});
    };
    QCoro::Task<data::TableRows> reading = runOffThread(std::move(read));
    data::TableRows rows = co_await std::move(reading);
    co_return rows;
}

// The parameters are taken by value because the coroutine is suspended during the request, when
// the temporaries its callers passed are already gone. `name` appears in the log and error texts,
// while `table` is what is locked and replaced.
template<class M>
QCoro::Task<> downloadCustomers(QString path, QString user, QString name, QString table)
{
    // Held until the coroutine ends, so it covers the request, the reading and the replacement,
    // and is released on a throw as well.
    const data::TableLock lock = co_await data::lockTable(table);
    const QUrl url = backendUrl(path.toUtf8() + http::encodeComponent(user));
    qCInfo(lcHotelCustomers).noquote() << "Requesting " + url.path(QUrl::FullyEncoded);
    http::Headers headers {{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    const http::Response response = co_await http::get(url, headers);
    // The throw comes before any write, so a failed request leaves the rows of the last sync in
    // place.
    if (response.status != 200)
        throw HttpError(response.status, response.body,
            QStringLiteral("Failed to sync %1 data: %2").arg(name).arg(response.status));
    // Every element is read before the table is touched.
    data::TableRows rows = co_await readCustomerRows<M>(response.body, table);
    qCInfo(lcHotelCustomers).noquote() << QStringLiteral("Received %1 %2 records").arg(rows.rowCount()).arg(name);
    // A reply without records also keeps the stored rows: an empty list never clears the table.
    if (rows.rowCount() == 0)
        co_return;
    rows.insertPlain();
    std::vector<data::TableRows> tables;
    // Moved in one by one, because a braced initialiser list would copy all the rows.
    tables.push_back(std::move(rows));
    co_await data::replaceTables(std::move(tables));
}

QString textOf(const std::optional<QString> &v) { return v.value_or(QString()); }

// `needle` must already be in lower case, since only the field is lowered here. A null field
// matches nothing.
bool customerContains(const std::optional<QString> &field, const QString &needle)
{
    return field && field->toLower().contains(needle);
}

// Gives a reference into `c`, so the customer must outlive the result. A key that is not one of
// the three tested gives the project name field, `tenDuAn`, which makes that the default sort.
const std::optional<QString> &customerField(const KhachHangModel &c, const QString &field)
{
    if (field == customers::KeyRegion)
        return c.vungMien;
    if (field == customers::KeyCategory)
        return c.phanLoai;
    if (field == QLatin1String("loaiHinh"))
        return c.loaiHinh;
    return c.tenDuAn;
}

} // namespace

QCoro::Task<> syncKhachHang(QString user)
{
    return downloadCustomers<KhachHangModel>(
        QStringLiteral("/hotelkhachhang/"), user, QStringLiteral("KhachHang"), QStringLiteral("KhachHang"));
}

QCoro::Task<> syncKhachHangContact(QString user)
{
    return downloadCustomers<KhachHangContactModel>(QStringLiteral("/hotelkhachhangcontact/"), user,
        QStringLiteral("KhachHangContact"), QStringLiteral("KhachHangContact"));
}

// Only the presence of text counts, not what it says. shownCustomers puts these customers first.
bool isMarked(const KhachHangModel &customer)
{
    return customer.danhDau && !customer.danhDau->isEmpty();
}

// Works in three steps: drop the rows that fail the filter or the search, sort the rest, then lift
// the marked ones to the front. The sort direction does not affect the last step: with C marked,
// the names A, B, C come out as C, A, B ascending and C, B, A descending.
QList<KhachHangModel> shownCustomers(const QList<KhachHangModel> &all, const CustomerQuery &query)
{
    const QString needle = query.search.toLower();
    QList<KhachHangModel> out;
    for (const KhachHangModel &c : all) {
        // The filter is one text compared exactly, case included, with three fields; one match is
        // enough. A null field never equals it, so a customer with all three null shows only under
        // customers::All.
        if (query.filter != customers::All && c.phanLoai != query.filter && c.loaiHinh != query.filter
            && c.vungMien != query.filter)
            continue;
        // The search accepts a customer when any of the five fields contains the text in any
        // letter case; an empty search lets everyone through.
        if (!needle.isEmpty() && !customerContains(c.tenDuAn, needle) && !customerContains(c.tenKyThuat, needle)
            && !customerContains(c.tenRutGon, needle) && !customerContains(c.diaChi, needle)
            && !customerContains(c.soDienThoai, needle))
            continue;
        out << c;
    }
    const QString key = query.sortKey;
    const bool ascending = query.ascending;
    // Stands in for a missing or invalid update time, so such customers come first in ascending
    // order and last in descending order.
    const QDateTime start1900(QDate(1900, 1, 1), QTime(0, 0));
    // Descending order swaps the operands instead of negating the result, because the comparison
    // must stay strict: equal keys have to give false both ways. Together with the stable sort,
    // ties keep their incoming order in either direction.
    std::stable_sort(out.begin(), out.end(), [&](const KhachHangModel &a, const KhachHangModel &b) {
        if (key == customers::KeyUpdated) {
            const QDateTime da = a.ngayCapNhatCuoi && a.ngayCapNhatCuoi->isValid() ? a.ngayCapNhatCuoi->at : start1900;
            const QDateTime db = b.ngayCapNhatCuoi && b.ngayCapNhatCuoi->isValid() ? b.ngayCapNhatCuoi->at : start1900;
            return ascending ? da < db : db < da;
        }
        // Code unit by code unit, case-sensitive: no locale collation.
        const QString ta = textOf(customerField(a, key));
        const QString tb = textOf(customerField(b, key));
        return ascending ? ta < tb : tb < ta;
    });
    // Two passes over the sorted rows, marked first and then the others, keep the sorted order
    // inside each group.
    QList<KhachHangModel> ordered;
    ordered.reserve(out.size());
    for (const KhachHangModel &c : out)
        if (isMarked(c))
            ordered << c;
    for (const KhachHangModel &c : out)
        if (!isMarked(c))
            ordered << c;
    return ordered;
}

// The chip for everything comes first, then the categories, then the regions, each group in the
// order its values first appear in `all`. Null and empty values give no chip.
QStringList filterChips(const QList<KhachHangModel> &all)
{
    QStringList chips {customers::All};
    // Pointers to members let one loop read both fields; their order here is the order of the
    // chips.
    for (const auto field : {&KhachHangModel::phanLoai, &KhachHangModel::vungMien}) {
        QSet<QString> seen;
        for (const KhachHangModel &c : all) {
            const std::optional<QString> &v = c.*field;
            if (v && !v->isEmpty() && !seen.contains(*v)) {
                seen.insert(*v);
                chips << *v;
            }
        }
    }
    return chips;
}

// Unlike filterChips, the result is sorted by code unit. The field name is resolved by
// customerField, so an unknown one gives the project names.
QStringList uniqueValues(const QList<KhachHangModel> &all, const QString &field)
{
    QSet<QString> seen;
    QStringList out;
    for (const KhachHangModel &c : all) {
        const std::optional<QString> &v = customerField(c, field);
        if (v && !v->isEmpty() && !seen.contains(*v)) {
            seen.insert(*v);
            out << *v;
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Each limit belongs to the wider layout: 599 gives one column, 600 gives two, and 1500 or more
// gives five.
int customerColumns(int width)
{
    if (width < 600)
        return 1;
    if (width < 900)
        return 2;
    if (width < 1200)
        return 3;
    if (width < 1500)
        return 4;
    return 5;
}

// A user may add customers only when at least one customer in `all` is already theirs, ignoring
// letter case. An empty list therefore gives false.
bool canAddCustomers(const QString &user, const QList<KhachHangModel> &all)
{
    if (user.isEmpty())
        return false;
    const QString me = user.toUpper();
    for (const KhachHangModel &c : all)
        if (c.nguoiDung && !c.nguoiDung->isEmpty() && c.nguoiDung->toUpper() == me)
            return true;
    return false;
}

// Only the customer's own user may edit it, compared in upper case; an empty name on either side
// refuses. Every call writes a log line, so avoid calling it for each row while painting.
bool canEditCustomer(const QString &user, const KhachHangModel &customer)
{
    const bool can = !user.isEmpty() && customer.nguoiDung && !customer.nguoiDung->isEmpty()
        && user.toUpper() == customer.nguoiDung->toUpper();
    qCInfo(lcHotelCustomers).noquote() << "Can edit customer: " + user + " vs " + textOf(customer.nguoiDung) + " -> "
            + (can ? QStringLiteral("yes") : QStringLiteral("no"));
    return can;
}

// The region decides both the letter and the colour: "Bắc" gives "B" on blue, "Trung" gives "T" on
// red, any other text its first letter on green, and no region a grey "?".
CustomerAvatar customerAvatar(const std::optional<QString> &region)
{
    if (!region || region->isEmpty())
        return {QStringLiteral("?"), QColor(0x9E, 0x9E, 0x9E)};
    const QString lower = region->toLower();
    QColor colour(0x4C, 0xAF, 0x50);
    if (lower == QStringLiteral("bắc"))
        colour = QColor(0x21, 0x96, 0xF3);
    else if (lower == QStringLiteral("trung"))
        colour = QColor(0xF4, 0x43, 0x36);
    return {region->left(1).toUpper(), colour};
}

// Missing parts are left out before joining, so no separator is left dangling: user "AN", no
// category and site kind "Villa" give "AN • Villa".
QString customerSubtitle(const KhachHangModel &customer)
{
    QStringList parts;
    for (const auto *v : {&customer.nguoiDung, &customer.phanLoai, &customer.loaiCongTrinh})
        if (*v && !(*v)->isEmpty())
            parts << **v;
    return parts.join(QStringLiteral(" • "));
}

} // namespace vx::hotel

// ---------------------------------------------------------------- contact cards (hs_contact_cards.h)

namespace vx::hotel {
namespace {

constexpr int contactCardGap = 3; // above and below each card
constexpr int contactDraftPad = 12;
// The side of each button square, and also the least content height of a draft card, so that the
// buttons fit beside a single line of text.
constexpr int contactDraftButton = 32;
constexpr int contactDraftButtonGap = 4;

QFont contactPixelFont(const QFont &base, int px, bool bold = false)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// A line's height in a font of `px` pixels, measured once per font: the
// delegates ask for thousands of rows' heights.
int contactLineHeight(const QFont &base, int px, bool bold = false)
{
    // The key joins the base font's own key with the size and a weight letter, ending in "/14b"
    // for 14 pixels bold, so a changed base font gets new entries instead of stale heights. The
    // map has no lock, so call this from the GUI thread only.
    static QHash<QString, int> heights;
    const QString key = base.key() + QLatin1Char('/') + QString::number(px) + (bold ? u'b' : u'n');
    auto it = heights.constFind(key);
    if (it == heights.constEnd())
        it = heights.insert(key, QFontMetrics(contactPixelFont(base, px, bold)).height());
    return it.value();
}

// The viewport is preferred because a size hint can be asked for before the option's rectangle
// holds the real cell width.
int contactViewWidth(const QStyleOptionViewItem &option)
{
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        return view->viewport()->width();
    return option.rect.width();
}

QString contactText(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// The moment is turned to local time before it is formatted, so the day can move: 20:00 UTC on 1
// May shows as 2 May at UTC+7. A missing or invalid moment gives the empty text.
QString contactDateText(const std::optional<data::DateTime> &value, const QString &pattern)
{
    if (!value || !value->isValid())
        return {};
    return value->at.toLocalTime().toString(pattern);
}

QPainterPath contactCardPath(const QRect &card, qreal radius = 8)
{
    QPainterPath path;
    // The half-pixel inset puts the centre of a one-pixel pen in the middle of the pixels, so the
    // border stays sharp and within the card.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    return path;
}

// The card of a cell, and its focus ring when it is the view's current one.
void contactPaintCard(QPainter *p, const QStyleOptionViewItem &option, const QRect &card, const QColor &fill)
{
    const QPainterPath path = contactCardPath(card);
    p->fillPath(path, fill);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    p->setPen(QPen(focused ? QColor(0x1E, 0x88, 0xE5) : QColor(0xE0, 0xE0, 0xE0), focused ? 2 : 1));
    p->drawPath(path);
}

// Gives the empty text when the draft has neither phone nor email, which is how paint knows to
// skip the line.
QString contactReachOf(const KhachHangContactDraft &d)
{
    QStringList reach;
    if (!d.soDienThoai.isEmpty())
        reach << d.soDienThoai;
    if (!d.email.isEmpty())
        reach << d.email;
    return reach.join(QStringLiteral(" • "));
}

} // namespace

// ---------------------------------------------------------------- drafts

void ContactDraftModel::setDrafts(QList<KhachHangContactDraft> drafts)
{
    // The reset brackets make attached views drop their old indexes and ask for rows and sizes
    // again; changing the list outside them would leave views with stale rows.
    beginResetModel();
    m_drafts = std::move(drafts);
    endResetModel();
}

int ContactDraftModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_drafts.size());
}

QVariant ContactDraftModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_drafts.size())
        return {};
    const KhachHangContactDraft &d = m_drafts.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return d.hoTen;
    case Qt::AccessibleTextRole:
        return QStringList({ d.hoTen, d.chucDanh, contactReachOf(d) }).join(u'\n');
    case ContactTitleRole:
        return d.chucDanh;
    case ContactReachRole:
        return contactReachOf(d);
    default:
        return {};
    }
}

// The positions in the returned list are the area numbers that paint compares with EditArea and
// DeleteArea, so the order must not change. For a 400 by 60 cell at the origin the card spans y 3
// to 56, both buttons start at y 14, the bin at x 356 and the pencil at x 320. The "+ 1" is needed
// because QRect::right() is one less than the true edge.
QList<QRect> ContactDraftDelegate::areas(const QRect &cell)
{
    const QRect card = cell.adjusted(0, contactCardGap, 0, -contactCardGap);
    const int top = card.top() + (card.height() - contactDraftButton) / 2;
    const QRect remove(card.right() + 1 - contactDraftPad - contactDraftButton, top, contactDraftButton, contactDraftButton);
    const QRect edit(remove.left() - contactDraftButtonGap - contactDraftButton, top, contactDraftButton, contactDraftButton);
    return { edit, remove };
}

// Must add up the same lines as paint: the name at 14 pixels bold, then the title at 13 and the
// reach at 12, each only when present and after a gap of 4. With line heights of 20, 18 and 16
// this is 62, and the padding and card gaps make it 88. The cast requires the view to sit directly
// on a ContactDraftModel, with no proxy between.
QSize ContactDraftDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const ContactDraftModel *>(index.model());
    const KhachHangContactDraft &d = model->draft(index.row());
    int h = contactLineHeight(option.font, 14, true);
    if (!d.chucDanh.isEmpty())
        h += 4 + contactLineHeight(option.font, 13);
    if (!d.soDienThoai.isEmpty() || !d.email.isEmpty())
        h += 4 + contactLineHeight(option.font, 12);
    return { contactViewWidth(option), std::max(h, contactDraftButton) + 2 * 10 + 2 * contactCardGap };
}

void ContactDraftDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The painter is shared by all the cells, so pen, brush, font and render hints are put back at
    // the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect card = option.rect.adjusted(0, contactCardGap, 0, -contactCardGap);
    contactPaintCard(p, option, card, Qt::white);
    const QList<QRect> buttons = areas(option.rect);
    // The text ends one padding before the pencil button. In a 400-pixel cell it runs from x 12
    // for 296 pixels.
    const QRect textBox(card.left() + contactDraftPad, card.top() + 10,
        buttons.first().left() - contactDraftPad - card.left() - contactDraftPad, card.height() - 20);
    int y = textBox.top();
    // Draws one elided line and moves `y` down by its height plus 4, the same step sizeHint
    // counts. Optional lines are skipped by the callers below, so they leave no gap.
    const auto line = [&](const QString &s, const QFont &f, const QColor &c) {
        const QFontMetrics fm(f);
        p->setFont(f);
        p->setPen(c);
        p->drawText(QRect(textBox.left(), y, textBox.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
            fm.elidedText(s, Qt::ElideRight, textBox.width()));
        y += fm.height() + 4;
    };
    line(index.data(Qt::DisplayRole).toString(), contactPixelFont(option.font, 14, true), QColor(0x21, 0x21, 0x21));
    const QString title = index.data(ContactTitleRole).toString();
    if (!title.isEmpty())
        line(title, contactPixelFont(option.font, 13), QColor(0x42, 0x42, 0x42));
    const QString reach = index.data(ContactReachRole).toString();
    if (!reach.isEmpty())
        line(reach, contactPixelFont(option.font, 12), QColor(0x75, 0x75, 0x75));

    // Null when the delegate is used in another kind of view; the buttons are then painted in
    // their resting look.
    const auto *view = qobject_cast<const CardView *>(option.widget);
    const QColor ink[] = { QColor(0x45, 0x5A, 0x64), QColor(0xD3, 0x2F, 0x2F) };
    for (int a = 0; a < buttons.size(); ++a) {
        // The area is 32 pixels square, but the frame drawn in it is inset to 27 by 21 and the
        // icon to 12 by 12.
        const QRect r = buttons.at(a);
        const bool hot = view && view->hoveredRow() == index.row() && view->hoveredArea() == a;
        const bool down = view && view->pressedArea(index.row()) == a;
        // A small framed button, as a tool button looks.
        const QRectF frame = QRectF(r).adjusted(2.5, 5.5, -2.5, -5.5);
        p->setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1));
        // Pressed wins over hovered, and only the hovered delete button gets the red tint.
        p->setBrush(down ? QColor(0xE0, 0xE0, 0xE0) : hot ? (a == DeleteArea ? QColor(0xFF, 0xEB, 0xEE) : QColor(0xEC, 0xEF, 0xF1))
                                                          : QColor(0xFA, 0xFA, 0xFA));
        p->drawRoundedRect(frame, 3, 3);
        const QRectF g = QRectF(r).adjusted(10, 10, -10, -10);
        p->setPen(QPen(ink[a], 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p->setBrush(Qt::NoBrush);
        if (a == EditArea) {
            // A pencil: its body on the diagonal and the line it writes.
            p->drawLine(QPointF(g.left() + 2, g.bottom() - 2), QPointF(g.right() - 1, g.top() + 1));
            p->drawLine(QPointF(g.left() + 2, g.bottom() - 2), QPointF(g.left() + 1, g.bottom()));
            p->drawLine(QPointF(g.left(), g.bottom() + 1), QPointF(g.right(), g.bottom() + 1));
        } else {
            // A bin: lid, handle and body with two ribs.
            p->drawLine(QPointF(g.left(), g.top() + 2), QPointF(g.right(), g.top() + 2));
            p->drawLine(QPointF(g.center().x() - 2, g.top()), QPointF(g.center().x() + 2, g.top()));
            QPainterPath bin;
            bin.moveTo(g.left() + 2, g.top() + 4);
            bin.lineTo(g.left() + 3, g.bottom());
            bin.lineTo(g.right() - 3, g.bottom());
            bin.lineTo(g.right() - 2, g.top() + 4);
            p->drawPath(bin);
            p->drawLine(QPointF(g.center().x() - 1.5, g.top() + 6), QPointF(g.center().x() - 1.5, g.bottom() - 2));
            p->drawLine(QPointF(g.center().x() + 1.5, g.top() + 6), QPointF(g.center().x() + 1.5, g.bottom() - 2));
        }
    }
    p->restore();
}

// ---------------------------------------------------------------- stored

namespace {

constexpr int contactStoredPad = 10;
constexpr int contactAvatar = 40;
constexpr int contactLabelWidth = 100;

// The rectangles are in the coordinates of the cell given. `rows` and `labels` run parallel to the
// list contactDetailRows gives, and `title` stays a null rectangle when there is no job title.
struct StoredContactGeometry {
    QRect card, avatar, name, title;
    QList<QRect> rows; // the value of each detail row
    QList<QRect> labels;
    int height = 0;
};

// The one layout behind areas, sizeHint and paint. The height comes from the content and never
// from the cell's height. With a 20-pixel name, a 16-pixel title and two 16-pixel rows the content
// is 20 + 18 + 40 = 78 and the height 104; a name alone is raised to the avatar's 40, giving 66.
StoredContactGeometry contactLayOutStored(const data::KhachHangContactModel &c, const QRect &cell, const QFont &base)
{
    StoredContactGeometry g;
    g.card = cell.adjusted(0, contactCardGap, 0, -contactCardGap);
    const int nameHeight = contactLineHeight(base, 15, true), smallHeight = contactLineHeight(base, 12);
    const int left = g.card.left() + contactStoredPad + contactAvatar + contactStoredPad;
    // In a 400-pixel cell the text starts at x 60 and is 330 wide, leaving 230 for a value beside
    // its label. The lower bounds of 40 here and 20 for the values keep the rectangles from
    // turning negative in a very narrow view.
    const int width = std::max(40, g.card.right() + 1 - contactStoredPad - left);
    g.avatar = QRect(g.card.left() + contactStoredPad, g.card.top() + contactStoredPad, contactAvatar, contactAvatar);
    int y = g.card.top() + contactStoredPad;
    g.name = QRect(left, y, width, nameHeight);
    y += nameHeight;
    if (c.chucDanh && !c.chucDanh->isEmpty()) {
        y += 2;
        g.title = QRect(left, y, width, smallHeight);
        y += smallHeight;
    }
    // Labels are bold and values are not, so a row takes the taller of the two fonts.
    const int rowHeight = std::max(smallHeight, contactLineHeight(base, 12, true));
    // As many rows as contactDetailRows gives, counted without building them.
    const bool any = !contactText(c.gioiTinh).isEmpty() || !contactText(c.soDienThoai).isEmpty()
        || !contactText(c.email).isEmpty() || !contactText(c.nguonGoc).isEmpty();
    // Must stay in step with contactDetailRows, because areas and paint use its positions to index
    // `rows` and `labels`. Gender, phone and a valid creation date count as 3; a creation date
    // alone counts as 0.
    const int rows = !any ? 0
                          : int(!contactText(c.gioiTinh).isEmpty()) + int(!contactText(c.soDienThoai).isEmpty())
            + int(!contactText(c.email).isEmpty()) + int(!contactText(c.nguonGoc).isEmpty())
            + int(c.ngayTao && c.ngayTao->isValid());
    for (int i = 0; i < rows; ++i) {
        y += 4;
        g.labels.append(QRect(left, y, contactLabelWidth, rowHeight));
        g.rows.append(QRect(left + contactLabelWidth, y, std::max(20, width - contactLabelWidth), rowHeight));
        y += rowHeight;
    }
    const int content = std::max(y - (g.card.top() + contactStoredPad), contactAvatar);
    g.height = content + 2 * contactStoredPad + 2 * contactCardGap;
    return g;
}

} // namespace

QList<ContactDetailRow> contactDetailRows(const data::KhachHangContactModel &c)
{
    QList<ContactDetailRow> out;
    // The creation date only accompanies other details: without gender, phone, email or origin
    // there are no rows at all, even if a date is stored.
    if (contactText(c.gioiTinh).isEmpty() && contactText(c.soDienThoai).isEmpty() && contactText(c.email).isEmpty()
        && contactText(c.nguonGoc).isEmpty())
        return out;
    // Empty values add no row, so a position does not identify a field; the `phone` flag is what
    // marks the number for the delegate.
    const auto add = [&out](const QString &label, const QString &value, bool phone = false) {
        if (!value.isEmpty())
            out.append({ label, value, phone });
    };
    add(QStringLiteral("Giới tính:"), contactText(c.gioiTinh));
    add(QStringLiteral("Điện thoại:"), contactText(c.soDienThoai), true);
    add(QStringLiteral("Email:"), contactText(c.email));
    add(QStringLiteral("Nguồn gốc:"), contactText(c.nguonGoc));
    add(QStringLiteral("Ngày tạo:"), contactDateText(c.ngayTao, QStringLiteral("dd/MM/yyyy")));
    return out;
}

void StoredContactModel::setContacts(QList<data::KhachHangContactModel> contacts)
{
    beginResetModel();
    m_contacts = std::move(contacts);
    endResetModel();
}

int StoredContactModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_contacts.size());
}

QVariant StoredContactModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_contacts.size())
        return {};
    const data::KhachHangContactModel &c = m_contacts.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return c.hoTen.value_or(QStringLiteral("Không có tên"));
    case ContactTitleRole:
        return contactText(c.chucDanh);
    case ContactRowsRole: {
        QStringList rows;
        for (const ContactDetailRow &r : contactDetailRows(c))
            rows << r.label + r.value;
        return rows;
    }
    case ContactPhoneRole:
        // Looks for the flagged row, so the number is found wherever it stands; a contact without
        // one gives the empty text.
        for (const ContactDetailRow &r : contactDetailRows(c))
            if (r.phone)
                return r.value;
        return QString();
    case Qt::AccessibleTextRole: {
        QStringList all { c.hoTen.value_or(QStringLiteral("Không có tên")), contactText(c.chucDanh) };
        for (const ContactDetailRow &r : contactDetailRows(c))
            all << r.label + QLatin1Char(' ') + r.value;
        return all.join(u'\n');
    }
    default:
        return {};
    }
}

// The list holds one rectangle either way, a null one when there is no phone row. The clickable
// part covers the number itself plus 2 pixels, not the whole column: a number 80 wide in a
// 230-pixel column gives 82, and a longer one stops at the column's edge.
QList<QRect> StoredContactDelegate::areas(const data::KhachHangContactModel &c, const QRect &cell, const QFont &base)
{
    const StoredContactGeometry g = contactLayOutStored(c, cell, base);
    const QList<ContactDetailRow> rows = contactDetailRows(c);
    const QFontMetrics fm(contactPixelFont(base, 12));
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).phone) {
            const QRect r = g.rows.at(i);
            return { QRect(r.left(), r.top(), std::min(r.width(), fm.horizontalAdvance(rows.at(i).value) + 2), r.height()) };
        }
    return { QRect() };
}

QSize StoredContactDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const StoredContactModel *>(index.model());
    const int width = contactViewWidth(option);
    // The cell height of 100 is a placeholder, as the layout's height depends only on the
    // width-independent content.
    return { width, contactLayOutStored(model->contact(index.row()), QRect(0, 0, width, 100), option.font).height };
}

void StoredContactDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = static_cast<const StoredContactModel *>(index.model());
    const data::KhachHangContactModel &c = model->contact(index.row());
    const StoredContactGeometry g = contactLayOutStored(c, option.rect, option.font);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    contactPaintCard(p, option, g.card, QColor(0xFA, 0xFA, 0xFA));
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x1E, 0x88, 0xE5));
    p->drawEllipse(g.avatar);
    // Read without the fallback name, so a contact with no name shows "?" in the circle rather
    // than the "K" of "Không có tên".
    const QString name = contactText(c.hoTen);
    p->setFont(contactPixelFont(option.font, 16, true));
    p->setPen(Qt::white);
    p->drawText(g.avatar, Qt::AlignCenter, name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper());

    const auto draw = [p](const QRect &r, const QString &s, const QFont &f, const QColor &colour) {
        p->setFont(f);
        p->setPen(colour);
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(f).elidedText(s, Qt::ElideRight, r.width()));
    };
    draw(g.name, c.hoTen.value_or(QStringLiteral("Không có tên")), contactPixelFont(option.font, 15, true),
        QColor(0x21, 0x21, 0x21));
    // The title's rectangle is valid only when the layout reserved a line for it.
    if (g.title.isValid())
        draw(g.title, contactText(c.chucDanh), contactPixelFont(option.font, 12), QColor(0x75, 0x75, 0x75));
    const QList<ContactDetailRow> rows = contactDetailRows(c);
    const auto *view = qobject_cast<const CardView *>(option.widget);
    for (int i = 0; i < rows.size(); ++i) {
        draw(g.labels.at(i), rows.at(i).label, contactPixelFont(option.font, 12, true), QColor(0x60, 0x7D, 0x8B));
        QFont value = contactPixelFont(option.font, 12);
        QColor ink(0x21, 0x21, 0x21);
        if (rows.at(i).phone) {
            value.setUnderline(true);
            // Hovering changes only the ink; the number is underlined at all times.
            const bool hot = view && view->hoveredRow() == index.row() && view->hoveredArea() == PhoneArea;
            ink = hot ? QColor(0x15, 0x65, 0xC0) : QColor(0x1E, 0x88, 0xE5);
        }
        draw(g.rows.at(i), rows.at(i).value, value, ink);
    }
    p->restore();
}

} // namespace vx::hotel
