#include "attendance/chamcongvang.h"
#include "ui/write_guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <cmath>

#include "attendance/attendance_widgets.h"
#include "attendance/chamcong_backend.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/number_text.h"
#include "data/db_helper.h"
#include "ui/busy_ring.h"
#include "ui/date_picker.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"

using namespace vx::attendance;

namespace {

// The slider's step (0, ½, 1 day) nearest a stored day value; a value that is
// no finite number is bounded before it becomes a step.
int dayValueStep(double value)
{
    if (!(value > 0))
        return 0; // NaN too
    if (value >= 1)
        return 2;
    return int(std::lround(value * 2));
}

constexpr int RequestToneWarning = int(vx::ui::SnackTone::Warning);
constexpr int RequestToneSuccess = int(vx::ui::SnackTone::Success);
constexpr int RequestToneFailure = int(vx::ui::SnackTone::Failure);
constexpr int RequestTonePlain = int(vx::ui::SnackTone::Plain);

const QString RequestAll = QStringLiteral("Tất cả");

QColor requestStatusColour(const std::optional<QString> &status)
{
    if (status == request::Accepted)
        return look::Green;
    if (status == request::Rejected)
        return look::Red;
    return look::Grey;
}

QDate requestClamp(QDate day, const QDate &first, const QDate &last)
{
    if (day < first)
        day = first;
    if (day > last)
        day = last;
    return day;
}

// A card that opens and closes its details when tapped.
class RequestCard final : public QFrame {
public:
    explicit RequestCard(QWidget *parent)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("requestCard"));
        setStyleSheet(QStringLiteral("QFrame#requestCard { background: white; border: 1px solid "
                                     "#E0E0E0; border-radius: 10px; }"));
        setCursor(Qt::PointingHandCursor);
    }
    QWidget *details = nullptr;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && details)
            details->setVisible(!details->isVisible());
        QFrame::mouseReleaseEvent(event);
    }
};

QPushButton *requestButton(
    const QString &text, const char *name, const QColor &colour, bool filled, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setStyleSheet(filled
            ? QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                             " border-radius: 6px; padding: 6px 14px; }")
                  .arg(look::css(colour))
            : QStringLiteral("QPushButton { color: %1; background: transparent;"
                             " border: none; padding: 6px 14px; }")
                  .arg(look::css(colour)));
    return b;
}

} // namespace

// ------------------------------------------------------------ the dialog

