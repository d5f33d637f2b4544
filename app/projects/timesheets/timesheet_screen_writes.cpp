// The writing actions of the time-sheet screens: saving, copy from
// yesterday, adding and removing workers, and the colour marks.
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLoggingCategory>
#include <QPushButton>
#include <QResizeEvent>
#include <QStringListModel>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotimer.h>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "core/prefs.h"
#include "projects/timesheets/timesheet_screen.h"
#include "projects/timesheets/timesheet_writes.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"
#include "ui/write_guard.h"

// Carries out the edits a user makes on a time-sheet screen and reports the outcome in a snack
// bar. A press starts a coroutine under runHeld(), which holds the write buttons while the action
// asks through a dialog where needed, writes, and reloads the records. m_saving marks a write in
// progress for the actions that test it. The screen may be destroyed while a coroutine waits, so
// the actions test a QPointer to it before they touch members again. Colour marks take a shorter
// path: a tap opens the picker, the choice changes the state, and the marks go to the preferences
// as JSON.
Q_LOGGING_CATEGORY(lcTimesheetActions, "vx.timesheets.actions")

namespace vx::timesheets {

namespace {

// Red goes with failures and refusals; orange goes with a batch save that went through only in
// part.
const QColor TimesheetWriteRed(0xD3, 0x2F, 0x2F);
const QColor TimesheetWriteOrange(0xF5, 0x7C, 0x00);

// The palette of the marks, in its fixed order.
const std::array<QRgb, 4> TimesheetPalette = { 0xFFFFF9C4u, 0xFFBBDEFBu, 0xFFC8E6C9u, 0xFFFFCDD2u };

void timesheetSnack(
    const QWidget *from, const QString &text, std::optional<QColor> color, int ms = 4000)
{
    // The navigator nearest to the widget is preferred and the root one is the fallback. With
    // neither, the message is dropped silently, so callers need no check of their own. Without a
    // colour the navigator's own default look applies.
    Navigator *nav = Navigator::of(from);
    if (!nav)
        nav = Navigator::root();
    if (!nav)
        return;
    if (color)
        nav->showSnackBar(text, *color, ms);
    else
        nav->showSnackBar(text, ms);
}

void timesheetLog(const QString &text)
{
    // Without noquote() QDebug would put the text in quotation marks and escape the quotes and
    // backslashes inside it.
    qCInfo(lcTimesheetActions).noquote() << text;
}

QLabel *timesheetDialogTitle(const QString &text, QWidget *parent)
{
    auto *title = vx::ui::plainLabel(text, parent);
    QFont f = title->font();
    f.setPixelSize(18);
    f.setBold(true);
    title->setFont(f);
    return title;
}

// A dialog with a title, a body and buttons that close it with their codes.
ui::BarrierDialog *timesheetQuestion(QWidget *over, const QString &name, const QString &title,
    const QList<QWidget *> &body, const QList<std::tuple<QString, QString, int, bool>> &buttons)
{
    // The parent is the top-level window, not the screen, so the dialog is not destroyed together
    // with the screen while an answer is awaited.
    auto *dialog = new ui::BarrierDialog(over->window());
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    column->addWidget(timesheetDialogTitle(title, dialog));
    for (QWidget *w : body) {
        // The body labels arrive without a parent; from here on the dialog owns them and deletes
        // them with itself.
        w->setParent(dialog);
        column->addWidget(w);
    }
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The callers use 1 for declining and 2 for going ahead, and runDialog() gives 0 when there is
    // no result. QDialog::Accepted is also 1, so an answer must be compared with 2 and not be
    // tested for non-zero or Accepted.
    for (const auto &[objectName, text, code, danger] : buttons) {
        auto *b = new QPushButton(text, dialog);
        b->setObjectName(objectName);
        if (danger)
            b->setStyleSheet(QStringLiteral(
                "QPushButton { background: #D32F2F; color: white; padding: 6px 16px; }"));
        // The lambda gets a plain copy of the code: a structured binding cannot be captured before
        // C++20, and this one refers into a list that may be gone by the time of the click.
        const int c = code;
        QObject::connect(b, &QPushButton::clicked, dialog, [dialog, c] { dialog->done(c); });
        row->addWidget(b);
    }
    column->addLayout(row);
    return dialog;
}

QLabel *timesheetWrapped(const QString &text, QWidget *parent = nullptr)
{
    auto *label = vx::ui::plainLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// ---------------------------------------------------------------- wiring

QList<QWidget *> TimesheetScreen::writeButtons() const
{
    // Buttons are found by object name, at any depth below the screen. A name that this screen
    // does not have adds nothing, and several buttons of one name are all taken. A new write
    // button has to be listed here, or runHeld() will neither test nor hold it.
    QList<QWidget *> out;
    for (const QString &name : { QStringLiteral("saveChanges"), QStringLiteral("helpSave"),
             QStringLiteral("copyYesterday"), QStringLiteral("addEmployee"), QStringLiteral("addPrevious"),
             QStringLiteral("deleteEmployee") })
        for (QPushButton *b : findChildren<QPushButton *>(name))
            out << b;
    // The save icon is a QToolButton, so the search for QPushButton above cannot find it.
    if (m_saveIcon)
        out << m_saveIcon;
    return out;
}

QCoro::Task<> TimesheetScreen::runHeld(QCoro::Task<> (TimesheetScreen::*action)())
{
    // The list is taken once, so the buttons tested are the same ones that are then held. There is
    // no wait between the test and the hold, so a second press cannot slip in between them.
    const QList<QWidget *> buttons = writeButtons();
    for (QWidget *b : buttons)
        if (ui::isHeld(b))
            co_return;
    QPointer<TimesheetScreen> self(this);
    {
        // The inner block sets how long the hold lasts: it ends after the action has finished, or
        // when the action throws, and before refreshMarks() decides which save buttons are
        // enabled.
        ui::WriteGuard hold;
        for (QWidget *b : buttons)
            hold.add(b);
        co_await (this->*action)();
    }
    // Held buttons stay disabled whatever refreshMarks says meanwhile (a
    // change typed during the write); at the end the save buttons follow
    // what is left unsaved now.
    if (self)
        refreshMarks();
}

void TimesheetScreen::wireWriteActions()
{
    // Makes the slot for an action. A signal cannot wait for a coroutine, so the task is detached;
    // QCoro tasks start at once, so the hold is taken within the click itself. The buttons must
    // already exist when this function runs, because they are looked up here by name and connected
    // once.
    const auto run = [this](QCoro::Task<> (TimesheetScreen::*action)()) {
        return [this, action] { vx::detach(runHeld(action)); };
    };
    // AllProjectsView's help-text button saves too.
    for (const QString &name : { QStringLiteral("saveChanges"), QStringLiteral("helpSave") })
        for (QPushButton *b : findChildren<QPushButton *>(name))
            connect(b, &QPushButton::clicked, this, run(&TimesheetScreen::saveChanges));
    if (m_saveIcon)
        connect(m_saveIcon, &QToolButton::clicked, this, run(&TimesheetScreen::saveChanges));
    for (QPushButton *b : findChildren<QPushButton *>(QStringLiteral("copyYesterday")))
        connect(b, &QPushButton::clicked, this, run(&TimesheetScreen::copyFromYesterday));
    for (QPushButton *b : findChildren<QPushButton *>(QStringLiteral("addEmployee")))
        connect(b, &QPushButton::clicked, this, run(&TimesheetScreen::addNewEmployee));
    for (QPushButton *b : findChildren<QPushButton *>(QStringLiteral("addPrevious")))
        connect(b, &QPushButton::clicked, this, run(&TimesheetScreen::addPreviousEmployees));
    for (QPushButton *b : findChildren<QPushButton *>(QStringLiteral("deleteEmployee")))
        connect(b, &QPushButton::clicked, this, run(&TimesheetScreen::deleteEmployee));
    // On the other screens no picker is built here and taps are not connected; openColorPicker()
    // returns at once while m_picker is null.
    const Screen screen = m_state.screen();
    if (screen == Screen::Worker || screen == Screen::Admin) {
        buildColorPicker();
        connect(this, &TimesheetScreen::staffTapped, this, &TimesheetScreen::openColorPicker);
    }
}

QCoro::Task<int> TimesheetScreen::runDialog(QDialog *dialog)
{
    // Shows the dialog through the navigator and suspends until its route gives a result. A
    // missing navigator and a route that ends without a value both yield 0, which callers treat as
    // a refusal because it is not 2.
    Navigator *nav = Navigator::of(this);
    if (!nav)
        nav = Navigator::root();
    if (!nav) {
        // Nobody has taken the dialog over at this point, so it is freed here. A caller must not
        // use its pointer after the wait; values picked in a dialog are therefore handed back
        // through shared pointers.
        delete dialog;
        co_return 0;
    }
    const RouteHandle route = nav->showDialog(dialog);
    const QVariant result = co_await nav->result(route);
    co_return result.isValid() ? result.toInt() : 0;
}

QDialog *TimesheetScreen::openSavingDialog()
{
    auto *dialog = new ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("savingDialog"));
    // The user cannot dismiss this dialog; the saving code closes it with accept(). Each path out
    // of a save therefore has to reach closeDialog().
    dialog->setDismissible(false);
    auto *row = new QHBoxLayout(dialog);
    row->setContentsMargins(24, 20, 24, 20);
    row->addWidget(new ui::BusyRing(28, dialog));
    row->addSpacing(16);
    row->addWidget(vx::ui::plainLabel(QStringLiteral("Đang lưu..."), dialog));
    if (Navigator *nav = Navigator::of(this) ? Navigator::of(this) : Navigator::root()) {
        nav->showDialog(dialog);
    } else {
        // Without a navigator the dialog has to free itself: accept() closes it, and this
        // attribute then deletes it. Callers keep the returned pointer in a QPointer for that
        // reason.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
    }
    return dialog;
}

QCoro::Task<bool> TimesheetScreen::askIndividualSave()
{
    QList<QWidget *> body { timesheetWrapped(
        QStringLiteral("Bạn có muốn thử lưu từng bản ghi riêng biệt không?")) };
    QList<std::tuple<QString, QString, int, bool>> buttons {
        { QStringLiteral("answerNo"), QStringLiteral("Không"), 1, false },
        { QStringLiteral("answerYes"), QStringLiteral("Có"), 2, false },
    };
    QDialog *dialog = timesheetQuestion(this, QStringLiteral("individualSaveQuestion"),
        QStringLiteral("Lưu không thành công"), body, buttons);
    const int answer = co_await runDialog(dialog);
    // Code 1 (the "no" button) and code 0 (closed without an answer) both give false.
    co_return answer == 2;
}

// ---------------------------------------------------------------- saving

QCoro::Task<> TimesheetScreen::saveChanges()
{
    // runHeld() already blocks a second press, but this method is public and is also called by
    // saveChangesIndividually(), so it guards itself as well.
    if (m_saving)
        co_return;
    QPointer<TimesheetScreen> self(this);
    const Screen screen = m_state.screen();
    // Line edits and item editors usually finish their edit when they lose focus, so a value still
    // being typed can reach the state before the records are gathered.
    if (QWidget *f = focusWidget())
        f->clearFocus();
    m_saving = true;
    // This screen saves record by record from the start, so it shows no saving dialog and returns
    // before the batch save and the question about a second attempt.
    if (screen == Screen::Worker2) {
        std::optional<QString> failure;
        try {
            co_await saveRecordByRecord(m_state, this);
            if (!self)
                co_return;
            refreshMarks();
            co_await loadAttendanceData();
        } catch (const std::exception &) {
            // current_exception() holds the error only inside the handler, so its text is taken
            // here. Reporting waits until the screen is known to be still there.
            failure = vx::describeError(std::current_exception());
        }
        if (!self)
            co_return;
        m_saving = false;
        refreshMarks();
        if (failure) {
            timesheetLog(QStringLiteral("Error in _saveChanges: ") + *failure);
            timesheetSnack(
                this, QStringLiteral("Lỗi khi lưu dữ liệu: ") + *failure, TimesheetWriteRed);
        } else {
            timesheetSnack(this, QStringLiteral("Đã lưu thay đổi thành công"), std::nullopt);
        }
        co_return;
    }

    // setLoading() is switched on here for the All screen alone, and the same condition below must
    // switch it off again.
    if (screen == Screen::All)
        setLoading(true);
    // The dialog belongs to the window: it closes on every way out, also
    // when the screen went during a wait.
    const QPointer<QDialog> dialog = openSavingDialog();
    // The lambda captures the guarded dialog pointer and not the screen, so it can be called after
    // the screen is gone. It does nothing if the dialog has already been deleted.
    auto closeDialog = [dialog] {
        if (dialog)
            dialog->accept();
    };
    std::optional<QString> failure;
    BatchOutcome outcome;
    try {
        outcome = co_await saveBatch(m_state, this);
        if (!self) {
            closeDialog();
            co_return;
        }
        refreshMarks();
        // A batch that returns normally but confirmed nothing is treated as a failure. With kept
        // at 3 and errors at 2 the text ends in "none of the 3 changes (2 errors)"; with errors at
        // 0 the bracket is left out.
        if (outcome.nothingConfirmed()) {
            failure = QStringLiteral("Exception: the server confirmed none of the %1 changes")
                          .arg(outcome.kept);
            if (outcome.errors > 0)
                *failure += QStringLiteral(" (%1 errors)").arg(outcome.errors);
        } else if (!m_state.hasUnsavedChanges()) {
            // Records left unsaved are reloaded after the per-record save:
            // AllProjectsView's load would drop them now.
            if (screen == Screen::All)
                co_await loadAllProjectsData();
            else
                co_await loadAttendanceData();
        }
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    // This comes before the test of the screen, so the dialog also closes when the screen was
    // destroyed during the reload or when an exception was caught.
    closeDialog();
    if (!self)
        co_return;
    if (screen == Screen::All)
        setLoading(false);
    refreshMarks();
    // The flag must be cleared before the question below, because saveChangesIndividually()
    // returns at once while it is set. The buttons stay held all the same: runHeld() is still
    // waiting for this whole action.
    m_saving = false;
    if (failure) {
        timesheetLog(QStringLiteral("Error in batch save: ") + *failure);
        timesheetSnack(this, QStringLiteral("Lỗi khi lưu: ") + *failure, TimesheetWriteRed);
    } else {
        // One record kept back or one error is enough for orange: kept 1 with errors 0 is partial,
        // and both at 0 gives the default look.
        const bool partial = outcome.kept > 0 || outcome.errors > 0;
        timesheetSnack(this, outcome.successText(),
            partial ? std::optional<QColor>(TimesheetWriteOrange) : std::nullopt);
    }
    // What counts is whether changes are left, not whether the save failed. A partial save
    // therefore leads to the question too, and a failure with nothing left unsaved does not.
    if (!m_state.hasUnsavedChanges())
        co_return;
    const bool again = co_await askIndividualSave();
    if (!self || !again)
        co_return;
    timesheetLog(QStringLiteral("Falling back to individual saves"));
    co_await saveChangesIndividually();
}

QCoro::Task<> TimesheetScreen::saveChangesIndividually()
{
    // The slower second attempt, one record after another. It does not ask again when it fails, so
    // the two save methods cannot call each other in a circle.
    if (m_saving)
        co_return;
    QPointer<TimesheetScreen> self(this);
    const Screen screen = m_state.screen();
    // On this screen saveChanges() already works record by record. The call has to come before
    // m_saving is set, or saveChanges() would return without doing anything.
    if (screen == Screen::Worker2) {
        co_await saveChanges();
        co_return;
    }
    if (QWidget *f = focusWidget())
        f->clearFocus();
    m_saving = true;
    // Stays null on the All screen, which shows setLoading() instead of the dialog; closeDialog()
    // then has no effect.
    QPointer<QDialog> dialog;
    if (screen == Screen::All)
        setLoading(true);
    else
        dialog = openSavingDialog();
    // The pointer is copied into the lambda at this point, so the lambda must be made after the
    // dialog has been opened.
    auto closeDialog = [dialog] {
        if (dialog)
            dialog->accept();
    };
    timesheetLog(QStringLiteral("Running on desktop platform"));
    timesheetLog(QStringLiteral("Modified: %1, New: %2")
                     .arg(m_state.modifiedRecords.size())
                     .arg(m_state.newRecords.size()));
    std::optional<QString> failure;
    try {
        co_await saveRecordByRecord(m_state, this);
        if (!self) {
            closeDialog();
            co_return;
        }
        // The short pause before the reload is one more wait during which the screen can be
        // destroyed, hence the second test of self.
        if (screen != Screen::All) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(300));
            if (!self) {
                closeDialog();
                co_return;
            }
        }
        refreshMarks();
        if (screen == Screen::All)
            co_await loadAllProjectsData();
        else
            co_await loadAttendanceData();
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    closeDialog();
    if (!self)
        co_return;
    if (screen == Screen::All)
        setLoading(false);
    m_saving = false;
    refreshMarks();
    if (failure) {
        if (screen == Screen::All) {
            timesheetLog(QStringLiteral("Error in individual save: ") + *failure);
            timesheetSnack(this, QStringLiteral("Lỗi khi lưu dữ liệu từng bản ghi: ") + *failure,
                TimesheetWriteRed);
        } else {
            timesheetLog(QStringLiteral("Error: ") + *failure);
            timesheetSnack(this, QStringLiteral("Lỗi khi lưu: ") + *failure, TimesheetWriteRed);
        }
        co_return;
    }
    timesheetSnack(this,
        screen == Screen::All ? QStringLiteral("Đã lưu thay đổi thành công (cách thủ công)")
                              : QStringLiteral("Đã lưu thay đổi thành công"),
        std::nullopt);
}

// ---------------------------------------------------------------- copy

QCoro::Task<> TimesheetScreen::copyFromYesterday()
{
    const Screen screen = m_state.screen();
    // A copy is refused silently while a write or a load runs, and it is not offered on the
    // Worker2 screen.
    if (m_saving || m_isLoading || screen == Screen::Worker2)
        co_return;
    QPointer<TimesheetScreen> self(this);
    const QString text = screen == Screen::Admin
        ? QStringLiteral("Hệ thống sẽ chỉ sao chép giá trị \"Công chữ\" và \"NG thường\" từ hôm "
                         "qua sang ngày hôm nay.")
        : QStringLiteral("Hệ thống sẽ sao chép giá trị \"Công chữ\", \"NG thường\" và \"Part "
                         "time\" từ hôm qua sang ngày hôm nay.");
    const QString note = screen == Screen::All
        ? QStringLiteral("Lưu ý: Chức năng này sẽ thực hiện cho tất cả các dự án hiển thị. Vui "
                         "lòng kiểm tra kỹ thông tin trước khi lưu.")
        : QStringLiteral("Lưu ý: Vui lòng kiểm tra kỹ thông tin trước khi lưu.");
    QLabel *noteLabel = timesheetWrapped(note);
    noteLabel->setStyleSheet(QStringLiteral("color: #D32F2F; font-weight: bold;"));
    QList<QWidget *> body { timesheetWrapped(text), noteLabel };
    QList<std::tuple<QString, QString, int, bool>> buttons {
        { QStringLiteral("copyCancel"), QStringLiteral("Hủy"), 1, false },
        { QStringLiteral("copyContinue"), QStringLiteral("Tiếp tục"), 2, false },
    };
    QDialog *dialog = timesheetQuestion(
        this, QStringLiteral("copyDialog"), QStringLiteral("Sao chép từ hôm qua"), body, buttons);
    const int answer = co_await runDialog(dialog);
    // m_saving is tested again because another write may have begun while the question was open.
    if (!self || answer != 2 || m_saving)
        co_return;
    m_saving = true;
    setLoading(true);
    // The time is read once, after the answer. The month test and all projects then work with the
    // same day, even if midnight passes during the run.
    const QDateTime now = Clock::current().now();
    const QString month = m_state.selectedMonth.value_or(QString());
    QStringList projects;
    // The All screen copies the projects that have loaded records, in the order of departments; a
    // project with an empty list is left out. contains() is asked first so that [] is not used on
    // a missing key.
    if (screen == Screen::All) {
        for (const QString &d : std::as_const(m_state.departments))
            if (m_state.allProjectsData.contains(d) && !m_state.allProjectsData[d].isEmpty())
                projects << d;
    } else {
        // The other screens copy just the selected department, or an empty name if none is
        // selected.
        projects << m_state.selectedDepartment.value_or(QString());
    }
    std::optional<QString> failure;
    // A refusal is an expected "not possible now": it shows its own text and is not logged. A
    // failure comes from an exception and is logged as well.
    std::optional<QString> refusal;
    int added = 0;
    int updated = 0;
    try {
        // The selected month must be the current one. Another month, or none selected, is refused
        // before anything is written.
        if (month != now.date().toString(QStringLiteral("yyyy-MM"))) {
            refusal = QStringLiteral("Chỉ có thể sao chép cho ngày hôm nay trong tháng hiện tại");
        } else {
            // Every project is copied once the run began, also when the
            // screen closes meanwhile.
            const QString username = m_state.username;
            // The loop works on local copies and does not touch m_state, because the screen may be
            // destroyed during a wait. The locals live in the coroutine frame and remain valid.
            for (const QString &project : std::as_const(projects)) {
                // The qualified name is needed: inside this method the plain name would find the
                // member function of the same name.
                const CopyOutcome out = co_await vx::timesheets::copyFromYesterday(
                    screen, project, month, username, now);
                // With a single project, missing data for yesterday ends the action with a
                // refusal. On the All screen such a project does not stop the run, and the next
                // one follows.
                if (out.kind == CopyOutcome::NoSource && screen != Screen::All) {
                    refusal = QStringLiteral("Không có dữ liệu chấm công cho ngày hôm qua (ngày ")
                        + out.yesterdayDay + u')';
                    break;
                }
                added += out.added;
                updated += out.updated;
            }
            if (!self)
                co_return;
            // The reload brings the copied values onto the screen; after a refusal there is
            // nothing new to fetch.
            if (!refusal) {
                if (screen == Screen::All)
                    co_await loadAllProjectsData();
                else
                    co_await loadAttendanceData();
            }
        }
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    setLoading(false);
    m_saving = false;
    rebuildGrid();
    if (failure) {
        timesheetLog(QStringLiteral("Error copying from yesterday: ") + *failure);
        timesheetSnack(this, QStringLiteral("Không thể sao chép dữ liệu từ hôm qua: ") + *failure,
            TimesheetWriteRed);
    } else if (refusal) {
        timesheetSnack(this, *refusal, TimesheetWriteRed);
    } else {
        // The first number is the sum of the other two: 2 added and 3 updated are reported as 5
        // workers.
        timesheetSnack(this,
            QStringLiteral("Đã sao chép từ hôm qua: %1 nhân viên (thêm mới: %2, cập nhật: %3")
                    .arg(added + updated)
                    .arg(added)
                    .arg(updated)
                + (screen == Screen::All
                        ? QStringLiteral("). Vui lòng kiểm tra lại thông tin trước khi lưu.")
                        : QStringLiteral("). Vui lòng kiểm tra lại dữ liệu trước khi lưu.")),
            std::nullopt);
    }
}

// ---------------------------------------------------------------- workers

QCoro::Task<> TimesheetScreen::addNewEmployee()
{
    QPointer<TimesheetScreen> self(this);
    // The code is shared between the dialog's lambdas and this coroutine, so it can still be read
    // after the dialog and its field are gone.
    auto code = std::make_shared<QString>();
    auto *dialog = new ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("addEmployeeDialog"));
    {
        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(24, 20, 24, 16);
        column->addWidget(timesheetDialogTitle(QStringLiteral("Thêm nhân viên mới"), dialog));
        column->addWidget(vx::ui::plainLabel(QStringLiteral("Mã nhân viên"), dialog));
        auto *field = new QLineEdit(dialog);
        field->setObjectName(QStringLiteral("employeeCode"));
        field->setPlaceholderText(QStringLiteral("Mã nhân viên"));
        // The hint only influences on-screen keyboards, so the handler below has to change the
        // case for typed and pasted text.
        field->setInputMethodHints(Qt::ImhUppercaseOnly);
        // Keeps the field and the shared code in upper case: typing "ab1" leaves "AB1" in both.
        // setText() emits textChanged again, but in that nested call the text is already upper
        // case, so the recursion stops there.
        connect(field, &QLineEdit::textChanged, field, [field, code](const QString &t) {
            const QString upper = t.toUpper();
            *code = upper;
            if (upper != t) {
                // setText() moves the cursor to the end, so its position is put back; otherwise
                // typing in the middle of a code would jump.
                const int pos = field->cursorPosition();
                field->setText(upper);
                field->setCursorPosition(pos);
            }
        });
        column->addWidget(field);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
        cancel->setObjectName(QStringLiteral("addCancel"));
        connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
        auto *add = new QPushButton(QStringLiteral("Thêm"), dialog);
        add->setObjectName(QStringLiteral("addConfirm"));
        // With an empty code the button does nothing and the dialog stays open.
        connect(add, &QPushButton::clicked, dialog, [dialog, code] {
            if (!code->isEmpty())
                dialog->done(2);
        });
        row->addWidget(cancel);
        row->addWidget(add);
        column->addLayout(row);
    }
    const int answer = co_await runDialog(dialog);
    if (!self || answer != 2 || code->isEmpty())
        co_return;
    std::optional<QString> failure;
    try {
        WorkingRecord record
            = workerRecordForToday(*code, m_state.selectedDepartment.value_or(QString()),
                m_state.username, QString(), Clock::current().now());
        {
            // The RunningWrite spans the write alone and ends before the reload. This single write
            // is sent without a time limit, whereas addPreviousEmployees() passes
            // timesheetWriteLimit() for each of its records.
            const RunningWrite running;
            co_await addWorkerRecord(running, std::move(record), http::NoTimeout);
        }
        if (!self)
            co_return;
        co_await loadAttendanceData();
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        timesheetLog(QStringLiteral("Error adding new employee: ") + *failure);
        timesheetSnack(
            this, QStringLiteral("Không thể thêm nhân viên mới: ") + *failure, TimesheetWriteRed);
        co_return;
    }
    rebuildGrid();
    timesheetSnack(this, QStringLiteral("Đã thêm nhân viên mới thành công"), std::nullopt);
}

QCoro::Task<> TimesheetScreen::addPreviousEmployees()
{
    if (m_saving)
        co_return;
    QPointer<TimesheetScreen> self(this);
    const QString department = m_state.selectedDepartment.value_or(QString());
    std::optional<QString> failure;
    int added = 0;
    try {
        const QStringList candidates
            = co_await previousWorkers(department, m_state.uniqueEmployees());
        if (!self)
            co_return;
        // This return leaves no flag to reset, since m_saving is set only once there is something
        // to send.
        if (candidates.isEmpty()) {
            timesheetSnack(this, QStringLiteral("Không có nhân viên mới để thêm"), std::nullopt);
            co_return;
        }
        m_saving = true;
        const QDateTime now = Clock::current().now();
        const QString username = m_state.username;
        // Every candidate is sent, also when the screen closes meanwhile.
        std::optional<RunningWrite> running;
        // One RunningWrite covers the whole series of sends. It sits in an optional so that
        // reset() can end it before the reload; if something throws, its destructor ends it.
        running.emplace();
        for (const QString &code : candidates) {
            timesheetLog(QStringLiteral("Sending new employee record: ") + code);
            // Each worker has its own handler, so one failed send is logged and the next is still
            // tried. The count rises only after the wait has succeeded: with 5 candidates and 2
            // failures, added is 3 and the message says 3.
            try {
                WorkingRecord record = workerRecordForToday(
                    code, department, username, QStringLiteral("Ro"), now);
                co_await addWorkerRecord(*running, std::move(record), timesheetWriteLimit());
                ++added;
                timesheetLog(QStringLiteral("Successfully added employee: ") + code);
            } catch (const std::exception &) {
                timesheetLog(QStringLiteral("Error adding employee %1: ").arg(code)
                    + vx::describeError(std::current_exception()));
            }
        }
        running.reset();
        if (!self)
            co_return;
        // If nothing was added, the records are unchanged and no reload is needed.
        if (added > 0)
            co_await loadAttendanceData();
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    m_saving = false;
    if (failure) {
        timesheetLog(QStringLiteral("Error in _addPreviousEmployees: ") + *failure);
        timesheetSnack(
            this, QStringLiteral("Không thể thêm nhân viên: ") + *failure, TimesheetWriteRed);
    } else if (added == 0) {
        // The candidate list was not empty, so a count of 0 means that each send failed; the
        // reasons are in the log.
        timesheetSnack(this, QStringLiteral("Không thể thêm nhân viên"), std::nullopt);
    } else {
        rebuildGrid();
        timesheetSnack(
            this, QStringLiteral("Đã thêm %1 nhân viên từ dữ liệu trước").arg(added), std::nullopt);
    }
}

QCoro::Task<> TimesheetScreen::deleteEmployee()
{
    if (m_saving)
        co_return;
    QPointer<TimesheetScreen> self(this);
    // A snapshot of the worker list. The chooser's rows and the click handler both use it, so a
    // row keeps pointing to the same worker even if the state changes while the dialog is open.
    const QStringList workers = m_state.uniqueEmployees();
    if (workers.isEmpty()) {
        timesheetSnack(this, QStringLiteral("Không có nhân viên nào để xoá"), std::nullopt);
        co_return;
    }
    auto chosen = std::make_shared<QString>();
    auto *dialog = new ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("deleteChooser"));
    {
        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(24, 20, 24, 16);
        column->addWidget(timesheetDialogTitle(QStringLiteral("Chọn nhân viên để xoá"), dialog));
        // One model of texts; the row gives the worker back.
        QStringList texts;
        texts.reserve(workers.size());
        for (const QString &code : workers)
            texts << code + u'\n' + m_state.staffNames.value(code);
        auto *list = new QListView(dialog);
        list->setObjectName(QStringLiteral("deleteList"));
        list->setMinimumWidth(360);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setUniformItemSizes(true);
        list->setModel(new QStringListModel(texts, list));
        // A single click picks the worker and closes the chooser. The row is the index into
        // workers, so texts must keep the same order and the list must not be sorted.
        connect(list, &QListView::clicked, dialog, [dialog, chosen, workers](const QModelIndex &at) {
            if (!at.isValid() || at.row() >= workers.size())
                return;
            *chosen = workers.at(at.row());
            dialog->done(2);
        });
        column->addWidget(list, 1);
        auto *row = new QHBoxLayout;
        row->addStretch(1);
        auto *cancel = new QPushButton(QStringLiteral("Huỷ"), dialog);
        cancel->setObjectName(QStringLiteral("deleteChooserCancel"));
        connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(1); });
        row->addWidget(cancel);
        column->addLayout(row);
    }
    const int picked = co_await runDialog(dialog);
    if (!self || picked != 2 || chosen->isEmpty())
        co_return;
    const QString code = *chosen;
    // Workers whose day values add up to more than 0 cannot be removed: a sum of 1.5 ends here
    // with the refusal, while a sum of 0 goes on to the confirmation. The refusal stays for 5
    // seconds instead of the default 4.
    const double sum = dayValueSum(m_state, code);
    timesheetLog(QStringLiteral("Total PhanLoai for %1: %2").arg(code).arg(sum));
    if (sum > 0) {
        timesheetSnack(this,
            QStringLiteral("Không thể xoá nhân viên %1 vì có PhanLoai > 0 (%2). Vui lòng liên hệ "
                           "Admin.")
                .arg(code, vx::numtext::oneDecimalText(sum)),
            TimesheetWriteRed, 5000);
        co_return;
    }
    QList<QWidget *> body { timesheetWrapped(
        QStringLiteral("Bạn có chắc muốn xoá nhân viên %1 (%2) khỏi dự án này?")
            .arg(code, m_state.staffNames.value(code))) };
    QList<std::tuple<QString, QString, int, bool>> buttons {
        { QStringLiteral("deleteCancel"), QStringLiteral("Huỷ"), 1, false },
        { QStringLiteral("deleteConfirm"), QStringLiteral("Xoá"), 2, true },
    };
    const int confirmed = co_await runDialog(timesheetQuestion(this,
        QStringLiteral("deleteConfirmDialog"), QStringLiteral("Xác nhận xoá"), body, buttons));
    // The confirmation is a second wait, so the screen and m_saving are both tested again before
    // the removal starts.
    if (!self || confirmed != 2 || m_saving)
        co_return;
    m_saving = true;
    setLoading(true);
    std::optional<QString> failure;
    try {
        co_await deleteWorkerRecords(m_state, code, this);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    // The reload runs even when the removal failed, so that the grid follows what is stored. It
    // has its own handler: a failed reload is only logged and does not replace the outcome of the
    // removal.
    try {
        co_await loadAttendanceData();
    } catch (const std::exception &) {
        timesheetLog(QStringLiteral("Reload after removal failed: ")
            + vx::describeError(std::current_exception()));
    }
    if (!self)
        co_return;
    setLoading(false);
    m_saving = false;
    rebuildGrid();
    refreshMarks();
    if (failure) {
        timesheetLog(QStringLiteral("Error in _deleteEmployee: ") + *failure);
        timesheetSnack(
            this, QStringLiteral("Không thể xoá nhân viên: ") + *failure, TimesheetWriteRed);
        co_return;
    }
    timesheetSnack(
        this, QStringLiteral("Đã xoá nhân viên %1 khỏi dự án này").arg(code), std::nullopt);
}

// ---------------------------------------------------------------- marks

QCoro::Task<> TimesheetScreen::saveStaffColors()
{
    // Each department has its own preference key, so marks set in one do not appear in another. An
    // unset department uses the bare prefix as its key.
    const QString dept = m_state.selectedDepartment.value_or(QString());
    try {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        // Writes one entry per worker code with the colour as an unsigned number including alpha:
        // 0xFFFFF9C4 is stored as 4294965700. Whatever reads the marks back must expect this form.
        for (const auto &[code, color] : std::as_const(m_state.staffColors))
            object[code.toStdString()] = quint32(color);
        vx::prefs::setString(
            QStringLiteral("staff_colors_") + dept, QString::fromStdString(object.dump()));
        timesheetLog(QStringLiteral("Saved staff colors for %1: %2")
                         .arg(dept)
                         .arg(m_state.staffColors.size()));
    } catch (const std::exception &) {
        // A failure is only logged; the marks stay in the state, so they still show on this
        // screen.
        timesheetLog(QStringLiteral("Error saving staff colors: ")
            + vx::describeError(std::current_exception()));
    }
    // This is the only coroutine keyword in the body. Without it the function would be an ordinary
    // one that returns no Task.
    co_return;
}

void TimesheetScreen::buildColorPicker()
{
    // The picker is a child of the screen but is in no layout, so it floats over the grid and has
    // to be placed by hand in placeColorPicker().
    auto *picker = new QFrame(this);
    picker->setObjectName(QStringLiteral("colorPicker"));
    picker->setFrameShape(QFrame::StyledPanel);
    // The rule names the frame by its id because QLabel is itself a QFrame: a plain QFrame rule
    // would also draw the border around the title.
    picker->setStyleSheet(QStringLiteral("QFrame#colorPicker { background: white; border: 1px "
                                         "solid #BDBDBD; border-radius: 8px; }"));
    auto *column = new QVBoxLayout(picker);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(0);
    m_pickerTitle = timesheetDialogTitle(QStringLiteral("Chọn màu cho "), picker);
    m_pickerTitle->setObjectName(QStringLiteral("colorPickerTitle"));
    column->addWidget(m_pickerTitle);
    column->addSpacing(8);
    // Labels and object names count from 1 and the palette from 0, so "colorSwatch1" carries
    // TimesheetPalette[0]. name() leaves the alpha out for the style sheet, while the mark keeps
    // the full value.
    for (int i = 0; i < int(TimesheetPalette.size()); ++i) {
        auto *swatch = new QPushButton(QStringLiteral("Màu %1").arg(i + 1), picker);
        swatch->setObjectName(QStringLiteral("colorSwatch%1").arg(i + 1));
        swatch->setFixedHeight(40);
        swatch->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; border: none; border-radius: 4px; color: "
                           "black; font-size: 14px; }")
                .arg(QColor::fromRgba(TimesheetPalette[size_t(i)]).name()));
        const QRgb color = TimesheetPalette[size_t(i)];
        connect(swatch, &QPushButton::clicked, this, [this, color] { markSelected(color); });
        column->addSpacing(8);
        column->addWidget(swatch);
        column->addSpacing(8);
    }
    column->addSpacing(16);
    auto *clear = new QPushButton(QStringLiteral("Xóa màu"), picker);
    clear->setObjectName(QStringLiteral("clearColor"));
    clear->setStyleSheet(QStringLiteral(
        "QPushButton { background: #D32F2F; color: white; padding: 8px; border-radius: 4px; }"));
    connect(clear, &QPushButton::clicked, this, [this] { markSelected(std::nullopt); });
    column->addWidget(clear);
    column->addSpacing(12);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Đóng"), picker);
    close->setObjectName(QStringLiteral("closeColorPicker"));
    connect(close, &QPushButton::clicked, this, &TimesheetScreen::closeColorPicker);
    row->addWidget(close);
    column->addLayout(row);
    picker->setFixedWidth(300);
    // Hidden explicitly; otherwise a child made before the screen is shown would appear together
    // with it.
    picker->hide();
    m_picker = picker;
}

