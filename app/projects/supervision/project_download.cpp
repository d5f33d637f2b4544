/*
 * Runs the eleven steps that refresh the project list and the local tables from the backend.
 * loadProjects admits one run at a time and awaits ProjectDownload::run, which takes the steps in
 * order; step() supplies each one's path and texts, and stepTables() the tables it must lock. From
 * step 2 on, a step locks, downloads, converts the whole reply and then replaces its table, so a
 * bad reply leaves the old rows. Errors are caught inside the step, turned into text and reported
 * after the handler. A failure in step 5 or 6 lets the run go on, while one in an earlier or later
 * step ends it.
 */
#include "projects/supervision/project_download.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/errors.h"
#include "core/prefs.h"
#include "data/db_helper.h"
#include "data/json_list.h"
#include "data/table_lock.h"
#include "data/tables/list_fetch.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "platform/preferences.h"
#include "projects/supervision/parallel_convert.h"
#include "projects/supervision/projectmanagement.h"
#include "projects/supervision/supervision_support.h"
#include "projects/supervision/sync_progress_dialog.h"
#include "session/http_client.h"
#include "session/user_credentials.h"
#include "ui/barrier_dialog.h"
#include "ui/plain_label.h"

using namespace vx::supervision;
using namespace vx::data;

namespace {

// These are the keys of stored values. A renamed key no longer finds what an earlier run stored
// under the old one.
const QString LastProjectSync = QStringLiteral("lastProjectSync");
const QString ProjectCache = QStringLiteral("update_response4");
const QString StaffbioSynced = QStringLiteral("hasStaffbioSynced");

// Reads the exception being handled, so it has to be called inside a catch block. The steps save
// its text in an optional and act on it afterwards.
QString errorText()
{
    return vx::describeError(std::current_exception());
}

// Throws the exception again to learn its kind. Handlers are tried from top to bottom, so the
// narrow kinds must stay above vx::Error, and vx::Error above std::exception. `error` must hold an
// exception: rethrowing a null pointer is undefined.
QString errorTypeName(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const vx::HttpError &) {
        return QStringLiteral("HttpError");
    } catch (const vx::NetworkError &) {
        return QStringLiteral("NetworkError");
    } catch (const vx::FormatError &) {
        return QStringLiteral("FormatError");
    } catch (const vx::DbError &) {
        return QStringLiteral("DbError");
    } catch (const vx::Error &) {
        return QStringLiteral("Error");
    } catch (const std::exception &) {
        return QStringLiteral("std::exception");
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

// A downloaded object as a console line may name it: its UID, else its place.
QString identify(qsizetype index, const QVariant &uid)
{
    return value::isNull(uid)
        ? QStringLiteral("element %1").arg(index)
        : QStringLiteral("element %1, UID %2").arg(index).arg(value::textForm(uid));
}

QString identify(qsizetype index, const json::ObjectView &object)
{
    return identify(index, object.value(QStringLiteral("UID")));
}

QString notAnObject(qsizetype index)
{
    return json::notAnObjectText(index);
}

// The record's keys and the UID the console lines name an object by.
template <class M> RecordPlan<M> planWithUid()
{
    ListOptions options;
    // UID is requested on top of the model's own keys, because the steps look it up in each object
    // to name it in the console.
    options.extraKeys = QStringList { QStringLiteral("UID") };
    return RecordPlan<M>(options);
}

template <class M> TableRows emptyRows(const QString &table)
{
    return TableRows(table, columnNames<M>());
}

// Every object of the reply read by M, as the rows of `table`; nothing is
// written here, so a reply that does not read, or that holds no object
// carrying `key`, leaves the table alone.
template <class M>
TableRows listRows(const QByteArray &body, const QString &table, const QStringList &key)
{
    requireJsonList(body);
    return tableRowsFromReply<M>(body, table, key);
}

QCoro::Task<> replaceWith(TableRows rows)
{
    std::vector<TableRows> tables;
    // Moved in with push_back, because a braced list would copy the rows: the elements of an
    // initializer list are const.
    tables.push_back(std::move(rows));
    co_await replaceTables(std::move(tables));
}

template <class M> QCoro::Task<> replaceDownloaded(QString table, QByteArray body, QStringList key)
{
    // The whole reply is converted before the first wait of this function. An exception from here
    // therefore leaves the table's rows as they were.
    TableRows rows = listRows<M>(body, table, key);
    co_await replaceWith(std::move(rows));
}

// Not a coroutine itself: it hands back the task of replaceDownloaded, and the body moves into
// that task. step() keeps a pointer to this function, and to the others of the same signature, for
// plainStep to call.
QCoro::Task<> storeStaffList(QByteArray body)
{
    return replaceDownloaded<StaffListModel>(
        QStringLiteral("stafflist"), std::move(body), { QStringLiteral("UID") });
}

QCoro::Task<> storePositions(QByteArray body)
{
    return replaceDownloaded<PositionListModel>(
        QStringLiteral("positionlist"), std::move(body), { QStringLiteral("UID") });
}

// One transaction; only when it fails, the table is emptied and every row
// written on its own, so the rows that can be written are. When none can,
// the table keeps its old rows and the step fails.
QCoro::Task<> storeTaskHistory(QByteArray body)
{
    const QString table = QStringLiteral("taskhistory");
    TableRows rows = listRows<TaskHistoryModel>(body, table, { QStringLiteral("UID") });
    // The body is read a second time because the batch write consumes `rows`, while the fallback
    // needs records it can write one by one. Both readings finish before the table is touched.
    const QList<TaskHistoryModel> records = recordsFromJson<TaskHistoryModel>(body);
    // C++ allows no co_await inside a catch handler, so the handler just saves the text and the
    // fallback runs after it.
    std::optional<QString> failure;
    try {
        co_await replaceWith(std::move(rows));
    } catch (const std::exception &) {
        failure = errorText();
    }
    if (!failure)
        co_return;
    qCInfo(lcSupervision).noquote()
        << QStringLiteral("Error in batch insert task history: ") + *failure;
    // Leaving some rows out does not fail the step: three refused rows give the line "3 left out",
    // and the run goes on.
    const qsizetype skipped = co_await replaceSkippingRefusedRows(table, records);
    if (skipped > 0)
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Error inserting individual record: %1 left out").arg(skipped);
}

QCoro::Task<> storeOrderMatHang(QByteArray body)
{
    // The key differs between tables: a usable item is recognised by ItemId, an order by OrderID,
    // and the other lists stored here by UID.
    return replaceDownloaded<OrderMatHangModel>(
        QStringLiteral("ordermathang"), std::move(body), { QStringLiteral("ItemId") });
}
QCoro::Task<> storeOrders(QByteArray body)
{
    return replaceDownloaded<OrderModel>(
        QStringLiteral("orders"), std::move(body), { QStringLiteral("OrderID") });
}
QCoro::Task<> storeOrderChiTiet(QByteArray body)
{
    return replaceDownloaded<OrderChiTietModel>(
        QStringLiteral("orderchitiet"), std::move(body), { QStringLiteral("UID") });
}

// A /projectgs/ reply is a list of project names: a list that is not one, or
// whose elements are all objects, lists or empty (an error notice, [{}]),
// fails step 1 before the cache and its time are written.
void requireProjectNames(const QByteArray &body)
{
    requireJsonList(body);
    const QVariantList items = json::readValues(body);
    // For ["A", {}, ""] the count is one name out of three elements: the object is passed over by
    // its type, the last element because its text is empty.
    qsizetype names = 0;
    for (const QVariant &item : items) {
        const int type = item.metaType().id();
        if (type != QMetaType::QVariantMap && type != QMetaType::QVariantList
            && !value::textForm(item).isEmpty())
            ++names;
    }
    requireUsableElement(items.size(), names);
}

// Numbers start at 1 and the entry is found by position, so the entries must stay in number order
// without gaps, and `number` must lie between 1 and 11. The array is static, so the returned
// reference stays valid while a step waits. Steps 1, 5, 6, 8 and 11 have no store function because
// they run through methods of their own; plainStep must not be given one of them.
const ::DownloadStep &step(int number)
{
    static const ::DownloadStep steps[] = {
        { 1, QStringLiteral("Cập nhật danh sách dự án"), "/projectgs/", true,
            QStringLiteral("Failed to load project data"),
            QStringLiteral("Error loading project data: "), QString(), true, nullptr },
        { 2, QStringLiteral("Cập nhật danh sách công nhân"), "/stafflist/", true,
            QStringLiteral("Failed to load staff list data"), QString(),
            QStringLiteral("Không thể cập nhật danh sách công nhân: "), true, &storeStaffList },
        { 3, QStringLiteral("Cập nhật danh sách vị trí làm việc"), "/position", false,
            QStringLiteral("Failed to load position list data"),
            QStringLiteral("Error updating position list: "),
            QStringLiteral("Không thể cập nhật danh sách vị trí: "), true, &storePositions },
        { 4, QStringLiteral("Cập nhật lịch sử công việc"), "/history/", true,
            QStringLiteral("Failed to load task history data"),
            QStringLiteral("Error updating task history: "),
            QStringLiteral("Không thể cập nhật lịch sử công việc: "), true, &storeTaskHistory },
        { 5, QStringLiteral("Cập nhật hồ sơ nhân sự"), "/staffbio", false,
            QStringLiteral("Failed to load staffbio data"), QString(),
            QStringLiteral("Không thể cập nhật hồ sơ nhân sự: "), false, nullptr },
        { 6, QStringLiteral("Đồng bộ dữ liệu đồng phục"), "/dongphuc/", true,
            QStringLiteral("Failed to load DongPhuc data"),
            QStringLiteral("Error updating uniform data: "),
            QStringLiteral("Không thể cập nhật dữ liệu đồng phục: "), false, nullptr },
        { 7, QStringLiteral("Cập nhật danh sách mặt hàng"), "/ordermathang", false,
            QStringLiteral("Failed to load OrderMatHang data"),
            QStringLiteral("Error updating OrderMatHang data: "),
            QStringLiteral("Không thể cập nhật danh sách mặt hàng: "), true, &storeOrderMatHang },
        { 8, QStringLiteral("Cập nhật định mức đơn hàng"), "/orderdinhmuc/", true,
            QStringLiteral("Failed to load OrderDinhMuc data"),
            QStringLiteral("Error updating OrderDinhMuc data: "),
            QStringLiteral("Không thể cập nhật định mức đơn hàng: "), true, nullptr },
        { 9, QStringLiteral("Cập nhật đơn hàng"), "/orderdon/", true,
            QStringLiteral("Failed to load Orders data"),
            QStringLiteral("Error updating Orders data: "),
            QStringLiteral("Không thể cập nhật đơn hàng: "), true, &storeOrders },
        { 10, QStringLiteral("Cập nhật chi tiết đơn hàng"), "/orderchitiet/", true,
            QStringLiteral("Failed to load OrderChiTiet data"),
            QStringLiteral("Error updating OrderChiTiet data: "),
            QStringLiteral("Không thể cập nhật chi tiết đơn hàng: "), true, &storeOrderChiTiet },
        { 11, QStringLiteral("Cập nhật chấm công công nhân"), "/chamcongcn/", true,
            QStringLiteral("Failed to load ChamCongCN data"), QString(),
            QStringLiteral("Không thể cập nhật chấm công công nhân: "), true, nullptr },
    };
    return steps[number - 1];
}

// The tables a step replaces: each is held from the step's request to its
// commit, so a local write made meanwhile waits and lands after the commit.
QStringList stepTables(int number)
{
    switch (number) {
    case 2:
        return { QStringLiteral("stafflist") };
    case 3:
        return { QStringLiteral("positionlist") };
    case 4:
        return { QStringLiteral("taskhistory") };
    case 5:
        return { QStringLiteral("staffbio") };
    case 6:
        // Step 6 fills two tables from two requests and holds both from the start.
        return { QStringLiteral("dongphuc"), QStringLiteral("chitietdp") };
    case 7:
        return { QStringLiteral("ordermathang") };
    case 8:
        return { QStringLiteral("orderdinhmuc") };
    case 9:
        return { QStringLiteral("orders") };
    case 10:
        return { QStringLiteral("orderchitiet") };
    case 11:
        return { QStringLiteral("chamcongcn") };
    default:
        // Step 1 ends here: its result goes to the preferences and the screen, so it has no table
        // to hold.
        return {};
    }
}

} // namespace

// ---------------------------------------------------------------- the screen's entry

QCoro::Task<> ProjectManagement::loadProjects()
{
    if (m_busy)
        co_return;
    // Set before the first wait, so a second call made while this one is suspended finds the flag
    // and returns.
    setBusy(true);
    // The screen can be destroyed while the download waits. After that `this` may not be touched,
    // and the guard is what tells whether it still exists.
    QPointer<ProjectManagement> self(this);
    QString user = m_username;
    // The name of the current credentials, when there are any, takes precedence over the one the
    // screen holds.
    if (UserCredentials *credentials = UserCredentials::current())
        user = credentials->username();
    user = user.toLower();
    // Trimming serves the test alone: a name of blanks counts as none, while a real name is passed
    // on with its spaces.
    if (user.trimmed().isEmpty()) {
        // Every path below names the user: without one nothing is asked.
        qCInfo(lcSupervision) << "Error loading projects: no signed-in user name";
        snack(QStringLiteral("Không xác định được người dùng. Vui lòng đăng nhập lại."), Red);
        setBusy(false);
        co_return;
    }
    // The download lives in this coroutine's frame and so outlasts the whole run, even when the
    // screen does not.
    ProjectDownload download(this, user);
    co_await download.run();
    if (self)
        setBusy(false);
}

// ---------------------------------------------------------------- the run

ProjectDownload::ProjectDownload(ProjectManagement *screen, QString user)
    : m_screen(screen)
    , m_nav(vx::Navigator::of(screen))
    , m_user(std::move(user))
{
}

// Each step is awaited before the next begins, so at most one progress dialog and one step's locks
// exist at a time. A step that returns false has already told the user, so run() simply stops.
// Tables replaced by earlier steps keep their new rows.
QCoro::Task<> ProjectDownload::run()
{
    const bool listed = co_await projectList();
    if (!listed)
        co_return;
    for (int n : { 2, 3, 4 }) {
        const bool ok = co_await plainStep(step(n));
        if (!ok)
            co_return;
    }
    // These two return no result: a failure, or a "no" to the question, is dealt with inside them
    // and the run goes on to step 7.
    co_await staffProfiles();
    co_await uniforms();
    const bool items = co_await plainStep(step(7));
    if (!items)
        co_return;
    const bool norms = co_await quotas(step(8));
    if (!norms)
        co_return;
    for (int n : { 9, 10 }) {
        const bool ok = co_await plainStep(step(n));
        if (!ok)
            co_return;
    }
    // The last step, so its result decides nothing further.
    co_await timeSheets(step(11));
}

// The navigator is looked up afresh from the screen, with the one found at construction as the
// fallback. Once the screen has gone the answer is null, which keeps later steps from opening
// dialogs.
vx::Navigator *ProjectDownload::navigator() const
{
    if (!m_screen)
        return nullptr;
    if (vx::Navigator *nav = vx::Navigator::of(m_screen))
        return nav;
    return m_nav;
}

QByteArray ProjectDownload::pathOf(const ::DownloadStep &s) const
{
    // Step 4 has its path built from "/history/" and the user name by userPath, while step 3 uses
    // "/position" as it stands.
    return s.withUser ? userPath(s.path, m_user) : QByteArray(s.path);
}

// Closes the previous dialog first, so two do not stack up. Without a navigator no dialog is shown
// and m_progress stays null; the step still does its work.
void ProjectDownload::openProgress(int number, const QString &title)
{
    closeProgress();
    vx::Navigator *nav = navigator();
    if (!nav)
        return;
    auto *dialog = new SyncProgressDialog(title, StepCount, number);
    m_progress = dialog;
    nav->showDialog(dialog);
}

void ProjectDownload::closeProgress()
{
    // Closed even when the screen has gone: nobody else could close it.
    if (m_progress)
        m_progress->accept();
    // Cleared so that a second call does nothing, as when openProgress follows a step that has
    // already closed its dialog.
    m_progress = nullptr;
}

// A message for a screen that has gone is dropped; the run itself does not depend on it.
void ProjectDownload::notify(const QString &text, const QColor &background)
{
    if (m_screen)
        m_screen->snack(text, background);
}

// For error X in step 3 the console shows "Error updating position list: X", and the user sees the
// snack prefix followed by X. Steps 2, 5 and 11 have no console prefix, so this function logs
// nothing for them. The waiting dialog is closed before the message appears.
void ProjectDownload::fail(const ::DownloadStep &s, const QString &error)
{
    if (!s.consolePrefix.isEmpty())
        qCInfo(lcSupervision).noquote() << s.consolePrefix + error;
    closeProgress();
    notify(s.snackPrefix + error, Red);
}

QCoro::Task<QByteArray> ProjectDownload::fetch(QByteArray path, QString failureText)
{
    const QUrl url = backendUrl(path);
    FetchRule rule;
    rule.only200 = true;
    rule.timeout = vx::http::DefaultTimeout;
    // The text is captured by value, since the rule keeps this function for use during the
    // request. A refusal in step 4 reads "Exception: Failed to load task history data".
    rule.refusedText = [failureText](const vx::http::Response &) -> QString {
        return QStringLiteral("Exception: ") + failureText;
    };
    QByteArray body = co_await fetchList(url, rule);
    co_return body;
}

// Has its own flow instead of plainStep because the reply goes to the preferences and the screen.
// False ends the run before a table is touched.
QCoro::Task<bool> ProjectDownload::projectList()
{
    const ::DownloadStep &s = step(1);
    openProgress(s.number, s.title);
    std::optional<QString> failure;
    try {
        const QByteArray body = co_await fetch(pathOf(s), s.failureText);
        requireProjectNames(body);
        const QString text = QString::fromUtf8(body);
        vx::prefs::setString(ProjectCache, text);
        // The screen may have gone during the request; the reply is cached either way.
        if (m_screen)
            m_screen->processProjectData(text);
        // Written last, so when one of the statements above throws, the stored time remains that
        // of the previous successful load.
        vx::prefs::setString(
            LastProjectSync, vx::localIsoTimestamp(vx::Clock::current().microsecondsSinceEpoch()));
    } catch (const std::exception &) {
        failure = errorText();
    }
    // The user gets a fixed sentence without the cause, unlike in fail(), which appends it. The
    // cause goes to the console alone.
    if (failure) {
        qCInfo(lcSupervision).noquote() << s.consolePrefix + *failure;
        qCInfo(lcSupervision).noquote() << QStringLiteral("Error loading projects: ") + *failure;
        closeProgress();
        notify(QStringLiteral("Không thể tải dự án. Vui lòng thử lại sau."), Red);
        co_return false;
    }
    closeProgress();
    co_return true;
}

// The shared course of steps 2, 3, 4, 7, 9 and 10: lock, fetch, store. `s` is a reference held
// across waits, which works because step() returns entries of a static table. Its store function
// must be set.
QCoro::Task<bool> ProjectDownload::plainStep(const ::DownloadStep &s)
{
    openProgress(s.number, s.title);
    std::optional<QString> failure;
    try {
        // The locks belong to the try block, so they are given up when it ends, whether by success
        // or by an exception, and before the failure is shown.
        const TableLocks locks = co_await lockTables(stepTables(s.number));
        QByteArray body = co_await fetch(pathOf(s), s.failureText);
        co_await s.store(std::move(body));
    } catch (const std::exception &) {
        failure = errorText();
    }
    // Past the try block there are two ways out: fail() closes the dialog and shows the cause, or
    // the dialog is closed quietly.
    if (failure) {
        fail(s, *failure);
        co_return false;
    }
    closeProgress();
    co_return true;
}

// Builds the question, shows it and waits for the answer. Without a navigator nobody can be asked,
// and that counts as "no".
QCoro::Task<bool> ProjectDownload::askForProfiles()
{
    vx::Navigator *nav = navigator();
    if (!nav)
        co_return false;
    // The navigator can be destroyed while the question is open, so it is watched across the wait.
    QPointer<vx::Navigator> navGuard(nav);
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("staffbioQuestion"));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 16);
    auto *title = vx::ui::plainLabel(QStringLiteral("Cập nhật hồ sơ nhân sự"), dialog);
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    layout->addWidget(title);
    auto *text = vx::ui::plainLabel(QStringLiteral("Bạn có muốn cập nhật hồ sơ nhân sự không? Quá trình này có thể "
                       "mất một chút thời gian.\n CHỈ CẦN CẬP NHẬT LẦN ĐẦU HOẶC KHI "
                       "NÀO CẦN THAY ĐỔI"), dialog);
    text->setObjectName(QStringLiteral("staffbioQuestionText"));
    text->setWordWrap(true);
    text->setMaximumWidth(420);
    layout->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *no = new QPushButton(QStringLiteral("Không"), dialog);
    no->setObjectName(QStringLiteral("answerNo"));
    auto *yes = new QPushButton(QStringLiteral("Có"), dialog);
    yes->setObjectName(QStringLiteral("answerYes"));
    buttons->addWidget(no);
    buttons->addWidget(yes);
    layout->addLayout(buttons);
    // The buttons do no more than end the dialog; the waiting code below learns the choice from
    // the route's result.
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, dialog, &QDialog::accept);
    const vx::RouteHandle route = nav->showDialog(dialog);
    const QVariant answer = co_await nav->result(route);
    // QDialog::Accepted is 1. A rejected dialog gives 0, and so does an empty result, so anything
    // but "Có" means no. A navigator that has gone means no as well.
    co_return navGuard &&answer.toInt() == QDialog::Accepted;
}