ChamCongRequestDialog::ChamCongRequestDialog(ChamCongRequestScreen *screen,
    std::optional<vx::data::ChamCongVangNghiTcaModel> record, QWidget *parent)
    : BarrierDialog(parent)
    , m_screen(screen)
    , m_record(std::move(record))
    , m_type(screen->screenType())
    , m_range(currentMonthRange(vx::Clock::current().now().date()))
{
    setObjectName(QStringLiteral("requestDialog"));
    const RequestKind &kind = requestKind(m_type);
    if (m_record) {
        if (m_record->ngayBatDau)
            m_start = m_record->ngayBatDau->at.date();
        if (m_record->ngayKetThuc)
            m_end = m_record->ngayKetThuc->at.date();
        if (m_record->truongHop && !m_record->truongHop->isEmpty())
            m_case = *m_record->truongHop;
        m_dayValue = m_record->giaTriNgay.value_or(1.0);
    }
    setMinimumWidth(360);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 18, 20, 14);
    col->setSpacing(6);
    col->addWidget(look::label(m_record
            ? QString(QStringLiteral("Chỉnh sửa ") + kind.word())
            : QString(QStringLiteral("Tạo ") + kind.word() + QStringLiteral(" mới")),
        this, 18, true));

    auto dayLine = [&](const QString &title, QPushButton *&line, const char *name) {
        col->addWidget(look::label(title, this, 13, true));
        line = new QPushButton(this);
        line->setObjectName(QString::fromLatin1(name));
        line->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 8px; border: 1px"
                           " solid #BDBDBD; border-radius: 6px; background: white; }"));
        col->addWidget(line);
    };
    dayLine(QStringLiteral("Ngày bắt đầu"), m_startLine, "startLine");
    dayLine(QStringLiteral("Ngày kết thúc"), m_endLine, "endLine");
    connect(m_startLine, &QPushButton::clicked, this, [this] { vx::detach(pickStart()); });
    connect(m_endLine, &QPushButton::clicked, this, [this] { vx::detach(pickEnd()); });

    col->addWidget(look::label(QStringLiteral("Trường hợp"), this, 13, true));
    m_caseBox = new QComboBox(this);
    m_caseBox->setObjectName(QStringLiteral("caseBox"));
    m_caseBox->setPlaceholderText(QStringLiteral("Chọn trường hợp"));
    m_caseBox->addItems(kind.cases);
    // A stored case the list lacks is still shown, and kept unless changed.
    if (m_case && !kind.cases.contains(*m_case))
        m_caseBox->addItem(*m_case);
    m_caseBox->setCurrentIndex(m_case ? m_caseBox->findText(*m_case) : -1);
    connect(m_caseBox, &QComboBox::activated, this,
        [this](int index) { chooseCase(m_caseBox->itemText(index)); });
    col->addWidget(m_caseBox);

    if (m_record && m_type != ChamCongScreenType::tangCa) {
        col->addWidget(look::label(QStringLiteral("Giá trị ngày"), this, 13, true));
        m_slider = new QSlider(Qt::Horizontal, this);
        m_slider->setObjectName(QStringLiteral("dayValueSlider"));
        m_slider->setRange(0, 2);
        m_slider->setPageStep(1);
        m_slider->setTickPosition(QSlider::TicksBelow);
        col->addWidget(m_slider);
        connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
            if (dayValueStep(m_dayValue) != step || !(m_dayValue >= 0 && m_dayValue <= 1))
                setDayValue(step * 0.5);
        });
        m_sliderText = look::label(QString(), this, 14, true);
        m_sliderText->setObjectName(QStringLiteral("dayValueText"));
        m_sliderText->setAlignment(Qt::AlignHCenter);
        col->addWidget(m_sliderText);
    } else if (m_record) {
        col->addWidget(look::label(QStringLiteral("Số giờ tăng ca"), this, 13, true));
        auto *row = new QHBoxLayout;
        m_hours = new QLineEdit(hoursText(m_record->giaTriNgay), this);
        m_hours->setObjectName(QStringLiteral("hoursField"));
        m_hours->setPlaceholderText(QStringLiteral("Nhập số giờ"));
        m_hours->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        row->addWidget(m_hours, 1);
        row->addWidget(look::label(QStringLiteral("giờ"), this, 14));
        col->addLayout(row);
    }

    col->addWidget(look::label(QStringLiteral("Ghi chú"), this, 13, true));
    m_note = new QPlainTextEdit(this);
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("Nhập ghi chú (nếu có)"));
    m_note->setFixedHeight(m_note->fontMetrics().lineSpacing() * 3 + 16);
    if (m_record)
        m_note->setPlainText(m_record->ghiChu.value_or(QString()));
    col->addWidget(m_note);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = requestButton(QStringLiteral("Hủy"), "cancelButton", look::Grey, false, this);
    auto *save = requestButton(QStringLiteral("Lưu"), "saveButton", look::Blue, true, this);
    actions->addWidget(cancel);
    actions->addWidget(save);
    col->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &ChamCongRequestDialog::save);
    redraw();
}

void ChamCongRequestDialog::redraw()
{
    const auto dayText = [](const std::optional<QDate> &d) -> QString {
        return QStringLiteral("📅  ")
            + (d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("Chọn ngày"));
    };
    m_startLine->setText(dayText(m_start));
    m_endLine->setText(dayText(m_end));
    if (m_slider) {
        const QSignalBlocker quiet(m_slider);
        m_slider->setValue(dayValueStep(m_dayValue));
        m_sliderText->setText(dayValueLabel(m_dayValue));
        m_slider->setToolTip(dayValueLabel(m_dayValue));
    }
}

QCoro::Task<> ChamCongRequestDialog::pickStart()
{
    QPointer<ChamCongRequestDialog> self(this);
    const QDate opening
        = m_record ? m_start.value_or(m_range.first) : vx::Clock::current().now().date();
    const QDate initial = requestClamp(opening, m_range.first, m_range.second);
    const QDate first = m_range.first;
    const QDate last = m_range.second;
    const std::optional<QDate> picked
        = co_await vx::ui::DatePickerDialog::pick(this, first, last, initial);
    if (!self || !picked)
        co_return;
    m_start = *picked;
    if (!m_end || *m_end < *picked || *m_end > m_range.second)
        m_end = *picked;
    redraw();
}

