/*
 * Shows two lists of one department value (BoPhan), the workers and the positions, each with a
 * form to add an entry and a painted roster to delete one. Both tabs work alike: the constructor
 * builds the page and starts a load, the load fills m_rows from the local database, and showRows
 * turns those rows into roster cards. A write goes to the backend first, then to the local table
 * under its lock, and then the list is loaded again. Write guards keep the form and the roster
 * held from the press until the write has ended, and a QPointer tells each coroutine after a wait
 * whether its tab still exists.
 */
#include "projects/supervision/staff_list_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>

#include "core/errors.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "data/table_lock.h"
#include "projects/supervision/supervision_support.h"
#include "session/http_client.h"
#include "session/user_credentials.h"
#include "ui/barrier_dialog.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"
#include "ui/write_guard.h"

using vx::data::DBHelper;

namespace vx::supervision {

// Works on textChanged, so text set by code is converted as well as typed text.
void makeUpperCaseInput(QLineEdit *input)
{
    // Calling setText inside the handler makes it run again. The nested run finds the text already
    // in upper case and does not set it, which ends the recursion: "ab" becomes "AB", and "AB" is
    // left alone.
    QObject::connect(input, &QLineEdit::textChanged, input, [input](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text)
            input->setText(upper);
        // setText already leaves the cursor at the end. Doing it in the unchanged case too means
        // that an edit in the middle of the text also moves the cursor to the end.
        input->setCursorPosition(int(input->text().size()));
    });
}

// RosterGap is the empty strip below each card and is part of the row's height. RosterDelete is
// the side of the square delete area.
constexpr int RosterGap = 6, RosterDelete = 36;

// Hands the base view a set of callbacks that look rows up in m_rows by index. The view's row
// count must therefore match m_rows, which setRows takes care of.
RosterView::RosterView(QWidget *parent)
    : PaintedRowsView(parent)
{
    setObjectName(QStringLiteral("rosterList"));
    setViewportMargins(8, 0, 8, 8);
    const QFont titleFont = vx::projects::paint::font(16), lineFont = vx::projects::paint::font(14);
    rowHeight = [=, this](int row, int) {
        // Adds the title and, for each further line, its height plus 2 pixels. The result is at
        // least the delete square, plus 8 pixels of padding above and below and the gap. With a
        // title of 20 and one line of 17 pixels: 20 + 19 = 39, then 39 + 16 + 6 = 61. With no
        // lines the square decides: 36 + 16 + 6 = 58.
        const int texts = QFontMetrics(titleFont).height()
            + int(m_rows.at(row).lines.size()) * (QFontMetrics(lineFont).height() + 2);
        return std::max(texts, RosterDelete) + 16 + RosterGap;
    };
    rowText = [this](int row) {
        return (QStringList { m_rows.at(row).title } + m_rows.at(row).lines).join(QLatin1Char('\n'));
    };
    paintRow = [=, this](QPainter &p, int row, const QRect &rect, bool) {
        const Row &r = m_rows.at(row);
        // Leaves the gap at the bottom unpainted. The area callback cuts the row in the same way,
        // so both see the same card.
        const QRect card = rect.adjusted(0, 0, 0, -RosterGap);
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        p.setBrush(Qt::white);
        // The half pixel puts the 1 pixel outline on pixel centres, so that it is not spread over
        // two rows of pixels.
        p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        const QRect inner = card.adjusted(16, 8, -8, -8);
        // Keeps the text 6 pixels clear of the delete square. For a card 300 wide starting at 0,
        // the inner rectangle covers 16 to 291, the text gets 276 - 36 - 6 = 234 pixels, and the
        // square starts at 256.
        const int width = inner.width() - RosterDelete - 6;
        int y = inner.top();
        y += vx::projects::paint::text(p, QRect(inner.left(), y, width, 0), r.title, titleFont,
            QColor(0x21, 0x21, 0x21), 1);
        // y moves on by the drawn height plus 2 pixels for each line. The 2 must stay equal to the
        // one in rowHeight, or the text no longer fits the height reserved for it.
        for (const QString &line : r.lines)
            y += 2
                + vx::projects::paint::text(p, QRect(inner.left(), y + 2, width, 0), line, lineFont,
                    QColor(0x61, 0x61, 0x61), 1);
        // Takes the rectangle from the area list instead of computing it again, so the symbol is
        // drawn where the tap counts. The name must be the one given in areas.
        const QRect del = areaRect(row, QStringLiteral("delete"));
        p.setFont(vx::projects::paint::font(20));
        p.setPen(QColor(0xF4, 0x43, 0x36));
        p.drawText(del, Qt::AlignCenter, QStringLiteral("🗑"));
    };
    areas = [](int, const QRect &rect) {
        // QRect::right() is left + width - 1, hence the + 1. For a card 300 wide starting at 0:
        // 299 - 8 - 36 + 1 = 256, so the square covers 256 to 291 and leaves 8 pixels to the
        // card's edge. Vertically it is centred, for example 9 pixels down in a card 55 high.
        const QRect card = rect.adjusted(0, 0, 0, -RosterGap);
        return QList<Area> { { QStringLiteral("delete"),
            QRect(card.right() - 8 - RosterDelete + 1, card.top() + (card.height() - RosterDelete) / 2,
                RosterDelete, RosterDelete),
            QStringLiteral("Xóa") } };
    };
    // Both tabs answer the tapped signal with the delete question and do not read its second
    // argument. Turning on row taps or adding another area needs a check there first.
    rowTaps = false;
}

