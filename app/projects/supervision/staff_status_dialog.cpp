/*
 * Shows one worker's status form at a project and saves what is entered as a new record. The
 * constructor builds a busy page and a form page, then starts loadData, which reads the project's
 * positions and this user's newest record of the worker and lets showForm fill and reveal the
 * form. Edits are kept in m_status, m_support and the note field, and saveChanges copies them into
 * a record, posts it and then inserts it locally. Both coroutines can outlive the dialog, so after
 * a wait they look at a QPointer before they touch its members again.
 */
#include "projects/supervision/staff_status_dialog.h"

#include "data/table_lock.h"
#include "projects/supervision/support_check_list.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "projects/supervision/supervision_support.h"
#include "ui/plain_label.h"

using namespace vx::supervision;
using vx::data::DBHelper;

// Page 0 of the stack is the busy bar and page 1 the form, so the order of the two addWidget calls
// on m_stack matters: showForm switches to index 1 by number.
StaffStatusDialog::StaffStatusDialog(
    QString maNV, QString viTri, QString boPhan, QString nguoiDung, QWidget *parent)
    : BarrierDialog(parent)
    , m_maNV(std::move(maNV))
    , m_viTri(std::move(viTri))
    , m_boPhan(std::move(boPhan))
    , m_nguoiDung(std::move(nguoiDung))
{
    setObjectName(QStringLiteral("staffStatusDialog"));
    setMinimumWidth(380);
    m_stack = new QStackedLayout(this);

    auto *loading = new QWidget(this);
    auto *ll = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    // An equal minimum and maximum puts the bar in its busy state, with no percentage to report.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedHeight(6);
    ll->addStretch();
    ll->addWidget(spinner);
    ll->addStretch();
    m_stack->addWidget(loading);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *form = new QWidget;
    auto *l = new QVBoxLayout(form);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(10);
    auto *title = vx::ui::plainLabel(QStringLiteral("Tình trạng hiện tại"), form);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    l->addWidget(title);
    l->addWidget(vx::ui::plainLabel(QStringLiteral("Trạng thái"), form));
    m_statusBox = new QComboBox(form);
    m_statusBox->setObjectName(QStringLiteral("statusChoice"));
    m_statusBox->addItems(statuses());
    m_statusBox->setCurrentIndex(-1);
    // The activated signal comes from a user's pick and not from setCurrentIndex, so showForm and
    // chooseStatus can move the box without this handler writing m_status back.
    connect(m_statusBox, &QComboBox::activated, this, [this](int i) {
        if (i >= 0)
            m_status = statuses().at(i);
    });
    l->addWidget(m_statusBox);
    l->addWidget(vx::ui::plainLabel(QStringLiteral("Bộ phận: ") + m_boPhan, form));
    l->addWidget(vx::ui::plainLabel(QStringLiteral("Vị trí: ") + m_viTri, form));
    l->addWidget(vx::ui::plainLabel(QStringLiteral("Hỗ trợ:"), form));
    m_supportList = new vx::supervision::SupportCheckList(form);
    m_supportList->setFixedHeight(150);
    m_supportList->setStyleSheet(
        QStringLiteral("QListView#supportOptions { border: 1px solid #BDBDBD; border-radius: 4px; }"));
    m_supportList->setFrameShape(QFrame::StyledPanel);
    // A tick made by the user goes through setSupport, the same way as a call from code, so
    // m_support has one place where it changes.
    connect(m_supportList, &vx::supervision::SupportCheckList::toggled, this,
        [this](const QString &position, bool on) { setSupport(position, on); });
    l->addWidget(m_supportList);
    l->addWidget(vx::ui::plainLabel(QStringLiteral("Phương án"), form));
    m_note = new QPlainTextEdit(form);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 16);
    l->addWidget(m_note);
    auto *saveButton = new QPushButton(QStringLiteral("Lưu"), form);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &QPushButton::clicked, this, &StaffStatusDialog::save);
    l->addWidget(saveButton);
    // The form was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(form);
    m_stack->addWidget(scroll);

    // Started last because showForm, at the end of the load, needs the widgets built above.
    detach(loadData());
}