QCoro::Task<> ChamCongRequestDialog::pickEnd()
{
    QPointer<ChamCongRequestDialog> self(this);
    if (!m_start) {
        if (m_screen)
            m_screen->notify(QStringLiteral("Vui lòng chọn ngày bắt đầu trước"), RequestTonePlain);
        co_return;
    }
    const QDate first = *m_start;
    const QDate last = m_range.second;
    const QDate initial = requestClamp(m_end.value_or(*m_start), first, last);
    const std::optional<QDate> picked
        = co_await vx::ui::DatePickerDialog::pick(this, first, last, initial);
    if (!self || !picked)
        co_return;
    m_end = *picked;
    redraw();
}

void ChamCongRequestDialog::chooseCase(const QString &truongHop)
{
    m_case = truongHop;
    m_caseBox->setCurrentIndex(m_caseBox->findText(truongHop));
    if (m_record && m_type != ChamCongScreenType::tangCa)
        if (const std::optional<double> v = caseDayValue(truongHop))
            m_dayValue = *v;
    redraw();
}

void ChamCongRequestDialog::setDayValue(double value)
{
    m_dayValue = value;
    redraw();
}

void ChamCongRequestDialog::save()
{
    if (!m_screen)
        return;
    if (!m_start || !m_end || !m_case) {
        m_screen->notify(QStringLiteral("Vui lòng điền đầy đủ thông tin"), RequestTonePlain);
        return;
    }
    const QString note = m_note->toPlainText();
    // The dialog closes before its write starts, and cannot start a second.
    if (!m_record) {
        accept();
        vx::detach(m_screen->_saveNewEntry(*m_start, *m_end, *m_case, note));
    } else {
        double value = m_dayValue;
        if (m_hours) {
            const std::optional<double> hours = vx::numtext::parseDecimal(m_hours->text());
            if (!hours) {
                m_screen->notify(QStringLiteral("Vui lòng nhập số giờ hợp lệ"), RequestTonePlain);
                return;
            }
            value = *hours;
        }
        const QString uid = m_record->uid.value_or(QString());
        accept();
        vx::detach(m_screen->_updateEntry(uid, *m_start, *m_end, *m_case, note, value));
    }
}

// ------------------------------------------------------------ the screen

ChamCongRequestScreen::ChamCongRequestScreen(QString username, QString userRole,
    QString approverUsername, ChamCongScreenType screenType, QWidget *parent)
    : QWidget(parent)
    , m_username(std::move(username))
    , m_userRole(std::move(userRole))
    , m_approverUsername(std::move(approverUsername))
    , m_type(screenType)
{
    static const char *names[]
        = { "ChamCongVangScreen", "ChamCongNghiScreen", "ChamCongTcaScreen" };
    setObjectName(QString::fromLatin1(names[int(m_type)]));
    m_months = requestMonthOptions(vx::Clock::current().now().date());
    m_selectedMonth = m_months.value(0);
    m_cases = requestKind(m_type).cases;
    buildLayout();
    redraw();
}

void ChamCongRequestScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    vx::detach(_loadData());
    vx::detach(_fetchUserRoleIfNeeded());
}

int ChamCongRequestScreen::currentTab() const
{
    return m_tabs->currentIndex();
}

void ChamCongRequestScreen::setCurrentTab(int index)
{
    m_tabs->setCurrentIndex(index);
}

