#include "attendance/chamcongduyet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

#include "attendance/attendance_widgets.h"
#include "attendance/chamcong_backend.h"
#include "attendance/chamcong_logic.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/http.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "data/db_helper.h"
#include "data/tables/table_rows.h"
#include "http_client.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"

using namespace vx::attendance;
using vx::data::ChamCongLSModel;

namespace vx::attendance {

namespace {

bool approvalSame(const std::optional<QString> &a, const QString &b)
{
    return a && a->compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QList<ChamCongLSModel> selectForApproval(
    const QList<ChamCongLSModel> &records, const QString &username)
{
    QList<ChamCongLSModel> out;
    for (const ChamCongLSModel &r : records) {
        const bool mine = approvalSame(r.nguoiDuyetBatDau, username)
            || approvalSame(r.nguoiDuyetKetThuc, username);
        const bool abnormal
            = r.phanLoaiBatDau == kind::Abnormal || r.phanLoaiKetThuc == kind::Abnormal;
        if (mine && abnormal)
            out << r;
    }
    return out;
}

QList<ChamCongLSModel> filterApprovals(const QList<ChamCongLSModel> &records,
    const std::optional<QString> &user, const std::optional<QString> &month)
{
    int wantMonth = 0, wantYear = 0;
    if (month) {
        const QStringList parts = month->split(u'/');
        wantMonth = parts.value(0).toInt();
        wantYear = parts.value(1).toInt();
    }
    QList<ChamCongLSModel> out;
    for (const ChamCongLSModel &r : records) {
        if (user && r.nguoiDung != *user)
            continue;
        if (month) {
            if (!r.ngay || !r.ngay->isValid())
                continue;
            const QDate d = r.ngay->at.date();
            if (d.month() != wantMonth || d.year() != wantYear)
                continue;
        }
        out << r;
    }
    sortNewestFirst(out);
    return out;
}

QStringList approvalUsers(const QList<ChamCongLSModel> &records)
{
    QStringList out;
    for (const ChamCongLSModel &r : records)
        if (r.nguoiDung && !r.nguoiDung->isEmpty() && !out.contains(*r.nguoiDung))
            out << *r.nguoiDung;
    std::sort(out.begin(), out.end());
    return out;
}

Decision decide(const ChamCongLSModel &r, const QString &username, bool accept)
{
    const bool start = r.nguoiDuyetBatDau == username;
    const bool end = r.nguoiDuyetKetThuc == username;
    const QString state = accept ? QStringLiteral("Đồng ý") : QStringLiteral("Từ chối");
    Decision d;
    d.body["UID"] = r.uid.value_or(QString()).toStdString();
    d.body["NguoiDung"] = r.nguoiDung ? nlohmann::ordered_json(r.nguoiDung->toStdString())
                                      : nlohmann::ordered_json();
    d.body["Ngay"]
        = r.ngay ? nlohmann::ordered_json(r.ngay->toIso().toStdString()) : nlohmann::ordered_json();
    if (start) {
        d.body["TrangThaiBatDau"] = state.toStdString();
        d.local.append(QStringLiteral("TrangThaiBatDau"), state);
    }
    if (end) {
        d.body["TrangThaiKetThuc"] = state.toStdString();
        d.local.append(QStringLiteral("TrangThaiKetThuc"), state);
    }
    if (!accept) {
        const double value = start && end ? 0.0 : r.tongCongNgay.value_or(0.0) * 0.5;
        d.body["TongCongNgay"] = value;
        if (r.tongCongNgay)
            d.local.append(QStringLiteral("TongCongNgay"), value);
    }
    return d;
}

} // namespace vx::attendance

// ------------------------------------------------------------ the screen

ChamCongDuyetScreen::ChamCongDuyetScreen(QString username, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
{
    setObjectName(QStringLiteral("ChamCongDuyetScreen"));
    buildLayout();
    redraw();
}

void ChamCongDuyetScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    vx::detach(_loadPendingRecords());
}

void ChamCongDuyetScreen::buildLayout()
{
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Xét duyệt chấm công"), &body);
    QPalette page = palette();
    page.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(page);
    setAutoFillBackground(true);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("approvalFilterBar"));
    bar->setAutoFillBackground(true);
    QPalette white = bar->palette();
    white.setColor(QPalette::Window, Qt::white);
    bar->setPalette(white);
    auto *bc = new QVBoxLayout(bar);
    bc->setContentsMargins(14, 10, 14, 8);
    bc->addWidget(look::label(QStringLiteral("Xét duyệt chấm công"), bar, 16, true));
    auto *row = new QHBoxLayout;
    auto dropdown = [&](const QString &title, QComboBox *&box, const char *name) {
        auto *c = new QVBoxLayout;
        c->addWidget(look::label(title, bar, 12));
        box = new QComboBox(bar);
        box->setObjectName(QString::fromLatin1(name));
        c->addWidget(box);
        row->addLayout(c, 1);
    };
    dropdown(QStringLiteral("Người chấm công"), m_userBox, "userFilter");
    dropdown(QStringLiteral("Tháng"), m_monthBox, "monthFilter");
    bc->addLayout(row);
    auto *countRow = new QHBoxLayout;
    m_count = look::label(QString(), bar, 13);
    m_count->setObjectName(QStringLiteral("approvalCount"));
    countRow->addWidget(m_count, 1);
    auto *reload = new QPushButton(QStringLiteral("⟳ Làm mới"), bar);
    reload->setObjectName(QStringLiteral("reloadButton"));
    reload->setFlat(true);
    connect(reload, &QPushButton::clicked, this, [this] { vx::detach(_loadPendingRecords(true)); });
    countRow->addWidget(reload);
    bc->addLayout(countRow);
    body->addWidget(bar);
    connect(m_userBox, &QComboBox::activated, this, [this](int i) {
        selectUser(i <= 0 ? std::nullopt : std::optional<QString>(m_userBox->itemText(i)));
    });
    connect(m_monthBox, &QComboBox::activated, this, [this](int i) {
        selectMonth(i <= 0 ? std::nullopt : std::optional<QString>(m_monthBox->itemText(i)));
    });