QString StaffStatusDialog::note() const
{
    return m_note->toPlainText();
}

// A status outside statuses() is still kept in m_status and would be saved; indexOf then gives -1
// and the box shows no selected entry.
void StaffStatusDialog::chooseStatus(const QString &status)
{
    m_status = status;
    m_statusBox->setCurrentIndex(int(statuses().indexOf(status)));
}

// m_support holds each position once, in the order of ticking, and that order is what gets saved.
// Ticking B, A, B leaves B, A; unticking a position that is not there changes nothing. The list
// widget is updated too, for calls that did not start from it.
void StaffStatusDialog::setSupport(const QString &position, bool ticked)
{
    if (ticked && !m_support.contains(position))
        m_support.append(position);
    else if (!ticked)
        m_support.removeAll(position);
    m_supportList->setTicked(position, ticked);
}

void StaffStatusDialog::setNote(const QString &text)
{
    m_note->setPlainText(text);
}

QCoro::Task<> StaffStatusDialog::loadData()
{
    QPointer<StaffStatusDialog> self(this);
    m_loading = true;
    QStringList positions;
    std::optional<vx::data::VTHistoryModel> previous;
    try {
        DBHelper &db = DBHelper::instance();
        const QString staffTable = QStringLiteral("stafflist");
        const QString byProject = QStringLiteral("BoPhan = ?");
        const QVariantList projectArgs { m_boPhan };
        const auto staff = co_await db.query(staffTable, byProject, projectArgs);
        for (const QVariantMap &row : staff) {
            const QVariant vt = row.value(QStringLiteral("VT"));
            if (vx::data::value::isNull(vt))
                continue;
            const QString text = vx::data::value::textForm(vt);
            if (!positions.contains(text))
                positions << text;
        }
        // The members used for the next query belong to the dialog, so it must still exist after
        // the first wait.
        if (!self)
            co_return;
        m_positions = positions;
        // Only this user's own records of the worker at this project count.
        const QString historyTable = QStringLiteral("vthistory");
        const QString mine = QStringLiteral("NhanVien = ? AND NguoiDung = ? AND BoPhan = ?");
        // The user name is lowered here just as saveChanges lowers it when writing. If the two
        // differed, a user's own earlier records would not be found again.
        const QVariantList mineArgs { m_maNV, m_nguoiDung.toLower(), m_boPhan };
        const auto rows = co_await db.query(historyTable, mine, mineArgs);
        if (const auto newest = newestStaffing(rows))
            previous = vx::data::VTHistoryModel::fromMap(*newest);
    } catch (const std::exception &) {
        // A failed load still opens the form. Positions read before the failure stay usable, while
        // previous is empty, so no stored status, support or note is filled in.
        qCInfo(lcSupervision).noquote()
            << "Error loading data: " + vx::describeError(std::current_exception());
        if (vx::Navigator *nav = self ? vx::Navigator::of(this) : nullptr)
            nav->showSnackBar(QStringLiteral("Lỗi khi tải dữ liệu"), Red);
    }
    if (!self)
        co_return;
    m_positions = positions;
    m_previous = previous;
    // The form starts from the last saved record. Its support text is split at commas and trimmed,
    // the reverse of the join in saveChanges: "A, B" gives "A" and " B", then A and B. Empty
    // pieces are dropped, so an empty text ticks nothing.
    if (previous) {
        m_status = previous->trangThai;
        m_support.clear();
        if (previous->hoTro)
            for (const QString &piece : previous->hoTro->split(QLatin1Char(','))) {
                const QString trimmed = piece.trimmed();
                if (!trimmed.isEmpty())
                    m_support << trimmed;
            }
        m_note->setPlainText(previous->phuongAn.value_or(QString()));
    }
    // The flag is cleared and the form filled before loaded() goes out, so a slot that reads
    // isLoading() or the fields sees the finished state.
    m_loading = false;
    showForm();
    Q_EMIT loaded();
}