void TimesheetScreen::placeColorPicker()
{
    if (!m_picker)
        return;
    // The size is brought up to date first, because the centring depends on it: on a screen of
    // 1000 by 700 a picker of 300 by 400 goes to (350, 150). raise() then keeps it above its
    // sibling widgets.
    m_picker->adjustSize();
    m_picker->move((width() - m_picker->width()) / 2, (height() - m_picker->height()) / 2);
    m_picker->raise();
}

void TimesheetScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Resize events can arrive before the picker exists. A hidden picker needs no move, since
    // openColorPicker() places it each time it is shown.
    if (m_picker && m_picker->isVisible())
        placeColorPicker();
}

void TimesheetScreen::openColorPicker(const QString &maNV)
{
    if (!m_picker)
        return;
    // Opening the picker for another worker while it is already visible just changes the target
    // and the title.
    m_selectedStaffForColor = maNV;
    m_pickerTitle->setText(QStringLiteral("Chọn màu cho ") + maNV);
    m_picker->show();
    placeColorPicker();
}

void TimesheetScreen::closeColorPicker()
{
    // Closing leaves m_selectedStaffForColor as it was; the next opening overwrites it.
    if (m_picker)
        m_picker->hide();
}

void TimesheetScreen::markSelected(std::optional<QRgb> color)
{
    if (!m_selectedStaffForColor)
        return;
    const QString code = *m_selectedStaffForColor;
    auto &marks = m_state.staffColors;
    // A worker has at most one mark: an existing entry is changed in place, and a new one is
    // appended only when the search finds none.
    const auto it = std::find_if(
        marks.begin(), marks.end(), [&](const QPair<QString, QRgb> &p) { return p.first == code; });
    if (color) {
        if (it != marks.end())
            it->second = *color;
        else
            marks.append({ code, *color });
    } else {
        // Clearing a worker who has no mark changes nothing, so the picker stays open and neither
        // the grid nor the preferences are touched.
        if (it == marks.end())
            return;
        marks.erase(it);
    }
    // The state has already changed at this point, so the rebuilt grid shows the new mark. Saving
    // comes last and is detached, as it handles its own exceptions.
    closeColorPicker();
    rebuildGrid();
    vx::detach(saveStaffColors());
}

} // namespace vx::timesheets