    m_ring = new vx::ui::BusyRing(32, this);
    body->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_errorLabel = look::colouredLabel(QString(), this, look::Red, 14);
    m_errorLabel->setObjectName(QStringLiteral("approvalError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    body->addWidget(m_errorLabel);
    m_empty = look::label(QStringLiteral("Không có dữ liệu cần xét duyệt"), this, 14);
    m_empty->setObjectName(QStringLiteral("approvalEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    body->addWidget(m_empty);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_cards = new QWidget;
    m_cards->setAutoFillBackground(true);
    m_cards->setPalette(page);
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(12, 8, 12, 12);
    m_cardsLayout->setSpacing(8);
    scroll->setWidget(m_cards);
    body->addWidget(scroll, 1);
}

void ChamCongDuyetScreen::redraw()
{
    {
        const QSignalBlocker q1(m_userBox), q2(m_monthBox);
        m_userBox->clear();
        m_userBox->addItem(QStringLiteral("Tất cả người dùng"));
        m_userBox->addItems(m_users);
        m_userBox->setCurrentIndex(
            m_selectedUser ? std::max(0, m_userBox->findText(*m_selectedUser)) : 0);
        m_monthBox->clear();
        m_monthBox->addItem(QStringLiteral("Tất cả các tháng"));
        m_monthBox->addItems(m_months);
        m_monthBox->setCurrentIndex(
            m_selectedMonth ? std::max(0, m_monthBox->findText(*m_selectedMonth)) : 0);
    }
    m_count->setText(QStringLiteral("Số lượng: %1").arg(m_shown.size()));
    const bool busy = loading();
    m_ring->setVisible(busy);
    m_errorLabel->setVisible(!busy && !m_error.isEmpty());
    m_errorLabel->setText(m_error);
    m_empty->setVisible(!busy && m_error.isEmpty() && m_shown.isEmpty());
    while (QLayoutItem *item = m_cardsLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Gone from look-ups at once; deleted later, as a tapped button may sit on it.
            w->setObjectName(QString());
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const bool showCards = !busy && m_error.isEmpty();
    m_cards->parentWidget()->parentWidget()->setVisible(showCards && !m_shown.isEmpty());
    if (showCards)
        for (const ChamCongLSModel &r : m_shown)
            m_cardsLayout->addWidget(recordCard(r, m_cards));
    m_cardsLayout->addStretch(1);
    Q_EMIT stateChanged();
}

QWidget *ChamCongDuyetScreen::recordCard(const ChamCongLSModel &r, QWidget *parent)
{
    QFrame *card = look::card(parent, QStringLiteral("approvalCard"));
    card->setProperty("uid", r.uid.value_or(QString()));
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(4);
    auto *head = new QHBoxLayout;
    QLabel *day = look::label(
        r.ngay ? r.ngay->at.toString(QStringLiteral("dd/MM/yyyy")) : QString(), card, 15, true);
    day->setObjectName(QStringLiteral("cardDay"));
    head->addWidget(day);
    head->addStretch(1);
    QLabel *who = look::label(r.nguoiDung.value_or(QStringLiteral("Unknown")), card, 13);
    who->setObjectName(QStringLiteral("cardUser"));
    head->addWidget(who);
    col->addLayout(head);
    auto *line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    col->addWidget(line);

    const auto na
        = [](const std::optional<QString> &v) { return v.value_or(QStringLiteral("N/A")); };
    const auto half = [&](const char *name, const QString &timeTitle,
                          const std::optional<QString> &time, const std::optional<QString> &point,
                          const std::optional<QString> &kind, const std::optional<QString> &valid,
                          const std::optional<QString> &state) {
        auto *box = new QWidget(card);
        box->setObjectName(QString::fromLatin1(name));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        auto *lines = new QVBoxLayout;
        lines->addWidget(look::label(timeTitle + na(time), box, 13, true));
        lines->addWidget(look::label(QStringLiteral("Điểm chấm: ") + na(point), box, 13));
        lines->addWidget(look::label(QStringLiteral("Loại: ") + na(kind), box, 13));
        lines->addWidget(look::colouredLabel(QStringLiteral("Hợp lệ: ") + na(valid), box,
            valid == u"Hợp lệ" ? look::Green : look::Red, 13));
        row->addLayout(lines, 1);
        QColor badge = look::Grey;
        if (state == u"Đồng ý")
            badge = look::Green;
        else if (state == u"Từ chối")
            badge = look::Red;
        else if (state == u"Chưa xem")
            badge = look::Orange;
        QLabel *b = look::label(na(state), box, 12, true);
        b->setObjectName(QStringLiteral("badge"));
        b->setStyleSheet(
            QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 3px 8px;")
                .arg(look::css(badge)));
        row->addWidget(b, 0, Qt::AlignTop);
        col->addWidget(box);
    };
    const bool start = r.nguoiDuyetBatDau == m_username;
    const bool end = r.nguoiDuyetKetThuc == m_username;
    if (start)
        half("startHalf", QStringLiteral("Giờ vào: "), r.batDau, r.diemChamBatDau, r.phanLoaiBatDau,
            r.hopLeBatDau, r.trangThaiBatDau);
    if (end)
        half("endHalf", QStringLiteral("Giờ ra: "), r.ketThuc, r.diemChamKetThuc, r.phanLoaiKetThuc,
            r.hopLeKetThuc, r.trangThaiKetThuc);
    if (r.tongCongNgay.value_or(0.0) > 0) {
        auto *l2 = new QFrame(card);
        l2->setFrameShape(QFrame::HLine);
        col->addWidget(l2);
        QLabel *value
            = look::label(QStringLiteral("Công: ") + vx::numtext::oneDecimalText(*r.tongCongNgay),
                card, 13, true);
        value->setObjectName(QStringLiteral("cardValue"));
        col->addWidget(value);
    }
    const bool waiting
        = (start && r.trangThaiBatDau == u"Chưa xem") || (end && r.trangThaiKetThuc == u"Chưa xem");
    if (waiting) {
        auto *buttons = new QHBoxLayout;
        auto *accept = new QPushButton(QStringLiteral("✔ Đồng ý"), card);
        accept->setObjectName(QStringLiteral("approveButton"));
        accept->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                           " border-radius: 6px; padding: 6px 14px; }")
                .arg(look::css(look::Green)));
        auto *reject = new QPushButton(QStringLiteral("✖ Từ chối"), card);
        reject->setObjectName(QStringLiteral("rejectButton"));
        reject->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                           " border-radius: 6px; padding: 6px 14px; }")
                .arg(look::css(look::Red)));
        connect(accept, &QPushButton::clicked, this,
            [this, r] { vx::detach(_updateApprovalStatus(r, true)); });
        connect(reject, &QPushButton::clicked, this,
            [this, r] { vx::detach(_updateApprovalStatus(r, false)); });
        buttons->addWidget(accept, 1);
        buttons->addWidget(reject, 1);
        col->addLayout(buttons);
    }
    return card;
}

void ChamCongDuyetScreen::selectUser(std::optional<QString> user)
{
    m_selectedUser = std::move(user);
    _applyFilters();
}

void ChamCongDuyetScreen::selectMonth(std::optional<QString> month)
{
    m_selectedMonth = std::move(month);
    _applyFilters();
}

void ChamCongDuyetScreen::_applyFilters()
{
    m_shown = filterApprovals(m_listed, m_selectedUser, m_selectedMonth);
    redraw();
}

QCoro::Task<> ChamCongDuyetScreen::_loadPendingRecords(bool download)
{
    QPointer<ChamCongDuyetScreen> self(this);
    if (m_firstLoadStarted)
        ++m_loading;
    m_firstLoadStarted = true;
    m_error.clear();
    redraw();
    const QString username = m_username;
    std::optional<QList<ChamCongLSModel>> rows;
    QString error;
    try {
        auto &db = vx::data::DBHelper::instance();
        QList<ChamCongLSModel> local;
        if (!download) {
            local = co_await db.getAllChamCongLS();
            if (local.isEmpty())
                qCInfo(lcAttendance) << "No records in local DB, fetching from API...";
        }
        if (download || local.isEmpty()) {
            const QUrl url = backendUrl(path::History, { username });
            const vx::http::Response response = co_await AuthenticatedHttpClient::get(url);
            if (response.status != 200)
                throw vx::HttpError(response.status, response.body,
                    QStringLiteral("Failed to load data from API: %1").arg(response.status));
            std::vector<vx::data::TableRows> tables;
            tables.push_back(vx::data::tableRowsFromJson<ChamCongLSModel>(
                response.body, QStringLiteral("ChamCongLS")));
            const qint64 stored = co_await vx::data::replaceTables(std::move(tables));
            qCInfo(lcAttendance).noquote()
                << QStringLiteral("Fetched and saved %1 records from API").arg(stored);
            local = co_await db.getAllChamCongLS();
        }
        rows = std::move(local);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error loading records: " + error;
    }
    if (!self)
        co_return;
    if (rows) {
        qCInfo(lcAttendance).noquote() << "Current username (for approval filter): " + username;
        for (qsizetype i = 0; i < std::min<qsizetype>(5, rows->size()); ++i) {
            const ChamCongLSModel &r = rows->at(i);
            qCInfo(lcAttendance).noquote()
                << r.nguoiDuyetBatDau.value_or(QString()) << r.nguoiDuyetKetThuc.value_or(QString())
                << r.trangThaiBatDau.value_or(QString()) << r.trangThaiKetThuc.value_or(QString())
                << r.phanLoaiBatDau.value_or(QString()) << r.phanLoaiKetThuc.value_or(QString());
        }
        m_listed = selectForApproval(*rows, username);
        qCInfo(lcAttendance) << "Selected records:" << m_listed.size();
        m_users = approvalUsers(m_listed);
        m_months = monthOptions(m_listed);
    } else {
        m_error = QStringLiteral("Lỗi tải dữ liệu: ") + error;
    }
    --m_loading;
    ++m_loadsFinished;
    _applyFilters();
}

QCoro::Task<> ChamCongDuyetScreen::_updateApprovalStatus(ChamCongLSModel record, bool accept)
{
    QPointer<ChamCongDuyetScreen> self(this);
    ++m_loading;
    redraw();
    const QString username = m_username;
    std::optional<QString> message;
    vx::ui::SnackTone tone = vx::ui::SnackTone::Failure;
    bool stored = false;
    try {
        if (!record.uid)
            throw vx::FormatError(QStringLiteral("UID is not a text"));
        const Decision decision = decide(record, username, accept);
        const QUrl url = backendUrl(path::Update, { *record.uid });
        const QByteArray body = QByteArray::fromStdString(decision.body.dump());
        const vx::http::Headers headers { { "Content-Type", "application/json" } };
        const vx::http::Response response = co_await vx::http::post(url, body, headers);
        if (response.status == 200) {
            message = accept ? QStringLiteral("Đã phê duyệt") : QStringLiteral("Đã từ chối");
            tone = accept ? vx::ui::SnackTone::Success : vx::ui::SnackTone::Failure;
            auto &db = vx::data::DBHelper::instance();
            const std::optional<ChamCongLSModel> local
                = co_await db.getChamCongLSByUID(*record.uid);
            if (local)
                co_await db.updateChamCongLS(*record.uid, decision.local);
            stored = true;
        } else {
            message = QStringLiteral("Lỗi cập nhật: %1").arg(response.status);
        }
    } catch (...) {
        message = QStringLiteral("Lỗi: ") + vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << *message;
    }
    if (!self)
        co_return;
    if (message)
        vx::ui::showScreenSnack(this, *message, tone);
    if (stored)
        co_await _loadPendingRecords();
    if (!self)
        co_return;
    --m_loading;
    ++m_decisionsFinished;
    redraw();
}