void StaffStatusDialog::showForm()
{
    // No status gives index -1, an empty box. A status that is not in the list also gives -1, and
    // its text is then shown as the placeholder while m_status keeps it for the next save.
    m_statusBox->setCurrentIndex(m_status ? int(statuses().indexOf(*m_status)) : -1);
    if (m_status && !statuses().contains(*m_status))
        m_statusBox->setPlaceholderText(*m_status); // a stored status of another kind stays chosen
    m_supportList->setPositions(m_positions, m_support);
    m_stack->setCurrentIndex(1);
}

void StaffStatusDialog::save()
{
    if (m_saving)
        return;
    detach(saveChanges());
}

QCoro::Task<> StaffStatusDialog::saveChanges()
{
    // Repeats the check in save() because this coroutine is public and can be started directly;
    // one dialog runs one save at a time.
    if (m_saving)
        co_return;
    m_saving = true;
    QPointer<StaffStatusDialog> self(this);
    // The clock is read once, so date, time text and microseconds describe the same moment.
    // QDateTime holds milliseconds, and the rest is kept beside it: 5 123 456 microseconds become
    // 5 123 ms and a remainder of 456.
    const qint64 micros = vx::Clock::current().microsecondsSinceEpoch();
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::LocalTime);
    vx::data::VTHistoryModel record;
    record.uid = vx::newUuid();
    record.ngay = vx::data::DateTime { at, int(micros % 1000) };
    record.gio = hourMinute(at);
    record.nguoiDung = m_nguoiDung.toLower();
    record.boPhan = m_boPhan;
    record.viTri = m_viTri;
    record.nhanVien = m_maNV;
    record.trangThai = m_status;
    record.hoTro = m_support.join(QStringLiteral(", "));
    record.phuongAn = m_note->toPlainText();

    nlohmann::ordered_json body = record.toMap().toJson();
    qCInfo(lcSupervision).noquote()
        << "Sending data to server: " + QString::fromStdString(body.dump());
    std::optional<QString> failure;
    try {
        // Lives until the end of the try block, so it spans the request as well as the local
        // insert.
        const vx::RunningWrite running;
        const QByteArray path("/vthistory");
        const auto response = co_await postJson(running, path, std::move(body));
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Server response status: %1").arg(response.status);
        qCInfo(lcSupervision).noquote() << "Server response body: " + response.text();
        // The local insert comes after this check, so a record the backend did not answer with 200
        // is not put into vthistory. The lock below is also taken after the answer, which keeps
        // the table free during the request.
        if (response.status != 200)
            throwServerReturned(response);
        // Written also when the dialog closed meanwhile: the backend has the record.
        const vx::data::TableLock lock = co_await vx::data::lockTable(QStringLiteral("vthistory"));
        co_await DBHelper::instance().insertVTHistory(record);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure)
        qCInfo(lcSupervision).noquote() << "Error saving changes: " + *failure;
    // The write above needs nothing from the dialog; what follows does, so a dialog that is gone
    // ends the coroutine here.
    if (!self)
        co_return;
    m_saving = false;
    vx::Navigator *nav = vx::Navigator::of(this);
    // After a failure the dialog stays open with its entries, and with m_saving already cleared
    // the user can press the button again.
    if (failure) {
        if (nav)
            nav->showSnackBar(QStringLiteral("Lỗi khi lưu thay đổi"), Red);
        Q_EMIT saveFinished(false);
        co_return;
    }
    // The navigator was looked up before accept() closes the dialog, so the success message does
    // not depend on where the closed dialog sits in the widget tree.
    Q_EMIT saveFinished(true);
    accept();
    if (nav)
        nav->showSnackBar(QStringLiteral("Đã lưu thành công"), Green);
}
