#include "projects/supervision/staff_list_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QToolButton>

#include "core/errors.h"
#include "core/navigator.h"
#include "core/uuid.h"
#include "data/db_helper.h"
#include "session/http_client.h"
#include "projects/supervision/supervision_support.h"
#include "ui/barrier_dialog.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"
#include "ui/write_guard.h"

using vx::data::DBHelper;

namespace vx::supervision {

void makeUpperCaseInput(QLineEdit *input)
{
    QObject::connect(input, &QLineEdit::textChanged, input, [input](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text)
            input->setText(upper);
        input->setCursorPosition(int(input->text().size()));
    });
}

namespace staff_lists_detail {

QString signedInUser()
{
    const UserCredentials *c = UserCredentials::current();
    return c ? c->username().toLower() : QString();
}

// POST through the authenticated client with the object's JSON text as a JSON string.
QCoro::Task<> postAsText(QByteArray path, vx::data::ColumnMap object)
{
    const QUrl url = vx::backendUrl(path);
    std::optional<JsonBody> body = JsonBody::stringLiteral(object);
    const vx::http::Headers headers { { "Content-Type", "application/json" } };
    const auto response = co_await AuthenticatedHttpClient::post(url, std::move(body), headers);
    if (response.status != 200)
        throwServerReturned(response);
}

QString textOf(const QVariantMap &row, const char *key)
{
    const QVariant v = row.value(QLatin1String(key));
    return vx::data::value::isNull(v) ? QString() : vx::data::value::textForm(v);
}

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
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 6);
    l->addStretch();
    l->addWidget(bar, 0, Qt::AlignCenter);
    l->addStretch();
    return page;
}

// The list area: a busy page and a scrolling column of cards.
QVBoxLayout *buildListArea(QWidget *owner, QBoxLayout *body, QStackedLayout **stack)
{
    auto *host = new QWidget(owner);
    *stack = new QStackedLayout(host);
    (*stack)->addWidget(busyPage(host));
    auto *scroll = new QScrollArea(host);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *list = new QVBoxLayout(inner);
    list->setContentsMargins(8, 0, 8, 8);
    list->setSpacing(6);
    list->addStretch();
    scroll->setWidget(inner);
    (*stack)->addWidget(scroll);
    (*stack)->setCurrentIndex(1);
    body->addWidget(host, 1);
    return list;
}

void clearList(QVBoxLayout *list)
{
    while (list->count() > 1) {
        QLayoutItem *item = list->takeAt(0);
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
}

QToolButton *addCard(QVBoxLayout *list, const QString &title, const QStringList &lines)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("rowCard"));
    card->setStyleSheet(QStringLiteral(
        "QFrame#rowCard { background: white; border: 1px solid #E0E0E0; border-radius: 4px; }"));
    auto *h = new QHBoxLayout(card);
    h->setContentsMargins(16, 8, 8, 8);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *titleLabel = vx::ui::plainLabel(title, card);
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    titleLabel->setStyleSheet(QStringLiteral("font-size: 16px;"));
    texts->addWidget(titleLabel);
    for (const QString &line : lines) {
        auto *label = vx::ui::plainLabel(line, card);
        label->setObjectName(QStringLiteral("cardLine"));
        label->setStyleSheet(QStringLiteral("color: #616161; font-size: 14px;"));
        texts->addWidget(label);
    }
    h->addLayout(texts, 1);
    auto *del = new QToolButton(card);
    del->setObjectName(QStringLiteral("deleteButton"));
    del->setText(QStringLiteral("🗑"));
    del->setToolTip(QStringLiteral("Xóa"));
    del->setAutoRaise(true);
    del->setStyleSheet(QStringLiteral("color: #F44336; font-size: 20px;"));
    h->addWidget(del);
    list->insertWidget(list->count() - 1, card);
    return del;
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
    auto answered = std::make_shared<bool>(false);
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, ok, answered, onDelete = std::move(onDelete)] {
        if (*answered)
            return;
        *answered = true;
        ok->setEnabled(false);
        dialog->accept();
        onDelete();
    });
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
    m_list = sld::buildListArea(this, body, &m_stack);
    vx::detach(loadStaffList());
}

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
    sld::clearList(m_list);
    for (const QVariantMap &row : std::as_const(m_rows)) {
        const QVariant vt = row.value(QStringLiteral("VT"));
        const QString subtitle = vx::data::value::isNull(vt) ? QStringLiteral("Chưa có vị trí")
                                                             : vx::data::value::textForm(vt);
        const QString uid = sld::textOf(row, "UID");
        const QString maNV = sld::textOf(row, "MaNV");
        QToolButton *del = sld::addCard(m_list, maNV, { subtitle });
        connect(del, &QToolButton::clicked, this, [this, del, uid, maNV] { confirmDelete(uid, maNV, del); });
    }
    m_stack->setCurrentIndex(1);
}