QCoro::Task<> ProjectDownload::staffProfiles()
{
    const ::DownloadStep &s = step(5);
    bool synced = false;
    try {
        synced = vx::prefs::store().getBool(StaffbioSynced).value_or(false);
        // Cleared before the question, whatever the answer: after a download
        // the next run skips it and the one after asks again.
        vx::prefs::setBool(StaffbioSynced, false);
    } catch (const std::exception &) {
        // Trouble with the stored flag does not stop the step. If reading failed, `synced` is
        // still false and the question is asked.
        qCInfo(lcSupervision).noquote() << "Error reading the staff profile flag: " + errorText();
    }
    if (synced)
        co_return;
    const bool wanted = co_await askForProfiles();
    if (!wanted)
        co_return;

    openProgress(s.number, s.title);
    std::optional<QString> failure;
    try {
        // Locked after the answer, so the table is not held while the user makes up their mind.
        const TableLocks locks = co_await lockTables(stepTables(s.number));
        const QByteArray body = co_await fetch(pathOf(s), s.failureText);
        // The profiles come as a list, or wrapped as the member "data".
        QByteArray list = body;
        // Most of the code below needs a bare list, so a wrapped one is unpacked first: for
        // {"data": [...]} just the inner list is read on.
        if (!json::opensList(body)) {
            std::optional<QByteArray> wrapped = json::listMember(body, QStringLiteral("data"));
            if (!wrapped) {
                // Called for its exception, and its result is dropped. Text that is no JSON fails
                // here, while valid JSON without a list under "data" reaches the TypeError below.
                decodeJson(body); // "FormatException" when it is not JSON at all
                throw vx::FormatError(
                    QStringLiteral("TypeError: the staff profiles are not a JSON list"));
            }
            list = std::move(*wrapped);
        }
        // Profiles hold personal data: the console names them by UID only.
        const QString errorPrefix = QStringLiteral("Error mapping staffbio data: ");
        // Shared by both callbacks below, so an object that does not read and an element that is
        // no object are logged alike.
        const auto problem = [&](const QString &message, const QString &which, const QString &dump) {
            qCInfo(lcSupervision).noquote() << errorPrefix + message;
            qCInfo(lcSupervision).noquote() << QStringLiteral("Problematic data: ") + which;
            qCDebug(lcSupervisionDump).noquote() << dump;
        };
        const RecordPlan<StaffbioModel> plan = planWithUid<StaffbioModel>();
        TableRows rows = emptyRows<StaffbioModel>(QStringLiteral("staffbio"));
        qsizetype usable = 0;
        // The first callback takes the objects, the second the elements that are none. Either one
        // throws at the first bad element, which ends the reading with nothing stored.
        const qsizetype elements = json::readObjects(
            list, plan.keys,
            [&](qsizetype i, const json::ObjectView &object) {
                // Counted before the record is read. An object without a UID is still converted,
                // but does not help the list to count as usable.
                if (!value::isNull(object.value(QStringLiteral("UID"))))
                    ++usable;
                const QString which = identify(i, object);
                qCInfo(lcSupervision).noquote() << QStringLiteral("Mapping staffbio data: ") + which;
                qCDebug(lcSupervisionDump).noquote() << value::textForm(object.toMap());
                try {
                    rows.addRecord(plan.read(object));
                } catch (const vx::Error &e) {
                    problem(e.message(), which, value::textForm(object.toMap()));
                    throw;
                }
            },
            {},
            [&](qsizetype i, const QVariant &element) {
                const QString which = identify(i, QVariant());
                qCInfo(lcSupervision).noquote() << QStringLiteral("Mapping staffbio data: ") + which;
                problem(notAnObject(i), which, value::textForm(element));
                throw vx::FormatError(notAnObject(i));
            });
        // Checked after the whole list has been read and before the table is replaced, so a list
        // like [{}] does not wipe the stored profiles.
        requireUsableElement(elements, usable);
        std::optional<QString> insertFailure;
        try {
            co_await replaceWith(std::move(rows));
        } catch (const std::exception &) {
            insertFailure = errorText();
        }
        if (insertFailure) {
            qCInfo(lcSupervision).noquote()
                << QStringLiteral("Error inserting staffbio data: ") + *insertFailure;
            // The failure is logged under its own heading and thrown again as DbError. The outer
            // handler takes just the text from it, so the original kind is not needed any more.
            throw vx::DbError(*insertFailure);
        }
        // Set after the rows are stored. On a failure the flag keeps the false written before the
        // question, so the next run asks again.
        vx::prefs::setBool(StaffbioSynced, true);
    } catch (const std::exception &) {
        failure = errorText();
    }
    if (failure) {
        fail(s, *failure);
        co_return;
    }
    closeProgress();
    notify(QStringLiteral("Cập nhật hồ sơ nhân sự thành công"), Green);
}