// The rows are replaced before the count is announced, because the callbacks index m_rows with row
// numbers from the view.
void RosterView::setRows(QList<Row> rows)
{
    m_rows = std::move(rows);
    setRowCount(int(m_rows.size()));
}

namespace staff_lists_detail {

// The name in lower case, or an empty string when there are no current credentials. The add
// methods store it in the new record as nguoiDung.
QString signedInUser()
{
    const UserCredentials *c = UserCredentials::current();
    return c ? c->username().toLower() : QString();
}

// POST through the authenticated client with the object's JSON text as a JSON string.
QCoro::Task<> postAsText(const vx::RunningWrite &, QByteArray path, vx::data::ColumnMap object)
{
    // The unnamed parameter makes the caller hold a RunningWrite. It is a reference, so the
    // caller's object has to live until this task ends; the callers here await the task in the
    // same block.
    const QUrl url = vx::backendUrl(path);
    std::optional<JsonBody> body = JsonBody::stringLiteral(object);
    const vx::http::Headers headers { { "Content-Type", "application/json" } };
    const auto response = co_await AuthenticatedHttpClient::post(url, std::move(body), headers);
    // A status other than 200 becomes an exception, so a caller's local table change after this
    // await is skipped when the backend refuses.
    if (response.status != 200)
        throwServerReturned(response);
}

QString textOf(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QLatin1String(key));
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

// Uses the navigator around the widget, or else the root one. With neither, the message is dropped
// without an error. Without a colour, the navigator's own default applies.
void snack(const QWidget *from, const QString &text, std::optional<QColor> color = {})
{
    vx::Navigator *nav = vx::Navigator::of(from);
    if (!nav)
        nav = vx::Navigator::root();
    if (!nav)
        return;
    if (color)
        nav->showSnackBar(text, *color);
    else
        nav->showSnackBar(text);
}

QWidget *busyPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *l = new QVBoxLayout(page);
    auto *bar = new QProgressBar(page);
    // A range from 0 to 0 puts the bar into Qt's busy mode, which shows movement without a
    // percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    l->addStretch();
    l->addWidget(bar, 0, Qt::AlignCenter);
    l->addStretch();
    return page;
}

// The list area: a busy page and the painted roster.
vx::supervision::RosterView *buildListArea(QWidget *owner, QBoxLayout *body, QStackedLayout **stack)
{
    // The order of adding fixes the page numbers: 0 is the busy page and 1 the roster. The load
    // methods and showRows select pages by these numbers. The stack is handed back through the
    // pointer argument, the roster as the result.
    auto *host = new QWidget(owner);
    *stack = new QStackedLayout(host);
    (*stack)->addWidget(busyPage(host));
    auto *view = new vx::supervision::RosterView(host);
    (*stack)->addWidget(view);
    (*stack)->setCurrentIndex(1);
    body->addWidget(host, 1);
    return view;
}