void ChamCongRequestScreen::buildLayout()
{
    QBoxLayout *body = nullptr;
    vx::ui::PageHeader *header = vx::ui::addPageHeader(this, screenTitle(), &body);
    auto *add = new QPushButton(QStringLiteral("+ Mới"), header);
    add->setObjectName(QStringLiteral("newButton"));
    add->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: transparent; border: none; font-weight: bold; }"));
    connect(add, &QPushButton::clicked, this, [this] { vx::detach(_showAddNewEntryDialog()); });
    header->addWidget(add);

    QPalette page = palette();
    page.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(page);
    setAutoFillBackground(true);

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("requestTabs"));
    m_tabs->addTab(QStringLiteral("Của tôi"));
    m_tabs->addTab(QStringLiteral("Xét duyệt"));
    m_tabs->setExpanding(true);
    m_tabs->setDocumentMode(true);
    body->addWidget(m_tabs);

    auto *filters = look::card(this, QStringLiteral("requestFilters"));
    auto *fcol = new QVBoxLayout(filters);
    fcol->setContentsMargins(12, 8, 12, 10);
    fcol->addWidget(look::label(QStringLiteral("Bộ lọc"), filters, 14, true));
    auto *frow = new QHBoxLayout;
    auto filter = [&](const QString &title, QComboBox *&box, const char *name) {
        auto *c = new QVBoxLayout;
        c->addWidget(look::label(title, filters, 12));
        box = new QComboBox(filters);
        box->setObjectName(QString::fromLatin1(name));
        c->addWidget(box);
        frow->addLayout(c, 1);
    };
    filter(QStringLiteral("Người dùng"), m_userBox, "userFilter");
    filter(QStringLiteral("Tháng"), m_monthBox, "monthFilter");
    fcol->addLayout(frow);
    auto *filterHolder = new QWidget(this);
    auto *fh = new QVBoxLayout(filterHolder);
    fh->setContentsMargins(12, 10, 12, 4);
    fh->addWidget(filters);
    body->addWidget(filterHolder);
    connect(m_userBox, &QComboBox::activated, this, [this](int index) {
        selectUser(index <= 0 ? std::nullopt : std::optional<QString>(m_userBox->itemText(index)));
    });
    connect(m_monthBox, &QComboBox::activated, this, [this](int index) {
        selectMonth(
            index <= 0 ? std::nullopt : std::optional<QString>(m_monthBox->itemText(index)));
    });

    m_stack = new QStackedWidget(this);
    m_progress = new QWidget(m_stack);
    auto *pc = new QVBoxLayout(m_progress);
    pc->addWidget(new vx::ui::BusyRing(32, m_progress), 0, Qt::AlignCenter);
    m_stack->addWidget(m_progress);
    m_pages = new QStackedWidget(m_stack);
    m_stack->addWidget(m_pages);
    body->addWidget(m_stack, 1);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

void ChamCongRequestScreen::redraw()
{
    {
        const QSignalBlocker q1(m_userBox), q2(m_monthBox);
        m_userBox->clear();
        m_userBox->addItem(RequestAll);
        m_userBox->addItems(m_users);
        m_userBox->setCurrentIndex(m_selectedUser ? m_userBox->findText(*m_selectedUser) : 0);
        m_monthBox->clear();
        m_monthBox->addItem(RequestAll);
        m_monthBox->addItems(m_months);
        m_monthBox->setCurrentIndex(m_selectedMonth ? m_monthBox->findText(*m_selectedMonth) : 0);
    }
    while (m_pages->count() > 0) {
        QWidget *old = m_pages->widget(0);
        m_pages->removeWidget(old);
        // Gone from look-ups at once; deleted later, as a tapped button may sit on it.
        old->setObjectName(QString());
        old->hide();
        old->deleteLater();
    }
    m_pages->addWidget(buildRecordsList(m_mine, false));
    m_pages->addWidget(buildRecordsList(m_toApprove, true));
    m_pages->setCurrentIndex(m_tabs->currentIndex());
    m_stack->setCurrentWidget(isLoading() ? m_progress : m_pages);
    Q_EMIT stateChanged();
}