QCoro::Task<> ProjectDownload::uniforms()
{
    const ::DownloadStep &s = step(6);
    openProgress(s.number, s.title);
    std::optional<QString> failure;
    try {
        const TableLocks locks = co_await lockTables(stepTables(s.number));
        // dongphuc is complete before chitietdp is asked for.
        QByteArray orders = co_await fetch(pathOf(s), s.failureText);
        const QString orderTable = QStringLiteral("dongphuc");
        // Stored before the second request is sent. If the lines then fail, dongphuc keeps its new
        // rows while chitietdp keeps its old ones.
        co_await replaceDownloaded<DongPhucModel>(
            orderTable, std::move(orders), { QStringLiteral("UID") });
        // This path takes no user name, unlike the first request of the step.
        const QByteArray linesPath("/dongphuclist");
        const QString linesFailure = QStringLiteral("Failed to load ChiTietDP data");
        QByteArray lines = co_await fetch(linesPath, linesFailure);
        const QString lineTable = QStringLiteral("chitietdp");
        co_await replaceDownloaded<ChiTietDPModel>(
            lineTable, std::move(lines), { QStringLiteral("UID") });
    } catch (const std::exception &) {
        failure = errorText();
    }
    if (failure) {
        fail(s, *failure);
        co_return;
    }
    closeProgress();
}

