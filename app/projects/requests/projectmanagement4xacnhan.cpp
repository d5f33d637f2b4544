/*
 * Walks the user through confirming a work request and deciding who carries it out, then posts the
 * outcome to the backend. One coroutine, runChain, loops over a step variable: a step shows a
 * modal dialog, awaits its numeric answer and picks the next step from it. The edited request, the
 * ticked workers and the loaded jobs live in that coroutine and are shared with the dialogs by
 * pointer, so going back can refill a dialog from them. Posting comes at the ends of the chain,
 * under a waiting dialog or detached, and reports through a snack bar. The worker and job lists
 * are painted rows whose check boxes and drop-downs are pictures taken of one hidden widget.
 */
#include "projects/requests/projectmanagement4xacnhan.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>

#include "core/backend_url.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/navigator.h"
#include "core/running_writes.h"
#include "data/db_helper.h"
#include "projects/card_list.h"
#include "projects/requests/painted_ticks.h"
#include "projects/requests/request_board.h"
#include "projects/requests/requests_log.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/plain_label.h"

namespace vx::requests::ticks {

// Returns a picture of the widget in the state that `set` puts it in, cached as a dynamic property
// on the widget itself, so the cache dies with it. On a cache hit `set` isn't called, so the key
// has to differ wherever `set` would give a different look.
QPixmap stampOf(QWidget *stamp, const std::function<void()> &set, const QString &key)
{
    const QVariant cached = stamp->property(qPrintable(QStringLiteral("stamp:") + key));
    if (cached.isValid())
        return cached.value<QPixmap>();
    set();
    // The pixmap is sized in device pixels and then tagged with the ratio: a 20 by 20 widget at
    // ratio 2 gives 40 by 40 pixels that still draw as 20 by 20. Without the tag it would be drawn
    // at double size.
    const qreal ratio = stamp->devicePixelRatioF();
    QPixmap pixmap(stamp->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the transparent fill visible around the
    // control, so the row behind it shows through.
    stamp->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    stamp->setProperty(qPrintable(QStringLiteral("stamp:") + key), pixmap);
    return pixmap;
}

// Draws the style's focus frame for the list's current row while the list has keyboard focus.
// Painted rows have no widget of their own to show focus, so paintRow has to call this for each
// row it draws.
void markFocus(QPainter &p, const projects::PaintedRowsView *list, int row, const QRect &around)
{
    if (!list->hasFocus() || list->currentIndex().row() != row)
        return;
    QStyleOptionFocusRect o;
    o.initFrom(list);
    o.rect = around;
    o.backgroundColor = list->palette().color(QPalette::Window);
    // Some styles hide focus frames until the keyboard is used; this flag makes them draw the
    // frame.
    o.state |= QStyle::State_KeyboardFocusChange;
    list->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, list);
}

} // namespace vx::requests::ticks