QPushButton *greenButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setStyleSheet(QStringLiteral("QPushButton { background: #4CAF50; color: white; border: none;"
                                    " border-radius: 4px; padding: 10px 16px; font-size: 14px; }"));
    return b;
}

// "Xác nhận" with "Hủy" and "Xóa"; runs `onDelete` once, after "Xóa" closed
// it. `hold` keeps the list's buttons held while the question is up; a
// cancel gives them back, "Xóa" hands them on to `onDelete`'s write.
void confirm(QWidget *from, const QString &text, std::function<void()> onDelete,
    std::shared_ptr<vx::ui::WriteGuard> hold = {})
{
    // Without a navigator no question can be shown, and onDelete is not run.
    vx::Navigator *nav = vx::Navigator::of(from);
    if (!nav)
        return;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("confirmDelete"));
    dialog->setWindowTitle(QStringLiteral("Xác nhận"));
    auto *l = new QVBoxLayout(dialog);
    auto *title = vx::ui::plainLabel(QStringLiteral("Xác nhận"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    l->addWidget(title);
    auto *label = vx::ui::plainLabel(text, dialog);
    label->setObjectName(QStringLiteral("confirmText"));
    label->setWordWrap(true);
    l->addWidget(label);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *ok = new QPushButton(QStringLiteral("Xóa"), dialog);
    ok->setObjectName(QStringLiteral("deleteConfirmButton"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    l->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    // Shared by the two handlers below: the button handler sets it, and the finished handler reads
    // it to tell "Xóa" from a cancel.
    auto answered = std::make_shared<bool>(false);
    // The flag has to be set before accept(), because accept() emits finished at once and the
    // handler for it would otherwise give the buttons back just before the write starts. The flag
    // also makes a second click do nothing.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, ok, answered, onDelete = std::move(onDelete)] {
        if (*answered)
            return;
        *answered = true;
        ok->setEnabled(false);
        dialog->accept();
        onDelete();
    });
    // A cancel releases the guard explicitly, since the onDelete closure still owns a share of it
    // for as long as the button's connection exists. After "Xóa" only the dialog's own share is
    // dropped, and the write keeps the buttons held.
    QObject::connect(dialog, &QDialog::finished, dialog, [answered, hold]() mutable {
        if (!*answered && hold)
            hold->release();
        hold.reset();
    });
    nav->showDialog(dialog);
}

} // namespace staff_lists_detail
} // namespace vx::supervision

namespace sld = vx::supervision::staff_lists_detail;

// ---------------------------------------------------------------- staff