// Step 8 does what plainStep does but reports each stage in the console. It also notes a record
// that does not read instead of stopping there, so that each object of the reply can be named
// before the step fails.
QCoro::Task<bool> ProjectDownload::quotas(const ::DownloadStep &s)
{
    openProgress(s.number, s.title);
    std::optional<QString> failure;
    DBHelper &db = DBHelper::instance();
    const QString count = QStringLiteral("SELECT COUNT(*) AS n FROM orderdinhmuc");
    try {
        const TableLocks locks = co_await lockTables(stepTables(s.number));
        const QUrl url = backendUrl(pathOf(s));
        // Asks the client directly instead of through fetch(), because the status and the size are
        // logged whatever they are. The test for 200 is therefore made here too.
        const auto response
            = co_await AuthenticatedHttpClient::get(url, {}, vx::http::DefaultTimeout);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("OrderDinhMuc API Response Status: %1").arg(response.status);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("OrderDinhMuc Raw Response: %1 bytes").arg(response.body.size());
        qCDebug(lcSupervisionDump).noquote() << QString::fromUtf8(response.body);
        if (response.status != 200) {
            qCInfo(lcSupervision).noquote()
                << QStringLiteral("API request failed with status: %1").arg(response.status);
            throw vx::HttpError(
                response.status, response.body, QStringLiteral("Exception: ") + s.failureText);
        }
        requireJsonList(response.body);
        // The whole list is read first: the console tells how many objects
        // came before it tells each of them.
        const bool dumping = lcSupervisionDump().isDebugEnabled();
        const RecordPlan<OrderDinhMucModel> plan = planWithUid<OrderDinhMucModel>();
        QStringList names, dumps;
        QList<OrderDinhMucModel> records;
        // The message and the list position of the first failure; later ones do not replace it.
        std::optional<std::pair<QString, qsizetype>> firstFailure;
        qsizetype usable = 0;
        const qsizetype n = json::readObjects(
            response.body, plan.keys,
            [&](qsizetype i, const json::ObjectView &object) {
                names << identify(i, object);
                // A usable quota needs both BoPhan and ThangDat; this table is not judged by UID.
                if (!value::isNull(object.value(QStringLiteral("BoPhan")))
                    && !value::isNull(object.value(QStringLiteral("ThangDat"))))
                    ++usable;
                if (dumping)
                    dumps << value::textForm(object.toMap());
                // After the first failure nothing more is converted, but names and dumps are still
                // gathered. `records` thus holds exactly the elements before the failure, each at
                // its list position: a failure at index 3 leaves records 0 to 2.
                if (firstFailure)
                    return;
                try {
                    records.append(plan.read(object));
                } catch (const vx::Error &e) {
                    firstFailure = std::make_pair(e.message(), i);
                }
            },
            {},
            [&](qsizetype i, const QVariant &element) {
                // An element that is no object gets a name too. The loop below indexes `names` by
                // list position, so both callbacks must add exactly one entry per element.
                names << identify(i, QVariant());
                if (dumping)
                    dumps << value::textForm(element);
                if (!firstFailure)
                    firstFailure = std::make_pair(notAnObject(i), i);
            });
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Decoded OrderDinhMuc Data: %1 objects").arg(n);
        for (qsizetype i = 0; i < n; ++i) {
            qCInfo(lcSupervision).noquote()
                << QStringLiteral("Processing OrderDinhMuc record: ") + names.at(i);
            if (dumping)
                qCDebug(lcSupervisionDump).noquote() << dumps.at(i);
            // With five elements and a failure at index 3, models are printed for 0 to 2 and just
            // the raw dumps for 3 and 4.
            if (dumping && i < records.size())
                qCDebug(lcSupervisionDump).noquote()
                    << QStringLiteral("Successfully converted to model: ")
                        + QString::fromUtf8(records.at(i).toMap().toJsonBytes());
        }
        // Thrown after all names have been logged and before the table is read or changed.
        if (firstFailure) {
            qCInfo(lcSupervision).noquote()
                << QStringLiteral("Error converting record: ") + firstFailure->first;
            qCInfo(lcSupervision).noquote()
                << QStringLiteral("Problematic data: ") + names.at(firstFailure->second);
            throw vx::FormatError(firstFailure->first);
        }
        requireUsableElement(n, usable);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Total OrderDinhMuc models created: %1").arg(records.size());
        const auto before = co_await db.rawQuery(count);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Existing OrderDinhMuc records before clear: %1")
                   .arg(before.value(0).value(QStringLiteral("n")).toInt());
        std::optional<QString> insertFailure;
        try {
            // Built inside the inner try, so a record that cannot become a row is reported as an
            // insert failure too.
            TableRows rows = emptyRows<OrderDinhMucModel>(QStringLiteral("orderdinhmuc"));
            for (const OrderDinhMucModel &r : records)
                rows.addRecord(r);
            co_await replaceWith(std::move(rows));
        } catch (const std::exception &) {
            insertFailure = errorText();
        }
        if (insertFailure) {
            qCInfo(lcSupervision).noquote()
                << QStringLiteral("Error during batch insert: ") + *insertFailure;
            throw vx::DbError(*insertFailure);
        }
        // Both lines come after replaceWith has returned, because emptying and filling the table
        // are a single call.
        qCInfo(lcSupervision) << "OrderDinhMuc table cleared";
        qCInfo(lcSupervision) << "Batch insert completed";
        // Counted while the table is still locked, so a waiting local write does not change the
        // number.
        const auto after = co_await db.rawQuery(count);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Records in OrderDinhMuc table after insert: %1")
                   .arg(after.value(0).value(QStringLiteral("n")).toInt());
        QStringList sample;
        // At most two records are shown; with fewer, the smaller count keeps the index in range.
        for (qsizetype i = 0; i < std::min<qsizetype>(2, records.size()); ++i)
            sample << records[i].boPhan + QLatin1Char('/') + records[i].thangDat;
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Sample of inserted data: ") + sample.join(QStringLiteral(", "));
    } catch (const std::exception &) {
        failure = errorText();
    }
    if (failure) {
        // The same course as fail(), written out to put one more console line between the error
        // and the closing of the dialog.
        qCInfo(lcSupervision).noquote() << s.consolePrefix + *failure;
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Stack trace: ") + QString::fromLatin1(Q_FUNC_INFO);
        closeProgress();
        notify(s.snackPrefix + *failure, Red);
        co_return false;
    }
    closeProgress();
    co_return true;
}