namespace vx::requests {
namespace xacnhan_impl {

// Compared with an account's phanLoai by exact match, accents and case included.
const QString Technical = QStringLiteral("Kỹ thuật");
constexpr int MessageMs = 2000;

// Dialog results that runChain branches on. They start at 1 because 0 is what ask() gives when
// there is no answer, and it is also QDialog::Rejected. Back has the same value as
// QDialog::Accepted, so buttons must end a dialog with done() and one of these, not with accept().
enum Answer { Back = 1, Forward = 2, No = 3 };

// Callers may arrive here after a long wait, when the navigator has been destroyed; the pointer is
// then null and the message is dropped.
void message(const QPointer<Navigator> &nav, const QString &text, const QColor &colour)
{
    if (nav)
        nav->showSnackBar(text, colour, MessageMs);
}

// A missing day and an invalid one both give "N/A". Single-digit days and months have no leading
// zero, so the fifth day of the third month starts with "5/3/".
QString dayWithoutZeros(const std::optional<data::DateTime> &day)
{
    if (!day || !day->isValid())
        return QStringLiteral("N/A");
    return day->at.date().toString(QStringLiteral("d/M/yyyy"));
}

// Undoes the comma join used when names are stored in the request: "a,,b" gives "a" and "b".
// Pieces aren't trimmed, so a blank after a comma would stay part of the name and no longer match
// the account.
QStringList splitNames(const std::optional<QString> &list)
{
    // An empty piece is no one's name: "" must not become a chosen worker.
    if (!list)
        return {};
    return list->split(QLatin1Char(','), Qt::SkipEmptyParts);
}

bool isTechnical(const BriskoTaiKhoanModel &account)
{
    return account.phanLoai == Technical;
}

// Drops accounts without a taiKhoan as well as non-technical ones. The worker dialog and the group
// step rely on that and dereference taiKhoan unchecked.
QList<BriskoTaiKhoanModel> technicalWorkers(const QList<BriskoTaiKhoanModel> &accounts)
{
    QList<BriskoTaiKhoanModel> out;
    for (const BriskoTaiKhoanModel &a : accounts)
        if (isTechnical(a) && a.taiKhoan)
            out << a;
    return out;
}

// --- posting

QCoro::Task<> post(const RunningWrite &, const char *path, QByteArray body)
{
    // The unnamed RunningWrite parameter is not read; it makes a caller hold one for as long as
    // the post runs. The path is a plain pointer used again after the wait, so it must outlive the
    // call, as the string literals passed here do.
    const QUrl url = backendUrl(QByteArray(path));
    qCInfo(lcRequests).noquote() << "Posting to" << path << QString::fromUtf8(body);
    http::Headers headers { { "Content-Type", "application/json" } };
    // Waits without a time limit, so how long a waiting dialog stays up depends on the server's
    // reply.
    http::Response reply = co_await http::post(url, body, headers, http::NoTimeout);
    qCInfo(lcRequests).noquote() << "Response status:" << reply.status << "body:" << reply.text();
    // Success is exactly 200; another code, even 201 or 204, throws. The text starts with a prefix
    // picked by path, then the code and the reply, as in "Lỗi cập nhật công việc: 500, ...".
    if (reply.status != 200) {
        const QString prefix = QByteArray(path) == "/cleanyeucauupdate"
            ? QStringLiteral("Lỗi cập nhật dữ liệu: ")
            : QStringLiteral("Lỗi cập nhật công việc: ");
        throw HttpError(reply.status, reply.body,
            prefix + QString::number(reply.status) + QStringLiteral(", ") + reply.text());
    }
}

// Takes the request by value, so the coroutine has its own copy while it is suspended.
QCoro::Task<> sendRequest(const RunningWrite &running, BriskoYeuCauModel request)
{
    co_await post(running, "/cleanyeucauupdate", request.toMap().toJsonBytes());
}

// Posts one job at a time, in list order. The first failure throws out of the loop: if the third
// of five jobs fails, the first two have been posted and the last two are not sent.
QCoro::Task<> updateTasksToServer(const RunningWrite &running, QList<BriskoCongViecModel> jobs)
{
    for (const BriskoCongViecModel &job : jobs)
        co_await post(running, "/cleancongviecupdate", job.toMap().toJsonBytes());
}

// Does nothing for a null handle, a destroyed navigator or a route that is no longer open, so it
// can be called after a wait without checking first.
void safelyCloseDialog(const QPointer<Navigator> &nav, RouteHandle handle)
{
    if (nav && !handle.isNull() && nav->isOpen(handle))
        nav->close(handle);
}

// The request update that reports its own outcome; closes `indicator`, the
// waiting dialog its caller opened for it, if any.
QCoro::Task<> updateRequestToServer(
    QPointer<Navigator> nav, BriskoYeuCauModel request, RouteHandle indicator = {})
{
    // Stays null on success; a caught exception fills it. The code after the try block tests for
    // null, not for empty.
    QString failure;
    try {
        // Lives inside the try block, so it is released as soon as the post ends or throws, before
        // the dialog closes and the outcome is shown.
        const RunningWrite running;
        co_await sendRequest(running, request);
    } catch (const Error &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // Runs after success and failure alike, so the waiting dialog is gone before the message
    // appears.
    safelyCloseDialog(nav, indicator);
    if (failure.isNull()) {
        message(nav, QStringLiteral("Đã cập nhật yêu cầu thành công"), colour::Green);
    } else {
        qCWarning(lcRequests).noquote() << "Request update failed:" << failure;
        message(nav, QStringLiteral("Lỗi kết nối đến máy chủ: ") + failure, colour::Red);
    }
}

// Posts the request and its job assignments as one operation with a single outcome message, and
// closes the `waiting` dialog its caller opened. Failures end here as a snack bar instead of
// reaching the caller, so runChain needs no handling of its own.
QCoro::Task<> performUpdates(QPointer<Navigator> nav, RouteHandle waiting,
    BriskoYeuCauModel request, QList<BriskoCongViecModel> jobs)
{
    QString failure;
    try {
        // The request and every job it assigns, whatever happens to the screens.
        const RunningWrite running;
        // The request goes first: if it is refused, the exception skips the jobs and none of them
        // is sent.
        co_await sendRequest(running, request);
        co_await updateTasksToServer(running, jobs);
    } catch (const Error &e) {
        failure = e.message();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    safelyCloseDialog(nav, waiting);
    if (failure.isNull()) {
        message(nav, QStringLiteral("Đã cập nhật yêu cầu và phân công công việc thành công"),
            colour::Green);
    } else {
        qCWarning(lcRequests).noquote() << "Assignment update failed:" << failure;
        message(nav, QStringLiteral("Lỗi cập nhật: ") + failure, colour::Red);
    }
}

// --- dialogs

struct Frame {
    // Created without a parent. It goes to ask(), which hands it to the navigator or deletes it
    // when there is none.
    ui::BarrierDialog *dialog;
    // Body of the dialog, between heading and buttons; it takes the spare height.
    QVBoxLayout *content;
    // Starts with a stretch, so buttons sit at the right in the order they are added.
    QHBoxLayout *buttons;
};

// Builds the shell the question dialogs share: heading, empty body and empty button row. The
// caller fills both and passes the dialog to ask().
Frame makeFrame(const QString &title, const char *name)
{
    auto *dialog = new ui::BarrierDialog;
    dialog->setDismissible(false);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(420);
    dialog->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    auto *heading = vx::ui::plainLabel(title, dialog);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #212121;"));
    column->addWidget(heading);
    auto *content = new QVBoxLayout;
    content->setSpacing(8);
    column->addLayout(content, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    column->addLayout(buttons);
    return { dialog, content, buttons };
}

// Adds a button that does nothing yet. Dialogs that must read or check a field before closing
// connect their own handler; plain answers go through addAnswer.
QPushButton *addButton(const Frame &frame, const QString &text, const QString &style)
{
    auto *button = new QPushButton(text, frame.dialog);
    // Push buttons in a QDialog are auto-default, so without this the Enter key could press one of
    // them.
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(36);
    if (!style.isEmpty())
        button->setStyleSheet(style);
    frame.buttons->addWidget(button);
    return button;
}

// Adds a button that closes the dialog at once with `answer` as its result, which ask() then
// returns to the chain.
QPushButton *addAnswer(
    const Frame &frame, const QString &text, int answer, const QString &style = {})
{
    QPushButton *button = addButton(frame, text, style);
    QObject::connect(button, &QPushButton::clicked, frame.dialog,
        [dialog = frame.dialog, answer] { dialog->done(answer); });
    return button;
}

QLabel *addText(const Frame &frame, const QString &text, const QString &style = {})
{
    auto *label = vx::ui::plainLabel(text, frame.dialog);
    label->setWordWrap(true);
    if (!style.isEmpty())
        label->setStyleSheet(style);
    frame.content->addWidget(label);
    return label;
}

// Shows the dialog and waits for its answer; 0 when the navigator is gone.
QCoro::Task<int> ask(QPointer<Navigator> nav, QDialog *dialog)
{
    // Nobody would take over the dialog in this case, so it is deleted here.
    if (!nav) {
        delete dialog;
        co_return 0;
    }
    const RouteHandle route = nav->showDialog(dialog);
    const QVariant answer = co_await nav->result(route);
    // The navigator is checked again because it can be destroyed while the dialog is open. The 0
    // returned then matches no Answer, so the chain ends.
    co_return nav ? answer.toInt() : 0;
}

// Returns the route handle that a later step must close. Without a navigator the handle is null,
// which safelyCloseDialog accepts.
RouteHandle showWaiting(const QPointer<Navigator> &nav, bool withText)
{
    if (!nav)
        return {};
    auto *dialog = new ui::BarrierDialog;
    dialog->setDismissible(false);
    dialog->setObjectName(
        withText ? QStringLiteral("updatingDialog") : QStringLiteral("waitingIndicator"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(28, 24, 28, 24);
    column->setSpacing(14);
    auto *ring = new ui::BusyRing(36, dialog);
    column->addWidget(ring, 0, Qt::AlignHCenter);
    if (withText) {
        dialog->setStyleSheet(QStringLiteral("QDialog { background: white; }"));
        auto *text = vx::ui::plainLabel(QStringLiteral("Đang cập nhật..."), dialog);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
    }
    return nav->showDialog(dialog);
}

const QString GreenButton = QStringLiteral(
    "QPushButton { background: #4CAF50; color: white; border-radius: 6px; padding: 0 18px; }"
    "QPushButton:disabled { background: #BDBDBD; }");
const QString PlainButton = QStringLiteral("QPushButton { padding: 0 14px; }");

// Shows the request's details and asks whether to confirm it. The answer is Forward or No, and
// there is no Back as this is the first step.
QCoro::Task<int> askConfirmation(QPointer<Navigator> nav, const BriskoYeuCauModel &r)
{
    Frame f = makeFrame(QStringLiteral("Xác nhận yêu cầu"), "confirmRequestDialog");
    addText(f, QStringLiteral("Chi tiết yêu cầu:"), QStringLiteral("font-weight: bold;"));
    QList<QPair<QString, QString>> rows {
        { QStringLiteral("ID"), r.giaoViecID.value_or(QStringLiteral("N/A")) },
        { QStringLiteral("Mô tả"), r.moTaCongViec.value_or(QStringLiteral("Không có mô tả")) },
        { QStringLiteral("Địa điểm"), r.diaDiem.value_or(QStringLiteral("N/A")) },
        { QStringLiteral("Địa chỉ"), r.diaChi.value_or(QStringLiteral("N/A")) },
    };
    // The two day rows appear when a value is present; one that is present but invalid still gets
    // a row, reading "N/A".
    if (r.ngayBatDau)
        rows << qMakePair(QStringLiteral("Thời gian bắt đầu"), dayWithoutZeros(r.ngayBatDau));
    if (r.ngayKetThuc)
        rows << qMakePair(QStringLiteral("Thời gian kết thúc"), dayWithoutZeros(r.ngayKetThuc));
    // The hours row is added whatever is set, with each half filled in separately: a start of
    // 08:00 and no end reads "08:00 - N/A".
    rows << qMakePair(QStringLiteral("Giờ làm việc"),
        r.thoiGianBatDau.value_or(QStringLiteral("N/A")) + QStringLiteral(" - ")
            + r.thoiGianKetThuc.value_or(QStringLiteral("N/A")));
    for (const auto &[label, value] : rows) {
        auto *line = new QHBoxLayout;
        auto *caption = vx::ui::plainLabel(label + QLatin1Char(':'), f.dialog);
        caption->setFixedWidth(100);
        caption->setWordWrap(true);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        caption->setStyleSheet(QStringLiteral("color: #616161;"));
        auto *text = vx::ui::plainLabel(value, f.dialog);
        text->setObjectName(QStringLiteral("detailValue"));
        text->setWordWrap(true);
        line->addWidget(caption, 0, Qt::AlignTop);
        line->addWidget(text, 1);
        f.content->addLayout(line);
    }
    addText(f, QStringLiteral("Bạn muốn xác nhận yêu cầu công việc này?"),
        QStringLiteral("margin-top: 8px;"));
    addAnswer(f, QStringLiteral("Không"), No,
        QStringLiteral("QPushButton { color: #F44336; padding: 0 14px; }"));
    addAnswer(f, QStringLiteral("Có"), Forward, GreenButton);
    co_return co_await ask(nav, f.dialog);
}

// `typed` is written from the button's handler while the dialog is open, so it has to point to
// something that lives until this task finishes; runChain awaits it with a local in its own frame.
// Back leaves it untouched and drops the text in the field.
QCoro::Task<int> askInstructions(
    QPointer<Navigator> nav, const BriskoYeuCauModel &r, QString *typed)
{
    Frame f = makeFrame(QStringLiteral("Hướng dẫn thực hiện"), "instructionsDialog");
    addText(f, QStringLiteral("Nhập hướng dẫn cho công việc:"));
    auto *field = new QPlainTextEdit(f.dialog);
    field->setObjectName(QStringLiteral("instructionsField"));
    field->setPlaceholderText(QStringLiteral("Nhập hướng dẫn chi tiết..."));
    // The confirmation step puts a default text into an unset huongDan, so in the chain this field
    // opens with that default or with what was entered before.
    field->setPlainText(r.huongDan.value_or(QString()));
    // Room for four lines plus 16 pixels for frame and margins: with a line spacing of 17 that is
    // 4 * 17 + 16 = 84.
    field->setFixedHeight(field->fontMetrics().lineSpacing() * 4 + 16);
    f.content->addWidget(field);
    addAnswer(f, QStringLiteral("Quay lại"), Back, PlainButton);
    QPushButton *next = addButton(f, QStringLiteral("Tiếp tục"), GreenButton);
    QObject::connect(next, &QPushButton::clicked, f.dialog, [dialog = f.dialog, field, typed] {
        *typed = field->toPlainText();
        dialog->done(Forward);
    });
    co_return co_await ask(nav, f.dialog);
}

// Writes the picked mode's label to `chosen`, and that label is also the value stored in chiDinh,
// so changing a radio's text changes the stored value and the comparisons in runChain.
QCoro::Task<int> askMode(QPointer<Navigator> nav, const BriskoYeuCauModel &r, QString *chosen)
{
    Frame f = makeFrame(QStringLiteral("Chỉ định thực hiện"), "modeDialog");
    addText(f, QStringLiteral("Chọn hình thức chỉ định:"));
    // An unset mode preselects "Nhóm". A stored value that is none of the three labels leaves
    // every radio unchecked.
    const QString current = r.chiDinh.value_or(QStringLiteral("Nhóm"));
    auto *group = new QButtonGroup(f.dialog);
    QList<QRadioButton *> radios;
    for (const QString &mode :
        { QStringLiteral("Nhóm"), QStringLiteral("Cá nhân"), QStringLiteral("Tự do") }) {
        auto *radio = new QRadioButton(mode, f.dialog);
        group->addButton(radio);
        radio->setChecked(mode == current);
        f.content->addWidget(radio);
        radios << radio;
    }
    addAnswer(f, QStringLiteral("Quay lại"), Back, PlainButton);
    QPushButton *next = addButton(f, QStringLiteral("Tiếp tục"), GreenButton);
    QObject::connect(next, &QPushButton::clicked, f.dialog, [dialog = f.dialog, group, chosen] {
        // With nothing checked `chosen` stays null, which runChain reads as keeping the request's
        // present mode.
        if (QAbstractButton *checked = group->checkedButton())
            *chosen = checked->text();
        dialog->done(Forward);
    });
    co_return co_await ask(nav, f.dialog);
}

// Lets the user pick one of the groups that runChain collected from the technical accounts.
// `chosen` is written just before the dialog closes with Forward.
QCoro::Task<int> askGroup(
    QPointer<Navigator> nav, const BriskoYeuCauModel &r, const QStringList &groups, QString *chosen)
{
    Frame f = makeFrame(QStringLiteral("Chọn nhóm thực hiện"), "groupDialog");
    addText(f, QStringLiteral("Chọn nhóm kỹ thuật thực hiện:"));
    // Stays null when there are no groups; the button state and the click handler below both test
    // for that.
    QComboBox *box = nullptr;
    if (groups.isEmpty()) {
        addText(f, QStringLiteral("Không có nhóm kỹ thuật nào."),
            QStringLiteral("color: #F44336; font-style: italic;"));
    } else {
        addText(f, QStringLiteral("Nhóm thực hiện"), QStringLiteral("color: #616161;"));
        box = new QComboBox(f.dialog);
        box->setObjectName(QStringLiteral("groupChoice"));
        box->addItems(groups);
        // Preselects the group stored in the request, or the first one if it is unset or no longer
        // in the list.
        const int at = r.nhomThucHien ? groups.indexOf(*r.nhomThucHien) : -1;
        box->setCurrentIndex(at >= 0 ? at : 0);
        f.content->addWidget(box);
    }
    addAnswer(f, QStringLiteral("Quay lại"), Back, PlainButton);
    QPushButton *done = addButton(f, QStringLiteral("Hoàn tất"), GreenButton);
    done->setEnabled(box && box->currentIndex() >= 0);
    QObject::connect(done, &QPushButton::clicked, f.dialog, [dialog = f.dialog, box, chosen] {
        if (!box || box->currentIndex() < 0)
            return;
        *chosen = box->currentText();
        dialog->done(Forward);
    });
    co_return co_await ask(nav, f.dialog);
}

} // namespace xacnhan_impl

namespace xacnhan_impl {

// Row measures of the two lists, as the boxes laid out by hand drew them.
constexpr int ListInset = 9, RowPad = 9, RowSpacing = 6, RowGap = 6;
// A card's margins inside its one-pixel border.
constexpr int CardPad = RowPad + 1;

QFont boldOf(const QFont &base)
{
    QFont f = base;
    f.setBold(true);
    return f;
}

QFont smallOf(const QFont &base)
{
    QFont f = base;
    f.setPixelSize(12);
    return f;
}

// The list inside its grey well, 300 or 400 high, rows measured and drawn by
// the dialog.
using ticks::markFocus;
using ticks::stampOf;

// List whose first and last rows are taller by the inset, so that the outer space scrolls with the
// content. Row heights must add edges() and painting must go through inner(), or the two disagree.
// With rows of 66 including the gap, the first and last of three are 75 and the middle one 66; a
// single row carries both insets and is 84.
class ConfirmRowsView final : public projects::PaintedRowsView {
public:
    explicit ConfirmRowsView(QWidget *parent)
        : PaintedRowsView(parent)
    {
        // Only the sides are fixed margins; space above and below belongs to the rows.
        setViewportMargins(ListInset, 0, ListInset, 0);
    }
    // The space above the first row and below the last scrolls with the rows.
    int edges(int row) const { return (row == 0 ? ListInset : 0) + (row == rowCount() - 1 ? ListInset : 0); }
    // Takes the extra inset of edges() off again, giving the part of the row that is painted. It
    // still includes the gap below the card.
    QRect inner(int row, const QRect &rect) const
    {
        return rect.adjusted(0, row == 0 ? ListInset : 0, 0, row == rowCount() - 1 ? -ListInset : 0);
    }
};

ConfirmRowsView *paintedList(QWidget *parent, const char *name, int height)
{
    auto *list = new ConfirmRowsView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setFixedHeight(height);
    // The framed grey well of a scroll area, not the card lists' transparent look.
    list->setStyleSheet(QStringLiteral("QListView { background: palette(window); }"));
    list->setFrameShape(QFrame::StyledPanel);
    // A scroll bar that is permanently shown keeps the row width the same for short and long
    // lists.
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return list;
}

// The one drop-down of the job cards, laid over the card whose drop-down
// was tapped; it goes away with its list of names.
class AssignEditor final : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Hides the control together with its list of names, so closing the list without a pick also
    // leaves just the painted card.
    void hidePopup() override
    {
        QComboBox::hidePopup();
        hide();
    }
};

} // namespace xacnhan_impl

// Builds the dialog for ticking workers. Taps write straight into the shared `choice`, so the
// caller sees the ticks whichever button ends the dialog. Every worker passed in must have a
// taiKhoan, which is dereferenced unchecked; technicalWorkers guarantees it.
QDialog *workersDialog(QPointer<Navigator> nav, const QList<BriskoTaiKhoanModel> &workers,
    std::shared_ptr<QStringList> choice)
{
    using namespace xacnhan_impl;
    Frame f = makeFrame(QStringLiteral("Chọn nhân viên kỹ thuật"), "workersDialog");
    addText(f, QStringLiteral("Chọn người thực hiện:"));
    struct Row {
        QString name, group;
    };
    // Shared because the paint, text and tap callbacks outlive this function.
    auto rows = std::make_shared<QList<Row>>();
    rows->reserve(workers.size());
    for (const BriskoTaiKhoanModel &w : workers)
        rows->append({ *w.taiKhoan, w.nhom ? *w.nhom : QStringLiteral("Chưa phân nhóm") });
    auto *list = paintedList(f.dialog, "workerList", 300);
    const QFont title = boldOf(list->font()), sub = smallOf(list->font());
    const int titleHeight = QFontMetrics(title).height(), subHeight = QFontMetrics(sub).height();
    // With a title line of 20 and a sub line of 15 this is 9 + 20 + 6 + 15 + 9 = 59. The callback
    // below adds the gap of 6, giving 65, plus 9 for a first or last row.
    const int rowHeight = RowPad + titleHeight + RowSpacing + subHeight + RowPad;
    list->rowHeight = [list, rowHeight](int r, int) { return rowHeight + RowGap + list->edges(r); };
    // One hidden check box drawn into each row: the rows look like the
    // style's check boxes without one widget each.
    auto *stamp = new QCheckBox(list);
    stamp->hide();
    // A hidden widget outside a layout gets no useful size by itself, and stampOf takes the
    // picture's size from it.
    stamp->resize(stamp->sizeHint());
    // Centres the tick on the card without its gap: in a card 59 high, a box of 19 starts 20 below
    // the top.
    const auto tickRect = [stamp](const QRect &row) {
        const QRect box = row.adjusted(0, 0, 0, -RowGap);
        return QRect(QPoint(box.left() + RowPad, box.top() + (box.height() - stamp->height()) / 2), stamp->size());
    };
    list->paintRow = [list, rows, choice, stamp, title, sub, titleHeight, tickRect](
                         QPainter &p, int r, const QRect &whole, bool) {
        const QRect rect = list->inner(r, whole);
        const Row &row = rows->at(r);
        const QRect tick = tickRect(rect);
        // The rows share two pictures, "on" and "off", so the check box is rendered at most twice
        // for the whole list.
        p.drawPixmap(tick.topLeft(), stampOf(stamp, [&] { stamp->setChecked(choice->contains(row.name)); },
                                         choice->contains(row.name) ? QStringLiteral("on") : QStringLiteral("off")));
        const int x = tick.right() + 1 + RowSpacing;
        const int width = rect.right() - RowPad - x;
        const int top = rect.top() + RowPad;
        projects::paint::text(p, QRect(x, top, width, 0), row.name, title, list->palette().color(QPalette::WindowText), 1);
        projects::paint::text(p, QRect(x, top + titleHeight + RowSpacing, width, 0), row.group, sub,
            QColor(0x75, 0x75, 0x75), 1);
        markFocus(p, list, r, rect.adjusted(2, 2, -2, -RowGap - 2));
    };
    // Text form of a row, with the same name, group and tick state that paintRow draws; the two
    // should be changed together.
    list->rowText = [rows, choice](int r) -> QString {
        const Row &row = rows->at(r);
        return row.name + QLatin1Char('\n') + row.group + QLatin1Char('\n')
            + (choice->contains(row.name) ? QStringLiteral("☑") : QStringLiteral("☐"));
    };
    QObject::connect(list, &projects::PaintedRowsView::tapped, f.dialog, [list, rows, choice](int r, const QString &) {
        // The row index comes from the view's signal, so one outside the list is ignored before it
        // is used.
        if (r < 0 || r >= rows->size())
            return;
        const QString &name = rows->at(r).name;
        // removeAll also clears repeats, so a name stored twice in the request is fully unticked
        // by one tap. `name` refers into `rows`, not into `choice`, and so stays valid while
        // `choice` changes.
        if (choice->contains(name))
            choice->removeAll(name);
        else
            choice->append(name);
        // Nothing observes `choice`, so the tapped row has to be repainted by hand.
        list->viewport()->update(list->rowRect(r));
    });
    list->setRowCount(int(rows->size()));
    f.content->addWidget(list);
    addAnswer(f, QStringLiteral("Quay lại"), Back, PlainButton);
    QPushButton *next = addButton(f, QStringLiteral("Tiếp tục"), GreenButton);
    QObject::connect(next, &QPushButton::clicked, f.dialog, [dialog = f.dialog, choice, nav] {
        // Keeps the dialog open until someone is chosen. The assignment step depends on this, as
        // it takes the first chosen name as its default.
        if (choice->isEmpty()) {
            message(nav, QStringLiteral("Vui lòng chọn ít nhất một nhân viên"), colour::Red);
            return;
        }
        dialog->done(Forward);
    });
    return f.dialog;
}

// Builds the dialog that gives each job a worker from `chosen`. Picks go into the shared `table`
// under the job's lichLamViecID as they are made; jobs without that id get no card. The caller
// fills the table beforehand so that cards open with a name.
QDialog *assignmentDialog(const QList<BriskoCongViecModel> &jobs, const QStringList &chosen,
    std::shared_ptr<AssignmentTable> table)
{
    using namespace xacnhan_impl;
    Frame f = makeFrame(QStringLiteral("Phân công công việc"), "assignDialog");
    addText(f, QStringLiteral("Chọn người thực hiện cho từng công việc:"));
    struct Card {
        QString id, day;
    };
    auto cards = std::make_shared<QList<Card>>();
    for (const BriskoCongViecModel &job : jobs)
        if (job.lichLamViecID)
            cards->append({ *job.lichLamViecID, QStringLiteral("Ngày: ") + dayWithoutZeros(job.ngay) });
    auto *list = paintedList(f.dialog, "assignList", 400);
    list->rowTaps = false;
    const QString hint = QStringLiteral("Chọn người thực hiện");
    // A child of the viewport, so that it can be laid over a painted card.
    auto *editor = new AssignEditor(list->viewport());
    editor->setObjectName(QStringLiteral("assignWorker"));
    editor->setPlaceholderText(hint);
    editor->addItems(chosen);
    editor->hide();
    const QFont bold = boldOf(list->font());
    const int line = QFontMetrics(list->font()).height();
    // Taken from the real drop-down, so the painted box and the editor laid over it have the same
    // height.
    const int boxHeight = editor->sizeHint().height();
    // With a text line of 17 and a box of 26 this is 10 + 17 + 6 + 17 + 6 + 26 + 10 = 92, and 98
    // with the gap.
    const int cardHeight = CardPad + line + RowSpacing + line + RowSpacing + boxHeight + CardPad;
    list->rowHeight = [list, cardHeight](int r, int) { return cardHeight + RowGap + list->edges(r); };
    // Places the box below the two text lines: with lines of 17 it starts at 10 + 2 * (17 + 6) =
    // 56, and 56 + 26 + 10 gives the card height of 92 again. Any change to the card's layout must
    // be made in both places.
    const auto boxRect = [line, boxHeight](const QRect &row) {
        return QRect(row.left() + CardPad, row.top() + CardPad + 2 * (line + RowSpacing), row.width() - 2 * CardPad,
            boxHeight);
    };
    const auto workerOf = [table, chosen](const QString &id) -> QString {
        // A worker no longer among the chosen shows the hint, as a list without them would.
        const QString name = table->worker.value(id);
        return chosen.contains(name) ? name : QString();
    };
    // Names the drop-down's rectangle "choice"; the tap handler asks for the area by that name, so
    // the two strings must match.
    list->areas = [list, boxRect](int r, const QRect &rect) {
        return QList<projects::PaintedRowsView::Area> { { QStringLiteral("choice"), boxRect(list->inner(r, rect)) } };
    };
    // The cards' drop-downs are one hidden drop-down drawn into each card.
    auto *stamp = new QComboBox(list);
    stamp->setPlaceholderText(hint);
    stamp->addItems(chosen);
    stamp->hide();
    list->paintRow = [list, cards, bold, line, boxRect, workerOf, stamp, chosen](
                         QPainter &p, int r, const QRect &whole, bool) {
        const QRect rect = list->inner(r, whole);
        const Card &card = cards->at(r);
        const QRect frame = rect.adjusted(0, 0, 0, -RowGap);
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        p.setBrush(Qt::NoBrush);
        // The half-pixel shift puts the one-pixel border on whole pixels, so it doesn't blur over
        // two.
        p.drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QColor ink = list->palette().color(QPalette::WindowText);
        const int x = frame.left() + CardPad, width = frame.width() - 2 * CardPad;
        projects::paint::text(p, QRect(x, frame.top() + CardPad, width, 0), QStringLiteral("ID: ") + card.id, bold, ink, 1);
        projects::paint::text(p, QRect(x, frame.top() + CardPad + line + RowSpacing, width, 0), card.day, list->font(),
            ink, 1);
        const QRect box = boxRect(rect);
        const QString name = workerOf(card.id);
        // The key joins name and width, as in "A/300", because both change the picture: a resized
        // dialog or a new pick renders a new one. Without a valid name the index is -1 and the
        // hint is shown.
        p.drawPixmap(box.topLeft(), stampOf(stamp, [&] {
            stamp->resize(box.size());
            stamp->setCurrentIndex(int(chosen.indexOf(name)));
        }, name + QLatin1Char('/') + QString::number(box.width())));
        markFocus(p, list, r, frame.adjusted(2, 2, -2, -2));
    };
    list->rowText = [cards, workerOf, hint](int r) -> QString {
        const Card &card = cards->at(r);
        const QString name = workerOf(card.id);
        return QStringLiteral("ID: ") + card.id + QLatin1Char('\n') + card.day + QLatin1Char('\n')
            + (name.isEmpty() ? hint : name);
    };
    // Index of the card the editor lies over, shared by the two handlers below as one editor
    // serves all the cards; -1 until the first tap.
    auto editing = std::make_shared<int>(-1);
    QObject::connect(list, &projects::PaintedRowsView::tapped, f.dialog,
        [list, cards, editor, editing, workerOf, chosen](int r, const QString &) {
            if (r < 0 || r >= cards->size())
                return;
            *editing = r;
            // Set before the list opens, so that it starts at the card's present worker. Setting
            // the index from code doesn't emit activated, so opening a card writes nothing to the
            // table.
            editor->setCurrentIndex(int(chosen.indexOf(workerOf(cards->at(r).id))));
            editor->setGeometry(list->areaRect(r, QStringLiteral("choice")));
            editor->show();
            editor->setFocus();
            editor->showPopup();
        });
    // Stores the user's pick for the card noted in `editing`. The editor may already be hidden by
    // then, which is why the card is remembered separately.
    QObject::connect(editor, &QComboBox::activated, f.dialog, [list, cards, editor, editing, table](int picked) {
        const int r = *editing;
        if (r < 0 || r >= cards->size() || picked < 0)
            return;
        table->set(cards->at(r).id, editor->itemText(picked));
        // The stamp key includes the name, so this repaint shows the new worker.
        list->viewport()->update(list->rowRect(r));
    });
    // The editor stays with its card: scrolling puts it away.
    QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, editor, [editor] { editor->hide(); });
    list->setRowCount(int(cards->size()));
    f.content->addWidget(list);
    addAnswer(f, QStringLiteral("Quay lại"), Back, PlainButton);
    addAnswer(f, QStringLiteral("Hoàn tất"), Forward, GreenButton);
    return f.dialog;
}

namespace xacnhan_impl {

QCoro::Task<int> askWorkers(QPointer<Navigator> nav, const QList<BriskoTaiKhoanModel> &workers,
    std::shared_ptr<QStringList> choice)
{
    QDialog *dialog = workersDialog(nav, workers, std::move(choice));
    co_return co_await ask(nav, dialog);
}

QCoro::Task<int> askAssignment(QPointer<Navigator> nav, const QList<BriskoCongViecModel> &jobs,
    const QStringList &chosen, std::shared_ptr<AssignmentTable> table)
{
    QDialog *dialog = assignmentDialog(jobs, chosen, std::move(table));
    co_return co_await ask(nav, dialog);
}

// --- readings

QCoro::Task<std::optional<QList<BriskoTaiKhoanModel>>> readAccounts(
    QPointer<Navigator> nav, const QString &failurePrefix, RouteHandle *keepOpen = nullptr)
{
    // The waiting dialog stays up for the read. With `keepOpen`, a successful read leaves it open
    // and passes its handle on for the caller to close; after a failure it is closed here and
    // `keepOpen` is not written.
    const RouteHandle waiting = showWaiting(nav, false);
    std::optional<QList<BriskoTaiKhoanModel>> accounts;
    QString failure;
    try {
        accounts = co_await data::DBHelper::instance().getAllBriskoTaiKhoan();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!accounts || !keepOpen)
        safelyCloseDialog(nav, waiting);
    else
        *keepOpen = waiting;
    if (!accounts) {
        qCWarning(lcRequests).noquote() << "Reading accounts failed:" << failure;
        message(nav, failurePrefix + failure, colour::Red);
    }
    // An empty result means the failure has already been shown, so callers just end the chain.
    co_return accounts;
}

// Reads the whole job table and keeps the jobs of one request. The `waiting` dialog belongs to the
// caller: it is closed here on failure, but after success the caller has to close it.
QCoro::Task<std::optional<QList<BriskoCongViecModel>>> readJobsOf(
    QPointer<Navigator> nav, QString requestId, RouteHandle waiting)
{
    std::optional<QList<BriskoCongViecModel>> jobs;
    QString failure;
    try {
        const QList<BriskoCongViecModel> all
            = co_await data::DBHelper::instance().getAllBriskoCongViec();
        // Done after the read succeeded and before filtering, so a request without jobs gives an
        // empty list, which is distinct from the empty optional of a failed read.
        jobs.emplace();
        for (const BriskoCongViecModel &job : all)
            if (job.giaoViecID.value_or(QString()) == requestId)
                jobs->append(job);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!jobs) {
        safelyCloseDialog(nav, waiting);
        qCWarning(lcRequests).noquote() << "Reading jobs failed:" << failure;
        message(nav, QStringLiteral("Lỗi tải danh sách công việc: ") + failure, colour::Red);
    }
    co_return jobs;
}

// --- the chain

enum class Step { Confirm, Instructions, Mode, Group, Workers, Assign, End };

// The step machine behind the dialogs. Edits collect in the local `request`, and going back
// changes the step without sending anything. Posts happen where a path ends: on refusal, for a
// mode that names nobody, after a group is picked, for a single worker, or after the assignment.
// Parameters are taken by value since the chain outlives the call that started it.
QCoro::Task<> runChain(QPointer<Navigator> nav, BriskoYeuCauModel original)
{
    BriskoYeuCauModel request = original;
    Step step = Step::Confirm;
    QStringList groups;
    QList<BriskoTaiKhoanModel> workers;
    auto choice = std::make_shared<QStringList>();
    QList<BriskoCongViecModel> jobs;
    // The request's id as the jobs carry it; a request without one has none.
    const std::optional<QString> requestId = original.giaoViecID;

    // The navigator is tested before each step, so the chain stops quietly if it was destroyed
    // during a wait.
    while (step != Step::End && nav) {
        switch (step) {
        case Step::Confirm: {
            const int answer = co_await askConfirmation(nav, request);
            if (answer == No) {
                BriskoYeuCauModel cancelled = request;
                cancelled.xacNhan = QStringLiteral("Huỷ");
                // Not awaited: the refusal message below doesn't depend on the server's reply, and
                // the update reports its own outcome.
                detach(updateRequestToServer(nav, cancelled));
                message(nav, QStringLiteral("Đã huỷ yêu cầu"), colour::Red);
                step = Step::End;
            } else if (answer == Forward) {
                request.xacNhan = QStringLiteral("Đã xác nhận");
                // Fills in an unset instruction only. On a second pass through this step, after
                // Back, text entered earlier is kept, even if it is empty.
                if (!request.huongDan)
                    request.huongDan = QStringLiteral("Liên hệ quản lý nếu có phát sinh");
                step = Step::Instructions;
            } else {
                step = Step::End;
            }
            break;
        }
        case Step::Instructions: {
            QString typed;
            const int answer = co_await askInstructions(nav, request, &typed);
            if (answer == Back) {
                step = Step::Confirm;
            } else if (answer == Forward) {
                // Replaces the instruction with the field's content as it is, so clearing the
                // field stores an empty text.
                request.huongDan = typed;
                step = Step::Mode;
            } else {
                step = Step::End;
            }
            break;
        }
        case Step::Mode: {
            QString mode;
            const int answer = co_await askMode(nav, request, &mode);
            if (answer == Back) {
                step = Step::Instructions;
                break;
            }
            if (answer != Forward) {
                step = Step::End;
                break;
            }
            BriskoYeuCauModel next = request;
            // A null mode means that no radio was checked, and the present chiDinh is kept.
            if (!mode.isNull())
                next.chiDinh = mode;
            if (next.chiDinh == QStringLiteral("Cá nhân")) {
                auto accounts
                    = co_await readAccounts(nav, QStringLiteral("Lỗi tải danh sách người dùng: "));
                if (!accounts) {
                    step = Step::End;
                    break;
                }
                // The ticks are then refilled from the names stored in the request. Ticks made in
                // the worker dialog and left with Back are therefore lost when this mode is chosen
                // again.
                request = next;
                workers = technicalWorkers(*accounts);
                *choice = splitNames(request.caNhanThucHien);
                step = Step::Workers;
            } else if (next.chiDinh == QStringLiteral("Nhóm")) {
                auto accounts
                    = co_await readAccounts(nav, QStringLiteral("Lỗi tải danh sách nhóm: "));
                if (!accounts) {
                    step = Step::End;
                    break;
                }
                request = next;
                // This step can be entered again through Back, so groups from the earlier pass are
                // removed first.
                groups.clear();
                // Collects each non-empty group of technical accounts once, in account order:
                // accounts in groups A, B, A give A, B.
                for (const BriskoTaiKhoanModel &a : *accounts)
                    if (isTechnical(a) && a.nhom && !a.nhom->isEmpty() && !groups.contains(*a.nhom))
                        groups << *a.nhom;
                step = Step::Group;
            } else {
                // Other modes, such as "Tự do", need no further question: the request is sent as
                // it stands and no job is changed.
                detach(updateRequestToServer(nav, next));
                step = Step::End;
            }
            break;
        }
        case Step::Group: {
            QString group;
            const int answer = co_await askGroup(nav, request, groups, &group);
            if (answer == Back) {
                step = Step::Mode;
                break;
            }
            // Set ahead of the checks, so that each break below ends the chain.
            step = Step::End;
            if (answer != Forward)
                break;
            BriskoYeuCauModel next = request;
            next.nhomThucHien = group;
            // Handed from the reading to the update, so that one waiting dialog covers both and
            // updateRequestToServer closes it.
            RouteHandle waiting;
            auto accounts
                = co_await readAccounts(nav, QStringLiteral("Lỗi cập nhật nhóm: "), &waiting);
            if (!accounts)
                break;
            // The group's technical members are stored as one comma-separated text, so accounts a
            // and b give "a,b". On this path just the request is posted; its jobs are left alone.
            QStringList members;
            for (const BriskoTaiKhoanModel &w : technicalWorkers(*accounts))
                if (w.nhom == group)
                    members << *w.taiKhoan;
            next.listNguoiThucHien = members.join(QLatin1Char(','));
            co_await updateRequestToServer(nav, next, waiting);
            break;
        }
        case Step::Workers: {
            const int answer = co_await askWorkers(nav, workers, choice);
            if (answer == Back) {
                step = Step::Mode;
                break;
            }
            step = Step::End;
            if (answer != Forward)
                break;
            BriskoYeuCauModel next = request;
            next.caNhanThucHien = choice->join(QLatin1Char(','));
            // With one worker there is nothing to divide, so the assignment dialog is skipped and
            // every job of the request gets that name, including jobs without a lichLamViecID.
            if (choice->size() == 1) {
                const QString name = choice->first();
                const RouteHandle waiting = showWaiting(nav, true);
                auto own = co_await readJobsOf(nav, requestId.value_or(QString()), waiting);
                if (!own)
                    break;
                for (BriskoCongViecModel &job : *own)
                    job.nguoiThucHien = name;
                next.listNguoiThucHien = name;
                co_await performUpdates(nav, waiting, next, *own);
                break;
            }
            const RouteHandle waiting = showWaiting(nav, false);
            auto own = co_await readJobsOf(nav, requestId.value_or(QString()), waiting);
            if (!own)
                break;
            // On this path the jobs are read but not yet posted, so the waiting dialog has to go
            // before the assignment dialog opens.
            safelyCloseDialog(nav, waiting);
            // Orders the cards by day, with undated jobs last in their original order: days 7,
            // none, 3 become 3, 7, none.
            std::stable_sort(own->begin(), own->end(),
                [](const BriskoCongViecModel &a, const BriskoCongViecModel &b) {
                    const bool aDated = a.ngay && a.ngay->isValid();
                    const bool bDated = b.ngay && b.ngay->isValid();
                    if (aDated != bDated)
                        return aDated;
                    // When both are undated this gives false, so they count as equal and the
                    // missing days are not dereferenced.
                    return aDated && a.ngay->at < b.ngay->at;
                });
            // Keeps the chosen names in the request, from which `choice` is refilled if the user
            // comes back from the assignment.
            request = next;
            jobs = *own;
            step = Step::Assign;
            break;
        }
        case Step::Assign: {
            // Not empty here, as the worker dialog doesn't continue without a choice;
            // chosen.first() below needs that.
            const QStringList chosen = *choice;
            // Made anew on each entry, so picks left with Back are not kept. A job keeps its
            // present worker if that worker is among the chosen, and otherwise gets the first:
            // with A and B chosen, a job held by C starts with A.
            auto table = std::make_shared<AssignmentTable>();
            for (const BriskoCongViecModel &job : jobs)
                if (job.lichLamViecID)
                    table->set(*job.lichLamViecID,
                        job.nguoiThucHien && chosen.contains(*job.nguoiThucHien)
                            ? *job.nguoiThucHien
                            : chosen.first());
            const int answer = co_await askAssignment(nav, jobs, chosen, table);
            if (answer == Back) {
                // Accounts are read again for the way back, so the worker list shows their present
                // state.
                auto accounts
                    = co_await readAccounts(nav, QStringLiteral("Lỗi tải danh sách người dùng: "));
                if (!accounts) {
                    step = Step::End;
                    break;
                }
                workers = technicalWorkers(*accounts);
                *choice = splitNames(request.caNhanThucHien);
                step = Step::Workers;
                break;
            }
            step = Step::End;
            if (answer != Forward)
                break;
            QList<BriskoCongViecModel> changed;
            // The distinct workers who got a job, in job order: A, B, A gives "A,B". Someone who
            // was chosen but got no job is missing here, though still named in caNhanThucHien.
            QStringList assigned;
            for (const BriskoCongViecModel &job : jobs) {
                // Jobs without an id had no card and no entry in the table, so they are left
                // unchanged and not posted.
                if (!job.lichLamViecID || !table->worker.contains(*job.lichLamViecID))
                    continue;
                BriskoCongViecModel copy = job;
                copy.nguoiThucHien = table->worker.value(*job.lichLamViecID);
                if (!assigned.contains(*copy.nguoiThucHien))
                    assigned << *copy.nguoiThucHien;
                changed << copy;
            }
            BriskoYeuCauModel next = request;
            next.listNguoiThucHien = assigned.join(QLatin1Char(','));
            const RouteHandle waiting = showWaiting(nav, true);
            co_await performUpdates(nav, waiting, next, changed);
            break;
        }
        // The loop condition stops before this case is reached; it is here so that the switch
        // covers every step.
        case Step::End:
            break;
        }
    }
}

} // namespace xacnhan_impl

// Starts the chain and returns at once, without waiting for an answer. The request is copied into
// the coroutine, so the caller's object may go away meanwhile. A null context uses the root
// navigator, and without a navigator nothing is shown.
void showConfirmationDialog(QWidget *context, const BriskoYeuCauModel &request)
{
    QPointer<Navigator> nav = context ? Navigator::of(context) : Navigator::root();
    if (!nav)
        return;
    detach(xacnhan_impl::runChain(nav, request));
}

} // namespace vx::requests