void StaffListTab::confirmDelete(const QString &uid, const QString &maNV, QWidget *button)
{
    if (vx::ui::isHeld(m_add) || (button && vx::ui::isHeld(button)))
        return;
    auto hold = std::make_shared<vx::ui::WriteGuard>(vx::ui::WriteGuard { m_add, m_code, button });
    QPointer<StaffListTab> self(this);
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
    std::optional<QString> failure;
    try {
        const QByteArray path("/newstaff");
        const auto response = co_await vx::supervision::postJson(path, record.toMap().toJson());
        if (response.status != 200)
            vx::supervision::throwServerReturned(response);
        co_await DBHelper::instance().insertStaffList(record);
    } catch (const std::exception &) {
        failure = vx::describeError(std::current_exception());
    }
    if (failure) {
        qCInfo(lcSupervision).noquote() << "Error adding staff: " + *failure;
        if (self) {
            sld::snack(this, QStringLiteral("Không thể thêm nhân viên: ") + *failure,
                vx::supervision::Red);
            Q_EMIT operationFinished();
        }
        co_return;
    }
    if (!self)
        co_return;
    m_code->clear();
    co_await loadStaffList();
    if (!self)
        co_return;
    sld::snack(this, QStringLiteral("Thêm nhân viên thành công"), vx::supervision::Green);
    Q_EMIT operationFinished();
}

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
        const QByteArray path("/deletestaff");
        const vx::data::ColumnMap object { { QStringLiteral("UID"), uid } };
        co_await sld::postAsText(path, object);
        const QString table = QStringLiteral("stafflist");
        const QString where = QStringLiteral("UID = ?");
        const QVariantList args { uid };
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
    m_start = input("startInput", QStringLiteral("08:00"));
    m_start->setToolTip(QStringLiteral("Ca bắt đầu"));
    m_end = input("endInput", QStringLiteral("17:00"));
    m_end->setToolTip(QStringLiteral("Ca kết thúc"));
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
    m_list = sld::buildListArea(this, body, &m_stack);
    vx::detach(loadPositionList());
}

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
    sld::clearList(m_list);
    for (const QVariantMap &row : std::as_const(m_rows)) {
        QStringList lines { sld::textOf(row, "KhuVuc") };
        const bool hasStart = !vx::data::value::isNull(row.value(QStringLiteral("Ca_batdau")));
        const bool hasEnd = !vx::data::value::isNull(row.value(QStringLiteral("Ca_ketthuc")));
        if (hasStart || hasEnd)
            lines << QStringLiteral("Ca: ") + sld::textOf(row, "Ca_batdau") + QStringLiteral(" - ")
                    + sld::textOf(row, "Ca_ketthuc");
        const QString uid = sld::textOf(row, "UID");
        const QString vt = sld::textOf(row, "VT");
        QToolButton *del = sld::addCard(m_list, vt, lines);
        connect(del, &QToolButton::clicked, this, [this, del, uid, vt] { confirmDelete(uid, vt, del); });
    }
    m_stack->setCurrentIndex(1);
}

void PositionListTab::confirmDelete(const QString &uid, const QString &vt, QWidget *button)
{
    if (vx::ui::isHeld(m_add) || (button && vx::ui::isHeld(button)))
        return;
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
    if (position.isEmpty()) {
        sld::snack(this, QStringLiteral("Vui lòng nhập vị trí"));
        co_return;
    }
    vx::data::PositionListModel record;
    record.uid = vx::newUuid();
    record.boPhan = m_boPhan;
    record.nguoiDung = sld::signedInUser();
    record.vt = position.toUpper();
    record.khuVuc = m_area->text();
    record.caBatdau = m_start->text();
    record.caKetthuc = m_end->text();
    std::optional<QString> failure;
    try {
        const QByteArray path("/newposition");
        co_await sld::postAsText(path, record.toMap());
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
        const QByteArray path("/deleteposition");
        const vx::data::ColumnMap object { { QStringLiteral("UID"), uid } };
        co_await sld::postAsText(path, object);
        const QString table = QStringLiteral("positionlist");
        const QString where = QStringLiteral("UID = ?");
        const QVariantList args { uid };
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
    co_await loadPositionList();
    if (!self)
        co_return;
    sld::snack(this, QStringLiteral("Đã xóa vị trí ") + vt, vx::supervision::Green);
    Q_EMIT operationFinished();
}