QWidget *ChamCongRequestScreen::buildRecordsList(const QList<Model> &records, bool isApprovalList)
{
    const QString word = requestKind(m_type).word();
    if (records.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(
            isApprovalList ? QStringLiteral("approvalList") : QStringLiteral("myList"));
        auto *c = new QVBoxLayout(empty);
        c->addStretch(1);
        c->addWidget(
            look::colouredLabel(QStringLiteral("📥"), empty, look::Grey, 56), 0, Qt::AlignHCenter);
        QLabel *text = look::colouredLabel(isApprovalList
                ? QStringLiteral("Không có ") + word + QStringLiteral(" nào cần xét duyệt")
                : QStringLiteral("Bạn chưa có ") + word + QStringLiteral(" nào"),
            empty, look::Grey, 15);
        text->setObjectName(QStringLiteral("emptyText"));
        c->addWidget(text, 0, Qt::AlignHCenter);
        c->addStretch(2);
        return empty;
    }
    auto *scroll = new QScrollArea;
    scroll->setObjectName(
        isApprovalList ? QStringLiteral("approvalList") : QStringLiteral("myList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    content->setPalette(palette());
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(12, 8, 12, 12);
    col->setSpacing(8);
    for (const Model &r : records)
        col->addWidget(recordCard(r, isApprovalList, content));
    col->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

QWidget *ChamCongRequestScreen::recordCard(const Model &r, bool isApprovalList, QWidget *parent)
{
    auto *card = new RequestCard(parent);
    card->setProperty("uid", r.uid.value_or(QString()));
    const QColor colour = requestStatusColour(r.trangThai);
    auto *col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->addWidget(look::colouredLabel(QStringLiteral("●"), card, colour, 14));
    QLabel *days = look::label(requestDaysText(r), card, 15, true);
    days->setObjectName(QStringLiteral("cardDays"));
    head->addWidget(days, 1);
    col->addLayout(head);
    QLabel *caseLine
        = look::label(QStringLiteral("Trường hợp: ") + r.truongHop.value_or(QString()), card, 13);
    caseLine->setObjectName(QStringLiteral("cardCase"));
    col->addWidget(caseLine);
    auto *totalRow = new QHBoxLayout;
    QLabel *total = look::label(QStringLiteral("Tổng: ") + requestTotalText(r, m_type), card, 13);
    total->setObjectName(QStringLiteral("cardTotal"));
    totalRow->addWidget(total, 1);
    QLabel *status = look::colouredLabel(requestStatusText(r.trangThai), card, colour, 13, true);
    status->setObjectName(QStringLiteral("cardStatus"));
    totalRow->addWidget(status);
    col->addLayout(totalRow);

    auto *details = new QWidget(card);
    details->setObjectName(QStringLiteral("cardDetails"));
    auto *dc = new QVBoxLayout(details);
    dc->setContentsMargins(0, 6, 0, 0);
    dc->addWidget(
        look::label(QStringLiteral("Người tạo: ") + r.nguoiDung.value_or(QString()), details, 13));
    dc->addWidget(look::label(
        QStringLiteral("Người duyệt: ") + r.nguoiDuyet.value_or(QString()), details, 13));
    dc->addWidget(look::label(QStringLiteral("Ghi chú:"), details, 13, true));
    QLabel *note = look::label(r.ghiChu.value_or(QString()), details, 13);
    note->setObjectName(QStringLiteral("cardNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("background: #F5F5F5; border-radius: 6px; padding: 8px;"));
    dc->addWidget(note);
    if (requestIsOpen(r)) {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        const QString uid = *r.uid;
        if (!isApprovalList) {
            auto *del
                = requestButton(QStringLiteral("Xóa"), "deleteButton", look::Red, false, details);
            auto *edit
                = requestButton(QStringLiteral("Sửa"), "editButton", look::Blue, true, details);
            connect(
                del, &QPushButton::clicked, this, [this, uid] { vx::detach(_handleDelete(uid)); });
            connect(edit, &QPushButton::clicked, this, [this, r] { vx::detach(_handleEdit(r)); });
            buttons->addWidget(del);
            buttons->addWidget(edit);
        } else {
            auto *reject = requestButton(
                QStringLiteral("Từ chối"), "rejectButton", look::Red, false, details);
            auto *accept = requestButton(
                QStringLiteral("Đồng ý"), "approveButton", look::Green, true, details);
            connect(reject, &QPushButton::clicked, this,
                [this, uid] { vx::detach(_handleApproval(uid, false)); });
            connect(accept, &QPushButton::clicked, this,
                [this, uid] { vx::detach(_handleApproval(uid, true)); });
            buttons->addWidget(reject);
            buttons->addWidget(accept);
        }
        dc->addLayout(buttons);
    }
    details->hide();
    card->details = details;
    col->addWidget(details);
    return card;
}

void ChamCongRequestScreen::selectUser(std::optional<QString> user)
{
    m_selectedUser = std::move(user);
    redraw();
    vx::detach(_loadData());
}

void ChamCongRequestScreen::selectMonth(std::optional<QString> month)
{
    m_selectedMonth = std::move(month);
    redraw();
    vx::detach(_loadData());
}

void ChamCongRequestScreen::notify(const QString &text, int tone)
{
    vx::ui::showScreenSnack(this, text, vx::ui::SnackTone(tone));
}

// ------------------------------------------------------------ operations

QCoro::Task<> ChamCongRequestScreen::_loadData()
{
    QPointer<ChamCongRequestScreen> self(this);
    if (m_firstLoadStarted)
        ++m_loading;
    m_firstLoadStarted = true;
    redraw();
    std::optional<QList<Model>> rows;
    try {
        rows = co_await vx::data::DBHelper::instance().getAllChamCongVangNghiTca();
    } catch (...) {
        qCInfo(lcAttendance).noquote()
            << "Error loading data: " + vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    if (rows) {
        RequestLists lists
            = splitRequests(*rows, phanLoaiValue(), m_username, m_selectedMonth, m_selectedUser);
        m_mine = std::move(lists.mine);
        m_toApprove = std::move(lists.toApprove);
        m_users = std::move(lists.users);
    }
    --m_loading;
    ++m_loadsFinished;
    redraw();
}

QCoro::Task<> ChamCongRequestScreen::_fetchUserRoleIfNeeded()
{
    if (!m_userRole.isEmpty()) {
        m_fetchedRole = m_userRole;
        co_return;
    }
    QPointer<ChamCongRequestScreen> self(this);
    const QString role = co_await fetchRequestRole(m_username);
    if (!self)
        co_return;
    m_fetchedRole = role;
    redraw();
}

QString ChamCongRequestScreen::_determineApprover(const QString &role) const
{
    return determineApprover(role, m_username, m_approverUsername);
}

QCoro::Task<> ChamCongRequestScreen::_showAddNewEntryDialog()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    auto *dialog = new ChamCongRequestDialog(this, std::nullopt, window());
    const vx::RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
}

QCoro::Task<> ChamCongRequestScreen::_handleEdit(Model record)
{
    if (!record.uid || record.uid->isEmpty()) {
        notify(QStringLiteral("Không thể chỉnh sửa bản ghi không có ID"), RequestTonePlain);
        co_return;
    }
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    auto *dialog = new ChamCongRequestDialog(this, std::move(record), window());
    const vx::RouteHandle route = nav->showDialog(dialog);
    co_await nav->result(route);
}

// A write whose local step failed, told on the open screen as it failed;
// true when it did.
bool ChamCongRequestScreen::localWriteFailed(const QString &error)
{
    if (error.isEmpty())
        return false;
    ++m_writesFinished;
    notify(QStringLiteral("Lỗi: ") + error, RequestTonePlain);
    return true;
}

void ChamCongRequestScreen::finishWrite(bool alive)
{
    if (!alive)
        return;
    ++m_writesFinished;
    vx::detach(_loadData());
}

QCoro::Task<> ChamCongRequestScreen::_saveNewEntry(
    QDate first, QDate last, QString truongHop, QString note)
{
    if (vx::ui::isHeld(m_pages))
        co_return;
    // The list's buttons wait until this write has ended.
    vx::ui::WriteGuard hold { m_pages };
    QPointer<ChamCongRequestScreen> self(this);
    const QString word = requestKind(m_type).word();
    const Model record = newRequest(m_type, m_username, _determineApprover(effectiveUserRole()),
        first, last, truongHop, note, vx::Clock::current().now());
    const QString method = QStringLiteral("POST");
    const nlohmann::ordered_json body = record.toMap().toJson();
    const std::optional<QString> noId;
    const bool synced = co_await syncWithServer(method, body, noId);
    QString error;
    try {
        co_await vx::data::DBHelper::instance().insertChamCongVangNghiTca(record);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error saving new entry: " + error;
    }
    if (!self)
        co_return;
    if (localWriteFailed(error))
        co_return;
    finishWrite(true);
    if (synced)
        notify(QStringLiteral("Đã tạo ") + word + QStringLiteral(" mới thành công"),
            RequestToneSuccess);
    else
        notify(QStringLiteral("Đã lưu cục bộ, không thể đồng bộ với máy chủ"), RequestToneWarning);
}

QCoro::Task<> ChamCongRequestScreen::_updateEntry(
    QString uid, QDate first, QDate last, QString truongHop, QString note, double giaTriNgay)
{
    if (vx::ui::isHeld(m_pages))
        co_return;
    // The list's buttons wait until this write has ended.
    vx::ui::WriteGuard hold { m_pages };
    QPointer<ChamCongRequestScreen> self(this);
    const QString word = requestKind(m_type).word();
    const vx::data::ColumnMap change = editColumns(first, last, truongHop, note, giaTriNgay);
    const QString method = QStringLiteral("PUT");
    const nlohmann::ordered_json body = change.toJson();
    const bool synced = co_await syncWithServer(method, body, uid);
    QString error;
    try {
        co_await vx::data::DBHelper::instance().updateChamCongVangNghiTca(uid, change);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error updating entry: " + error;
    }
    if (!self)
        co_return;
    if (localWriteFailed(error))
        co_return;
    finishWrite(true);
    if (synced)
        notify(QStringLiteral("Đã cập nhật ") + word + QStringLiteral(" thành công"),
            RequestToneSuccess);
    else
        notify(QStringLiteral("Đã cập nhật cục bộ, không thể đồng bộ với máy chủ"),
            RequestToneWarning);
}

QCoro::Task<> ChamCongRequestScreen::_handleDelete(QString uid)
{
    if (vx::ui::isHeld(m_pages))
        co_return;
    // From the press, through the question, to the write's end.
    vx::ui::WriteGuard hold { m_pages };
    QPointer<ChamCongRequestScreen> self(this);
    const QString word = requestKind(m_type).word();
    const QList<vx::ui::QuestionButton> buttons {
        { QStringLiteral("answerNo"), QStringLiteral("Hủy"), 1, QColor(), true },
        { QStringLiteral("answerYes"), QStringLiteral("Xóa"), 2, look::Red, false },
    };
    const QString name = QStringLiteral("deleteConfirm");
    const QString title = QStringLiteral("Xác nhận");
    const QString question
        = QStringLiteral("Bạn có chắc chắn muốn xóa ") + word + QStringLiteral(" này?");
    vx::ui::BarrierDialog *dialog
        = vx::ui::makeQuestionDialog(window(), name, title, question, buttons);
    const int answer = co_await vx::ui::runQuestionDialog(this, dialog);
    if (!self || answer != 2)
        co_return;
    const QString method = QStringLiteral("DELETE");
    const std::optional<nlohmann::ordered_json> none;
    const bool synced = co_await syncWithServer(method, none, uid);
    QString error;
    try {
        co_await vx::data::DBHelper::instance().deleteChamCongVangNghiTca(uid);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error deleting record: " + error;
    }
    if (!self)
        co_return;
    if (localWriteFailed(error))
        co_return;
    finishWrite(true);
    if (synced)
        notify(QStringLiteral("Đã xóa ") + word + QStringLiteral(" và đồng bộ với máy chủ"),
            RequestToneSuccess);
    else
        notify(QStringLiteral("Đã xóa cục bộ, không thể đồng bộ với máy chủ"), RequestToneWarning);
}

QCoro::Task<> ChamCongRequestScreen::_handleApproval(QString uid, bool approved)
{
    if (vx::ui::isHeld(m_pages))
        co_return;
    // The list's buttons wait until this write has ended.
    vx::ui::WriteGuard hold { m_pages };
    QPointer<ChamCongRequestScreen> self(this);
    const QString word = requestKind(m_type).word();
    const QString status = approved ? request::Accepted : request::Rejected;
    const vx::data::ColumnMap change { { QStringLiteral("TrangThai"), status } };
    const QString method = QStringLiteral("PUT");
    const nlohmann::ordered_json body = change.toJson();
    const bool synced = co_await syncWithServer(method, body, uid);
    QString error;
    try {
        co_await vx::data::DBHelper::instance().updateChamCongVangNghiTca(uid, change);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error handling approval: " + error;
    }
    if (!self)
        co_return;
    if (localWriteFailed(error))
        co_return;
    finishWrite(true);
    if (approved && synced)
        notify(QStringLiteral("Đã duyệt ") + word + QStringLiteral(" và đồng bộ với máy chủ"),
            RequestToneSuccess);
    else if (approved)
        notify(
            QStringLiteral("Đã duyệt cục bộ, không thể đồng bộ với máy chủ"), RequestToneWarning);
    else if (synced)
        notify(QStringLiteral("Đã từ chối ") + word + QStringLiteral(" và đồng bộ với máy chủ"),
            RequestToneFailure);
    else
        notify(
            QStringLiteral("Đã từ chối cục bộ, không thể đồng bộ với máy chủ"), RequestToneWarning);
}