// Step 11 follows plainStep's order of lock, request and replace, but converts off the
// user-interface thread and logs each stage.
QCoro::Task<bool> ProjectDownload::timeSheets(const ::DownloadStep &s)
{
    qCInfo(lcSupervision) << "Starting ChamCongCN update...";
    openProgress(s.number, s.title);
    std::optional<QString> failure;
    QString typeName;
    try {
        const TableLocks locks = co_await lockTables(stepTables(s.number));
        const QUrl url = backendUrl(pathOf(s));
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Fetching data from URL: ") + url.toString();
        const auto response
            = co_await AuthenticatedHttpClient::get(url, {}, vx::http::DefaultTimeout);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Response status code: %1").arg(response.status);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("LICH SU CHAM CONG: %1 bytes").arg(response.body.size());
        qCDebug(lcSupervisionDump).noquote() << QString::fromUtf8(response.body);
        if (response.status != 200)
            throw vx::HttpError(
                response.status, response.body, QStringLiteral("Exception: ") + s.failureText);
        // 20,000 rows and more: read on a worker thread. Decoding and
        // converting run in one pass; the console tells them in their order:
        // a body that does not decode names no record.
        const QString table = QStringLiteral("chamcongcn");
        // Conversion errors come back inside the result instead of being thrown, so that the two
        // kinds can be told apart below.
        ConvertedRows converted
            = co_await convertDownloadedRows<ChamCongCNModel>(response.body, table);
        // An error without a named object concerns the body as a whole, such as text that is no
        // list. It is thrown here, before the line about successful decoding.
        if (converted.error && converted.problem.isEmpty())
            throw vx::FormatError(*converted.error);
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Successfully decoded JSON data. Number of records: %1")
                   .arg(converted.count);
        qCInfo(lcSupervision) << "Converting data to ChamCongCN models...";
        // One record did not read. Its rows were dropped by the converter, and `problem` gives its
        // place, with its UID when that is text.
        if (converted.error) {
            qCInfo(lcSupervision).noquote()
                << QStringLiteral("Error converting record to model: ") + *converted.error;
            qCInfo(lcSupervision).noquote()
                << QStringLiteral("Problematic data: ") + converted.problem;
            throw vx::FormatError(*converted.error);
        }
        qCInfo(lcSupervision) << "Clearing existing ChamCongCN table...";
        // The row count is read here because the next lines move the rows out of `converted`.
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Inserting %1 records into database...").arg(converted.rows.rowCount());
        std::vector<TableRows> tables;
        tables.push_back(std::move(converted.rows));
        co_await replaceTables(std::move(tables));
        qCInfo(lcSupervision) << "Database insertion completed successfully";
    } catch (const std::exception &) {
        failure = errorText();
        // Taken inside the handler like the text: once the handler ends, there is no current
        // exception to ask for its kind.
        typeName = errorTypeName(std::current_exception());
    }
    if (failure) {
        qCInfo(lcSupervision) << "ERROR: Detailed error in ChamCongCN update:";
        qCInfo(lcSupervision).noquote() << QStringLiteral("Error type: ") + typeName;
        qCInfo(lcSupervision).noquote() << QStringLiteral("Error message: ") + *failure;
        // Q_FUNC_INFO is the signature of this function, so the line names the place and not a
        // chain of calls.
        qCInfo(lcSupervision).noquote()
            << QStringLiteral("Stack trace: ") + QString::fromLatin1(Q_FUNC_INFO);
        fail(s, *failure);
        co_return false;
    }
    // The line is left out once the screen has gone, but the dialog is closed in both cases.
    if (m_screen)
        qCInfo(lcSupervision) << "Closing progress dialog...";
    closeProgress();
    co_return true;
}