StaffListTab::StaffListTab(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("StaffListTab"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Danh sách công nhân"), &body);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 16, 16, 8);
    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("codeInput"));
    m_code->setPlaceholderText(QStringLiteral("Mã nhân viên mới"));
    m_code->setStyleSheet(QStringLiteral("padding: 8px; font-size: 14px;"));
    vx::supervision::makeUpperCaseInput(m_code);
    row->addWidget(m_code, 1);
    m_add = sld::greenButton(QStringLiteral("Thêm"), this);
    m_add->setObjectName(QStringLiteral("addButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { vx::detach(addNewStaff()); });
    row->addWidget(m_add);
    body->addLayout(row);
    // Sets m_stack as well as m_view, and both must exist before the load at the end of the
    // constructor.
    m_view = sld::buildListArea(this, body, &m_stack);
    // The row number is checked against the rows now shown before it is used as an index. The
    // roster itself is passed as the button to hold, so the whole list is held and not one row.
    connect(m_view, &vx::supervision::RosterView::tapped, this, [this](int row, const QString &) {
        if (row >= 0 && row < m_view->shownRows().size())
            confirmDelete(m_view->shownRows().at(row).uid, m_view->shownRows().at(row).title, m_view);
    });
    // Comes last because a QCoro task starts running at once, up to its first wait, and this one
    // switches m_stack straight away.
    vx::detach(loadStaffList());
}

// Reports a failed query itself and does not throw, so a caller that awaits it carries on in
// either case. After a failure m_rows still has its earlier content, and that is shown again.
QCoro::Task<> StaffListTab::loadStaffList()
{
    QPointer<StaffListTab> self(this);
    m_loading = true;
    m_stack->setCurrentIndex(0);
    try {
        const QString table = QStringLiteral("stafflist");
        const QString where = QStringLiteral("BoPhan = ?");
        const QVariantList args { m_boPhan };
        const auto rows = co_await DBHelper::instance().query(table, where, args);
        // The tab may have been destroyed while the query ran, so self is tested before a member
        // is touched. The same test follows the other waits in both tabs.
        if (!self)
            co_return;
        m_rows = rows;
    } catch (const std::exception &) {
        qCInfo(lcSupervision).noquote()
            << "Error loading staff list: " + vx::describeError(std::current_exception());
        if (self)
            sld::snack(
                this, QStringLiteral("Không thể tải danh sách nhân viên"), vx::supervision::Red);
    }
    if (!self)
        co_return;
    m_loading = false;
    showRows();
}

void StaffListTab::showRows()
{
    QList<vx::supervision::RosterView::Row> shown;
    shown.reserve(m_rows.size());
    // as_const keeps the loop from detaching the shared list, which would copy it.
    for (const QVariantMap &row : std::as_const(m_rows)) {
        const QVariant vt = row.value(QStringLiteral("VT"));
        const QString subtitle = vx::data::value::isNull(vt) ? QStringLiteral("Chưa có vị trí")
                                                             : vx::data::value::textForm(vt);
        // The roster's uid carries the key for a later delete, while the title is the worker's
        // code, which the question and the messages show.
        shown.append({ sld::textOf(row, "UID"), sld::textOf(row, "MaNV"), { subtitle } });
    }
    m_view->setRows(std::move(shown));
    m_stack->setCurrentIndex(1);
}

void StaffListTab::confirmDelete(const QString &uid, const QString &maNV, QWidget *button)
{
    // A held add button or roster means that a question is open or a write is running, so no
    // second question is opened.
    if (vx::ui::isHeld(m_add) || (button && vx::ui::isHeld(button)))
        return;
    // The hold begins before the question appears and is shared by the dialog and the closure.
    // Whichever of them ends the operation releases it.
    auto hold = std::make_shared<vx::ui::WriteGuard>(vx::ui::WriteGuard { m_add, m_code, button });
    QPointer<StaffListTab> self(this);
    // The closure copies uid and maNV, so the delete concerns the row that was pressed even if the
    // list has changed by the time of the answer. If the tab is gone by then, nothing is deleted.
    sld::confirm(
        this, QStringLiteral("Bạn có chắc muốn xóa nhân viên ") + maNV + QStringLiteral("?"),
        [self, uid, maNV, hold] {
            if (self)
                vx::detach(self->deleteStaff(uid, maNV, hold));
        },
        hold);
}

QCoro::Task<> StaffListTab::addNewStaff()
{
    if (vx::ui::isHeld(m_add))
        co_return;
    // Lives as long as the coroutine, so the button and the input stay held through the reload as
    // well.
    const vx::ui::WriteGuard hold { m_add, m_code };
    QPointer<StaffListTab> self(this);
    const QString code = m_code->text();
    if (code.isEmpty()) {
        sld::snack(this, QStringLiteral("Vui lòng nhập mã nhân viên"));
        co_return;
    }
    vx::data::StaffListModel record;
    record.uid = vx::newUuid();
    record.maNV = code.toUpper();
    record.nguoiDung = sld::signedInUser();
    record.vt = QString();
    record.boPhan = m_boPhan;
    // The text of a failure is kept and dealt with after the try block. By then the running write
    // and the table lock, both local to that block, have ended.
    std::optional<QString> failure;
    try {
        const vx::RunningWrite running;
        const QByteArray path("/newstaff");
        // This request goes through postJson, which hands back the response, so the status is
        // checked here. The other three writes use postAsText, which checks it itself and sends
        // the object as a JSON string.
        const auto response
            = co_await vx::supervision::postJson(running, path, record.toMap().toJson());
        if (response.status != 200)
            vx::supervision::throwServerReturned(response);
        // The lock is taken only after the backend has answered, so it is not kept during the
        // network call. A refused record throws before this point and does not reach the local
        // table.
        const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("stafflist"));
        co_await DBHelper::instance().insertStaffList(record);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure) {
        qCInfo(lcSupervision).noquote() << "Error adding staff: " + *failure;
        if (self) {
            sld::snack(this, QStringLiteral("Không thể thêm nhân viên: ") + *failure,
                vx::supervision::Red);
            // operationFinished follows a failure as well as a success. It is not emitted when the
            // call stops early because of a held button or an empty code.
            Q_EMIT operationFinished();
        }
        co_return;
    }
    if (!self)
        co_return;
    // Cleared only after success; after a failure the code stays in the field for another try.
    m_code->clear();
    co_await loadStaffList();
    if (!self)
        co_return;
    sld::snack(this, QStringLiteral("Thêm nhân viên thành công"), vx::supervision::Green);
    Q_EMIT operationFinished();
}

// The arguments are taken by value because the task runs detached: the copies live in the
// coroutine's frame after the closure that started it has gone.
QCoro::Task<> StaffListTab::deleteStaff(QString uid, QString maNV, std::shared_ptr<vx::ui::WriteGuard> hold)
{
    // The buttons held since the press come back when this write ends.
    const auto giveBack = qScopeGuard([hold] {
        if (hold)
            hold->release();
    });
    QPointer<StaffListTab> self(this);
    std::optional<QString> failure;
    try {
        const vx::RunningWrite running;
        const QByteArray path("/deletestaff");
        // The UID alone identifies the worker, for the backend and for the local table. maNV
        // serves only the final message.
        const vx::data::ColumnMap object { { QStringLiteral("UID"), uid } };
        co_await sld::postAsText(running, path, object);
        const QString table = QStringLiteral("stafflist");
        const QString where = QStringLiteral("UID = ?");
        const QVariantList args { uid };
        const vx::data::TableLock lock = co_await vx::data::lockTable(table);
        co_await DBHelper::instance().deleteRows(table, where, args);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure) {
        qCInfo(lcSupervision).noquote() << "Error deleting staff: " + *failure;
        if (self) {
            sld::snack(
                this, QStringLiteral("Không thể xóa nhân viên: ") + *failure, vx::supervision::Red);
            Q_EMIT operationFinished();
        }
        co_return;
    }
    if (!self)
        co_return;
    // The guard is still held during the reload, so the deleted row cannot be pressed again before
    // it has left the list.
    co_await loadStaffList();
    if (!self)
        co_return;
    sld::snack(this, QStringLiteral("Đã xóa nhân viên ") + maNV, vx::supervision::Green);
    Q_EMIT operationFinished();
}

// ---------------------------------------------------------------- positions

PositionListTab::PositionListTab(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("PositionListTab"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Danh sách vị trí"), &body);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("formCard"));
    // The frame style names the object because QLabel derives from QFrame. A plain QFrame rule
    // would draw the border around the labels inside the card too.
    card->setStyleSheet(QStringLiteral(
        "QFrame#formCard { background: white; border: 1px solid #E0E0E0; border-radius: 4px; }"
        " QLineEdit { padding: 8px; font-size: 14px; }"));
    auto *form = new QVBoxLayout(card);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(8);
    auto input = [card](const char *name, const QString &placeholder) {
        auto *e = new QLineEdit(card);
        e->setObjectName(QLatin1String(name));
        e->setPlaceholderText(placeholder);
        return e;
    };
    m_position = input("positionInput", QStringLiteral("Vị trí"));
    vx::supervision::makeUpperCaseInput(m_position);
    m_area = input("areaInput", QStringLiteral("Khu vực"));
    form->addWidget(m_position);
    form->addWidget(m_area);
    auto *shifts = new QHBoxLayout;
    // The times are placeholders and not values: a field left untouched shows 08:00 but gives an
    // empty text.
    m_start = input("startInput", QStringLiteral("08:00"));
    m_start->setToolTip(QStringLiteral("Ca bắt đầu"));
    m_end = input("endInput", QStringLiteral("17:00"));
    m_end->setToolTip(QStringLiteral("Ca kết thúc"));
    // Pairs each shift input with its caption and stacks them in a column. Both columns have
    // stretch 1 and share the width.
    for (auto [edit, label] : { std::pair { m_start, QStringLiteral("Ca bắt đầu") },
             std::pair { m_end, QStringLiteral("Ca kết thúc") } }) {
        auto *col = new QVBoxLayout;
        col->setSpacing(2);
        auto *l = vx::ui::plainLabel(label, card);
        l->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
        col->addWidget(l);
        col->addWidget(edit);
        shifts->addLayout(col, 1);
    }
    form->addLayout(shifts);
    m_add = sld::greenButton(QStringLiteral("Thêm vị trí"), card);
    m_add->setObjectName(QStringLiteral("addButton"));
    connect(m_add, &QPushButton::clicked, this, [this] { vx::detach(addNewPosition()); });
    form->addWidget(m_add);
    auto *wrap = new QVBoxLayout;
    wrap->setContentsMargins(16, 16, 16, 8);
    wrap->addWidget(card);
    body->addLayout(wrap);
    m_view = sld::buildListArea(this, body, &m_stack);
    connect(m_view, &vx::supervision::RosterView::tapped, this, [this](int row, const QString &) {
        if (row >= 0 && row < m_view->shownRows().size())
            confirmDelete(m_view->shownRows().at(row).uid, m_view->shownRows().at(row).title, m_view);
    });
    vx::detach(loadPositionList());
}

// Works like the load in the staff tab, on the table positionlist: a failure is reported here and
// the earlier rows stay.
QCoro::Task<> PositionListTab::loadPositionList()
{
    QPointer<PositionListTab> self(this);
    m_loading = true;
    m_stack->setCurrentIndex(0);
    try {
        const QString table = QStringLiteral("positionlist");
        const QString where = QStringLiteral("BoPhan = ?");
        const QVariantList args { m_boPhan };
        const auto rows = co_await DBHelper::instance().query(table, where, args);
        if (!self)
            co_return;
        m_rows = rows;
    } catch (const std::exception &) {
        qCInfo(lcSupervision).noquote()
            << "Error loading positions: " + vx::describeError(std::current_exception());
        if (self)
            sld::snack(
                this, QStringLiteral("Không thể tải danh sách vị trí"), vx::supervision::Red);
    }
    if (!self)
        co_return;
    m_loading = false;
    showRows();
}

void PositionListTab::showRows()
{
    QList<vx::supervision::RosterView::Row> shown;
    shown.reserve(m_rows.size());
    for (const QVariantMap &row : std::as_const(m_rows)) {
        // The area line is added even when it is empty, so a card has at least one line below its
        // title.
        QStringList lines { sld::textOf(row, "KhuVuc") };
        const bool hasStart = !vx::data::value::isNull(row.value(QStringLiteral("Ca_batdau")));
        const bool hasEnd = !vx::data::value::isNull(row.value(QStringLiteral("Ca_ketthuc")));
        // The shift line appears when at least one end is known, and a missing end stays blank.
        // With a start of 08:00 and no end it reads "Ca: 08:00 - "; with neither, the card is one
        // line shorter and rowHeight follows.
        if (hasStart || hasEnd)
            lines << QStringLiteral("Ca: ") + sld::textOf(row, "Ca_batdau") + QStringLiteral(" - ")
                    + sld::textOf(row, "Ca_ketthuc");
        shown.append({ sld::textOf(row, "UID"), sld::textOf(row, "VT"), lines });
    }
    m_view->setRows(std::move(shown));
    m_stack->setCurrentIndex(1);
}

void PositionListTab::confirmDelete(const QString &uid, const QString &vt, QWidget *button)
{
    if (vx::ui::isHeld(m_add) || (button && vx::ui::isHeld(button)))
        return;
    // Holds the four inputs besides the add button and the roster, so the form cannot change while
    // the question is open or the delete runs.
    auto hold = std::make_shared<vx::ui::WriteGuard>(
        vx::ui::WriteGuard { m_add, m_position, m_area, m_start, m_end, button });
    QPointer<PositionListTab> self(this);
    sld::confirm(
        this, QStringLiteral("Bạn có chắc muốn xóa vị trí ") + vt + QStringLiteral("?"),
        [self, uid, vt, hold] {
            if (self)
                vx::detach(self->deletePosition(uid, vt, hold));
        },
        hold);
}

QCoro::Task<> PositionListTab::addNewPosition()
{
    if (vx::ui::isHeld(m_add))
        co_return;
    const vx::ui::WriteGuard hold { m_add, m_position, m_area, m_start, m_end };
    QPointer<PositionListTab> self(this);
    const QString position = m_position->text();
    // Only the position is required. The area and the two times go into the record as typed,
    // without a check of their form or order.
    if (position.isEmpty()) {
        sld::snack(this, QStringLiteral("Vui lòng nhập vị trí"));
        co_return;
    }
    vx::data::PositionListModel record;
    // The UID is made here and goes to both the backend and the local table, so a later delete by
    // UID finds the same entry in both.
    record.uid = vx::newUuid();
    record.boPhan = m_boPhan;
    record.nguoiDung = sld::signedInUser();
    record.vt = position.toUpper();
    record.khuVuc = m_area->text();
    record.caBatdau = m_start->text();
    record.caKetthuc = m_end->text();
    std::optional<QString> failure;
    try {
        const vx::RunningWrite running;
        const QByteArray path("/newposition");
        // Throws unless the backend answers 200, which leaves the local table unchanged. A failure
        // of the lock or the local insert is reported with the same message.
        co_await sld::postAsText(running, path, record.toMap());
        const vx::data::TableLock lock
            = co_await vx::data::lockTable(QStringLiteral("positionlist"));
        co_await DBHelper::instance().insertPositionList(record);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure) {
        qCInfo(lcSupervision).noquote() << "Error adding position: " + *failure;
        if (self) {
            sld::snack(
                this, QStringLiteral("Không thể thêm vị trí: ") + *failure, vx::supervision::Red);
            Q_EMIT operationFinished();
        }
        co_return;
    }
    if (!self)
        co_return;
    // Runs after the record has been stored. The four fields were read into it before the first
    // wait, so clearing them loses nothing.
    for (QLineEdit *e : { m_position, m_area, m_start, m_end })
        e->clear();
    co_await loadPositionList();
    if (!self)
        co_return;
    sld::snack(this, QStringLiteral("Thêm vị trí thành công"), vx::supervision::Green);
    Q_EMIT operationFinished();
}

QCoro::Task<> PositionListTab::deletePosition(QString uid, QString vt, std::shared_ptr<vx::ui::WriteGuard> hold)
{
    // The buttons held since the press come back when this write ends.
    const auto giveBack = qScopeGuard([hold] {
        if (hold)
            hold->release();
    });
    QPointer<PositionListTab> self(this);
    std::optional<QString> failure;
    try {
        const vx::RunningWrite running;
        const QByteArray path("/deleteposition");
        const vx::data::ColumnMap object { { QStringLiteral("UID"), uid } };
        co_await sld::postAsText(running, path, object);
        const QString table = QStringLiteral("positionlist");
        const QString where = QStringLiteral("UID = ?");
        const QVariantList args { uid };
        // Awaited after the request, for the same reason as when adding: the table is not locked
        // while the network call is pending. The lock ends with the try block, before the reload.
        const vx::data::TableLock lock = co_await vx::data::lockTable(table);
        co_await DBHelper::instance().deleteRows(table, where, args);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure) {
        qCInfo(lcSupervision).noquote() << "Error deleting position: " + *failure;
        if (self) {
            sld::snack(
                this, QStringLiteral("Không thể xóa vị trí: ") + *failure, vx::supervision::Red);
            Q_EMIT operationFinished();
        }
        co_return;
    }
    if (!self)
        co_return;
    // The success message waits for the reload, so the list has been renewed when it appears. If
    // the tab is destroyed meanwhile, neither the message nor operationFinished follows.
    co_await loadPositionList();
    if (!self)
        co_return;
    sld::snack(this, QStringLiteral("Đã xóa vị trí ") + vt, vx::supervision::Green);
    Q_EMIT operationFinished();
}
