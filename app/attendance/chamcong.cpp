/*
 * Runs the check-in screen: it loads the user's role and points, finds the point nearest to the
 * current position, sends start and end check-ins and lists a month's history. The first show
 * starts one chain for role and points and, after the first frame, a second for the user info,
 * which waits for the first and then searches. The coroutines may outlive the widget, so they hold
 * a QPointer and test it before touching members after a wait. m_claimed admits one submission at
 * a time, and redraw and redrawHistory derive the widgets from the members.
 */
#include "attendance/chamcong.h"

#include "core/async_wait.h"
#include "core/dialog_hold.h"
#include "ui/plain_label.h"
#include "ui/write_guard.h"

#include <QCheckBox>
#include <memory>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "attendance/attendance_settings.h"
#include "attendance/chamcong2.h"
#include "attendance/chamcong_backend.h"
#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/prefs.h"
#include "core/running_writes.h"
#include "platform/file_picker.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "platform/video.h"
#include "session/user_credentials.h"
#include "shell/location_scope.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/confetti.h"
#include "ui/elided_label.h"
#include "ui/first_frame.h"
#include "ui/image_loader.h"
#include "ui/page_header.h"
#include "ui/question_dialog.h"
#include "ui/remote_image.h"
#include "ui/video_view.h"
#include "ui/switch_button.h"

namespace {

constexpr auto CheckInVideoUrl = "qrc:/assets/appvideorobot.mp4";
constexpr auto CheckInSavedUsernameKey = "saved_username";
constexpr auto CheckInUserRoleKey = "user_role";
// Green and red mark good and bad states and also colour the two check-in buttons in normal mode;
// violet and orange replace them on the buttons in abnormal mode.
const QColor CheckInGreen(0x2E, 0x7D, 0x32);
const QColor CheckInRed(0xD3, 0x2F, 0x2F);
const QColor CheckInViolet(0x7B, 0x1F, 0xA2);
const QColor CheckInOrange(0xEF, 0x6C, 0x00);
const QColor CheckInNoticeBlue(0x19, 0x76, 0xD2);

QFrame *checkInCard(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QStringLiteral("checkInCard"));
    // The selector carries the object name because QLabel derives from QFrame: a bare QFrame rule
    // would also paint a rounded box behind each label on the card.
    f->setStyleSheet(QStringLiteral(
        "QFrame#checkInCard { background: rgba(255,255,255,215); border-radius: 12px; }"));
    return f;
}

QLabel *checkInLabel(const QString &text, QWidget *parent, int px = 14, bool bold = false)
{
    auto *l = vx::ui::plainLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

QString checkInCss(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

void styleCheckInButton(QPushButton *b, const QColor &color)
{
    // The separate disabled rule is needed because the plain rule applies in every state; without
    // it a button that cannot be pressed would keep its full colour and look usable.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                    " border-radius: 8px; padding: 10px 16px; font-size: 16px;"
                                    " font-weight: bold; }"
                                    "QPushButton:disabled { background: #BDBDBD; }")
                         .arg(checkInCss(color)));
}

// Only a missing value turns into N/A; an empty string is present and is returned as it is.
QString orNotAvailable(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("N/A");
}

// A thumbnail that opens its photo when tapped.
class CheckInPhotoThumb final : public QWidget {
public:
    CheckInPhotoThumb(const QString &address, std::function<void(QString)> open, QWidget *parent)
        : QWidget(parent)
        , m_address(address)
        , m_open(std::move(open))
    {
        setFixedSize(70, 50);
        setCursor(Qt::PointingHandCursor);
        auto *image = new vx::ui::RemoteImageView(this);
        image->setObjectName(QStringLiteral("historyThumb"));
        image->setGeometry(0, 0, 70, 50);
        image->setCornerRadius(6);
        image->setFit(vx::ui::RemoteImageView::Fit::Cover);
        image->setAddress(address);
    }

protected:
    // m_open is tested before the call because calling an empty std::function throws. The address
    // goes by value, so the callback has its own copy whatever happens to the thumbnail.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release off the picture (also the one a dialog's arrival
        // cancels) opens nothing.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && !vx::dialog_hold::isCancelledRelease(event) && m_open)
            m_open(m_address);
    }

private:
    QString m_address;
    std::function<void(QString)> m_open;
};

} // namespace

// userData may be absent or lack a user name. The name then stays empty, which makes _loadUserRole
// return at once, and _loadUserInfo fills it in later from the stored credentials.
ChamCongScreen::ChamCongScreen(std::optional<QJsonObject> userData, QWidget *parent)
    : QWidget(parent)
    , m_userData(std::move(userData))
    , m_location(LocationScope::of(this))
{
    setObjectName(QStringLiteral("ChamCongScreen"));
    if (m_userData)
        m_username = m_userData->value(QStringLiteral("username")).toString();
    // Must come before the location connection and redraw, since both write to widgets that are
    // created here.
    buildLayout();
    // The mask keeps the low 32 bits of the millisecond clock, whose present values of more than
    // 1.7 trillion do not fit the 4.29 billion a quint32 can hold.
    m_confetti = new vx::ui::ConfettiWidget(this,
        quint32(vx::Clock::current().now().toMSecsSinceEpoch() & 0xffffffff));
    // Without a provider the address label keeps the fixed address that buildLayout gave it.
    if (m_location)
        connect(m_location, &LocationProvider::changed, this, [this] {
            if (m_location)
                m_address->setText(m_location->address());
        });
    redraw();
}

// Child widgets are deleted by the QWidget base destructor, which runs after this body, so the
// confetti still exists here and can be stopped.
ChamCongScreen::~ChamCongScreen()
{
    if (m_confetti)
        m_confetti->stop();
}

// ------------------------------------------------------------ layout

void ChamCongScreen::buildLayout()
{
    QPalette page = palette();
    page.setColor(QPalette::Window, QColor(0xF3, 0xF6, 0xFA));
    setPalette(page);
    setAutoFillBackground(true);

    // Sibling widgets stack in the order they are created: the video comes first and lies at the
    // bottom, the scroll area covers it, and the header made at the end lies over both.
    m_video = new vx::ui::VideoView(this);
    auto *opacity = new QGraphicsOpacityEffect(m_video);
    opacity->setOpacity(0.7);
    m_video->setGraphicsEffect(opacity);
    m_video->hide();

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_scroll->viewport()->setAutoFillBackground(false);
    // Wheel events over the content arrive at the viewport and not at this screen, so the search
    // gesture in eventFilter needs the filter installed on it.
    m_scroll->viewport()->installEventFilter(this);
    auto *content = new QWidget;
    auto *col = new QVBoxLayout(content);
    // The scroll area fills the whole screen beneath the header, so the top margin makes up for
    // the header's height and leaves another 90 pixels in which the video stays uncovered.
    col->setContentsMargins(16, vx::ui::PageHeader::kHeight + 90, 16, 24);
    col->setSpacing(12);
    m_scroll->setWidget(content);
    // The page and the video show through the content: setWidget turns the
    // content's fill on, so it is turned off after it. (A translucent
    // attribute on a child clears what lies under it, black on an opaque window.)
    content->setAutoFillBackground(false);

    // 1. The user.
    auto *user = checkInCard(content);
    auto *userRow = new QHBoxLayout(user);
    userRow->setContentsMargins(14, 12, 14, 12);
    auto *userText = new QVBoxLayout;
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(checkInLabel(QStringLiteral("👤"), user, 18));
    m_userName = checkInLabel(QString(), user, 16, true);
    m_userName->setObjectName(QStringLiteral("userName"));
    nameRow->addWidget(m_userName, 1);
    userText->addLayout(nameRow);
    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(checkInLabel(QStringLiteral("📍"), user, 14), 0, Qt::AlignTop);
    m_address = new vx::ui::ElidedLabel(
        m_location ? m_location->address() : QString::fromLatin1(LocationProvider::FixedAddress), 2, user);
    m_address->setObjectName(QStringLiteral("address"));
    addressRow->addWidget(m_address, 1);
    userText->addLayout(addressRow);
    userRow->addLayout(userText, 1);
    m_refresh = new QPushButton(QStringLiteral("Làm mới"), user);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refresh, &QPushButton::clicked, this, &ChamCongScreen::refresh);
    userRow->addWidget(m_refresh);
    m_busyRing = new vx::ui::BusyRing(20, user);
    userRow->addWidget(m_busyRing);
    col->addWidget(user);

    // 2. The nearest point, or the status alone.
    m_pointCard = checkInCard(content);
    // Renaming the card takes it out of reach of the style sheet set by checkInCard, whose
    // selector names checkInCard, so the same look is set again under the new name.
    m_pointCard->setObjectName(QStringLiteral("pointCard"));
    m_pointCard->setStyleSheet(QStringLiteral(
        "QFrame#pointCard { background: rgba(255,255,255,215); border-radius: 12px; }"));
    auto *pointCol = new QVBoxLayout(m_pointCard);
    pointCol->setContentsMargins(14, 12, 14, 12);
    auto *pointRow = new QHBoxLayout;
    m_pointIcon = checkInLabel(QString(), m_pointCard, 22, true);
    pointRow->addWidget(m_pointIcon);
    auto *pointText = new QVBoxLayout;
    m_pointName = checkInLabel(QString(), m_pointCard, 15, true);
    m_pointName->setObjectName(QStringLiteral("pointName"));
    m_pointKind = checkInLabel(QString(), m_pointCard, 13);
    m_pointKind->setObjectName(QStringLiteral("pointKind"));
    pointText->addWidget(m_pointName);
    pointText->addWidget(m_pointKind);
    pointRow->addLayout(pointText, 1);
    m_pointDistance = checkInLabel(QString(), m_pointCard, 15, true);
    m_pointDistance->setObjectName(QStringLiteral("pointDistance"));
    pointRow->addWidget(m_pointDistance);
    pointCol->addLayout(pointRow);
    m_pointStatus = checkInLabel(QString(), m_pointCard, 13, true);
    m_pointStatus->setObjectName(QStringLiteral("pointStatus"));
    m_pointStatus->setWordWrap(true);
    m_pointStatus->setStyleSheet(QStringLiteral("color: %1;").arg(checkInCss(CheckInRed)));
    pointCol->addWidget(m_pointStatus);
    col->addWidget(m_pointCard);

    // Stands in for the point card while no nearest point is known. redraw writes the same status
    // text to both cards but shows only one of them.
    m_statusCard = checkInCard(content);
    auto *statusCol = new QVBoxLayout(m_statusCard);
    statusCol->setContentsMargins(14, 12, 14, 12);
    m_statusAlone = checkInLabel(QString(), m_statusCard, 14, true);
    m_statusAlone->setObjectName(QStringLiteral("statusAlone"));
    m_statusAlone->setWordWrap(true);
    m_statusAlone->setStyleSheet(QStringLiteral("color: %1;").arg(checkInCss(CheckInRed)));
    statusCol->addWidget(m_statusAlone);
    col->addWidget(m_statusCard);

    // 3. The mode.
    auto *mode = checkInCard(content);
    auto *modeRow = new QHBoxLayout(mode);
    modeRow->setContentsMargins(14, 8, 14, 8);
    modeRow->addWidget(checkInLabel(QStringLiteral("Chấm bất thường:"), mode, 14, true));
    auto *abnormal = new vx::ui::SwitchButton({}, mode);
    abnormal->setOnColor(CheckInOrange);
    m_abnormalSwitch = abnormal;
    m_abnormalSwitch->setObjectName(QStringLiteral("abnormalSwitch"));
    connect(m_abnormalSwitch, &QCheckBox::toggled, this, &ChamCongScreen::setAbnormalMode);
    modeRow->addWidget(m_abnormalSwitch);
    modeRow->addStretch(1);
    m_hub = new QPushButton(QStringLiteral("Báo/Duyệt khác"), mode);
    m_hub->setObjectName(QStringLiteral("hubButton"));
    // The members are read when the button is clicked, not when the layout is built, so a role or
    // fallback approver learnt meanwhile still reaches the new screen.
    connect(m_hub, &QPushButton::clicked, this, [this] {
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->push(new ChamCong2Screen(m_username, m_role, m_approver));
    });
    modeRow->addWidget(m_hub);
    col->addWidget(mode);

    // 4. The two buttons.
    auto *buttons = checkInCard(content);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(14, 12, 14, 12);
    buttonRow->setSpacing(12);
    m_checkIn = new QPushButton(QStringLiteral("Giờ vào"), buttons);
    m_checkIn->setObjectName(QStringLiteral("checkInButton"));
    m_checkOut = new QPushButton(QStringLiteral("Giờ ra"), buttons);
    m_checkOut->setObjectName(QStringLiteral("checkOutButton"));
    connect(m_checkIn, &QPushButton::clicked, this, [this] {
        qCInfo(lcAttendance) << "==== GIỜ VÀO BUTTON PRESSED ====" << "abnormal:" << m_abnormal;
        // A click handler cannot wait, so the coroutine is detached. It reports its own errors
        // through the status, and its m_claimed test turns away a second press.
        vx::detach(_submitCheckIn(vx::attendance::StartHalf));
    });
    connect(m_checkOut, &QPushButton::clicked, this, [this] {
        qCInfo(lcAttendance) << "==== GIỜ RA BUTTON PRESSED ====" << "abnormal:" << m_abnormal;
        vx::detach(_submitCheckIn(vx::attendance::EndHalf));
    });
    buttonRow->addWidget(m_checkIn, 1);
    buttonRow->addWidget(m_checkOut, 1);
    col->addWidget(buttons);

    // 5. The verification photos of this visit.
    m_photoCard = checkInCard(content);
    m_photoCard->setObjectName(QStringLiteral("photoCard"));
    m_photoCard->setStyleSheet(QStringLiteral(
        "QFrame#photoCard { background: rgba(255,255,255,215); border-radius: 12px; }"));
    auto *photoCol = new QVBoxLayout(m_photoCard);
    photoCol->setContentsMargins(14, 12, 14, 12);
    photoCol->addWidget(checkInLabel(QStringLiteral("Ảnh xác minh:"), m_photoCard, 14, true));
    auto *photoRow = new QHBoxLayout;
    // image is a reference to a member pointer, so this lambda both creates the view and stores it
    // in m_startPhoto or m_endPhoto, where _submitCheckIn later looks for it.
    auto photoColumn = [&](const QString &title, vx::ui::NetworkImage *&image, const char *name) {
        auto *c = new QVBoxLayout;
        c->addWidget(checkInLabel(title, m_photoCard, 13, true), 0, Qt::AlignHCenter);
        image = new vx::ui::NetworkImage(m_photoCard);
        image->setObjectName(QString::fromLatin1(name));
        image->setMaxHeight(100);
        image->setFixedHeight(100);
        image->setFit(vx::ui::NetworkImage::Fit::Cover);
        image->setFailureText(QStringLiteral("Không thể tải ảnh"));
        image->setFailureColors(CheckInRed, QColor(0xEE, 0xEE, 0xEE));
        c->addWidget(image);
        photoRow->addLayout(c, 1);
    };
    photoColumn(QStringLiteral("Giờ vào"), m_startPhoto, "startPhoto");
    photoColumn(QStringLiteral("Giờ ra"), m_endPhoto, "endPhoto");
    photoCol->addLayout(photoRow);
    col->addWidget(m_photoCard);

    // 6. The history.
    auto *history = checkInCard(content);
    auto *historyCol = new QVBoxLayout(history);
    historyCol->setContentsMargins(14, 12, 14, 12);
    auto *historyHead = new QHBoxLayout;
    historyHead->addWidget(checkInLabel(QStringLiteral("Lịch sử chấm:"), history, 15, true));
    historyHead->addStretch(1);
    m_monthBox = new QComboBox(history);
    m_monthBox->setObjectName(QStringLiteral("monthBox"));
    // activated is emitted only when the user picks an entry. redrawHistory clears and refills the
    // box, and a signal that also fires for changes made by code would lead from there back into
    // selectMonth.
    connect(m_monthBox, &QComboBox::activated, this,
        [this](int index) { selectMonth(m_monthBox->itemText(index)); });
    historyHead->addWidget(m_monthBox);
    m_reload = new QPushButton(QStringLiteral("Tải lại"), history);
    m_reload->setObjectName(QStringLiteral("reloadButton"));
    connect(m_reload, &QPushButton::clicked, this, [this] { vx::detach(_loadPreviousCheckIns()); });
    historyHead->addWidget(m_reload);
    historyCol->addLayout(historyHead);
    m_historyRing = new vx::ui::BusyRing(28, history);
    historyCol->addWidget(m_historyRing, 0, Qt::AlignHCenter);
    // The rows get a container and layout of their own, so redrawHistory can empty that layout
    // without disturbing the heading, the empty text or the button around it.
    m_rows = new QWidget(history);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(8);
    historyCol->addWidget(m_rows);
    m_empty = checkInLabel(QStringLiteral("Không có dữ liệu chấm công trong tháng đã chọn."), history, 13);
    m_empty->setObjectName(QStringLiteral("emptyHistory"));
    QFont italic = m_empty->font();
    italic.setItalic(true);
    m_empty->setFont(italic);
    historyCol->addWidget(m_empty);
    m_viewAll = new QPushButton(QStringLiteral("Xem tất cả"), history);
    m_viewAll->setObjectName(QStringLiteral("viewAllButton"));
    connect(m_viewAll, &QPushButton::clicked, this, &ChamCongScreen::_viewAllCheckIns);
    historyCol->addWidget(m_viewAll, 0, Qt::AlignHCenter);
    col->addWidget(history);
    col->addStretch(1);

    // The title bar lies over the content, which scrolls under it.
    m_header = new vx::ui::PageHeader(QStringLiteral("⌛ "), this);
    m_header->setColors(QColor(0, 0, 0, 0), QColor(0x21, 0x21, 0x21));
    m_header->setAttribute(Qt::WA_TranslucentBackground);
}

void ChamCongScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The video, scroll area and header belong to no layout, so they are placed by hand on each
    // resize. The video is at most 260 pixels high: a window 800 high gives 260, one 200 high
    // gives 200.
    m_video->setGeometry(0, 0, width(), std::min(height(), 260));
    m_scroll->setGeometry(rect());
    m_header->setGeometry(0, 0, width(), vx::ui::PageHeader::kHeight);
    // The order of the raises decides what lies on top: the confetti is raised after the header
    // and therefore falls over it.
    m_header->raise();
    if (m_confetti)
        m_confetti->raise();
}

// Redraws at once, so a caller has to change m_busy, m_nearest and the other members that redraw
// reads before it sets the status.
void ChamCongScreen::setStatus(const QString &text)
{
    m_status = text;
    redraw();
}

// Works out the upper part of the page from the members alone, so it can be called after a change
// to any of them. The history has its own counterpart in redrawHistory.
void ChamCongScreen::redraw()
{
    m_userName->setText(m_username.isEmpty() ? QStringLiteral("Đang tải...") : m_username);
    // The ring takes the place of the refresh button while work is running, which also keeps a
    // second refresh from being pressed in that time.
    m_refresh->setVisible(!m_busy);
    m_busyRing->setVisible(m_busy);

    m_pointCard->setVisible(m_nearest.has_value());
    m_statusCard->setVisible(!m_nearest && !m_status.isEmpty());
    m_statusAlone->setText(m_status);
    if (m_nearest) {
        // Taken from m_range and not worked out from m_distance, so icon and colours agree with
        // the state that decides on an automatic check-in.
        const bool in = m_range.inRange();
        m_pointIcon->setText(in ? QStringLiteral("✔") : QStringLiteral("⚠"));
        m_pointIcon->setStyleSheet(QStringLiteral("color: %1;").arg(checkInCss(in ? CheckInGreen : CheckInRed)));
        m_pointName->setText(m_nearest->tenGoi.value_or(QStringLiteral("Unknown")));
        m_pointKind->setText(QStringLiteral("Loại: ") + orNotAvailable(m_nearest->phanLoai));
        m_pointDistance->setText(vx::attendance::distanceText(m_distance));
        m_pointDistance->setStyleSheet(QStringLiteral("color: %1;").arg(checkInCss(in ? CheckInGreen : CheckInRed)));
        m_pointStatus->setText(m_status);
        m_pointStatus->setVisible(!m_status.isEmpty());
    }

    styleCheckInButton(m_checkIn, m_abnormal ? CheckInViolet : CheckInGreen);
    styleCheckInButton(m_checkOut, m_abnormal ? CheckInOrange : CheckInRed);
    // A button held by a WriteGuard is left alone. While a photo is being taken m_busy can still
    // be false, and a redraw caused by, say, the abnormal switch would otherwise enable both
    // buttons in the middle of a submission.
    for (QPushButton *b : { m_checkIn, m_checkOut })
        if (!vx::ui::isHeld(b))
            b->setEnabled(!m_busy);

    // These addresses are set only by check-ins sent from this screen, so photos found in the
    // history do not bring the card up.
    m_photoCard->setVisible(m_startPhotoUrl || m_endPhotoUrl);
    m_video->setVisible(m_videoReady);
    Q_EMIT stateChanged();
}

// Builds the row as a child of m_rows; the caller has to add it to m_rowsLayout. The row lasts
// until the next redrawHistory, so no pointer to it should be kept.
QWidget *ChamCongScreen::historyRow(const ChamCongLSModel &r)
{
    auto *row = new QFrame(m_rows);
    row->setObjectName(QStringLiteral("historyRow"));
    row->setStyleSheet(QStringLiteral(
        "QFrame#historyRow { background: rgba(255,255,255,235); border: 1px solid #E0E0E0;"
        " border-radius: 8px; }"));
    auto *col = new QVBoxLayout(row);
    col->setContentsMargins(10, 8, 10, 8);
    col->setSpacing(3);

    auto *top = new QHBoxLayout;
    const std::optional<QDate> day
        = r.ngay ? std::optional<QDate>(r.ngay->at.date()) : std::nullopt;
    top->addWidget(checkInLabel(QStringLiteral("📅 ") + vx::attendance::formatDate(day), row, 14, true), 1);
    auto *times = new QVBoxLayout;
    auto *in = checkInLabel(QStringLiteral("⇥ ") + r.batDau.value_or(QStringLiteral("N/A")), row, 12);
    in->setStyleSheet(QStringLiteral("color: %1;").arg(checkInCss(CheckInGreen)));
    auto *out = checkInLabel(QStringLiteral("⇤ ") + r.ketThuc.value_or(QStringLiteral("N/A")), row, 12);
    out->setStyleSheet(QStringLiteral("color: %1;").arg(checkInCss(CheckInRed)));
    times->addWidget(in, 0, Qt::AlignRight);
    times->addWidget(out, 0, Qt::AlignRight);
    top->addLayout(times);
    col->addLayout(top);

    // A missing address and an empty one both count as no photo. When a flag is true its optional
    // must hold a value, which is what allows the plain dereferences where the thumbnails are
    // made.
    const bool hasStartPhoto = !r.hinhAnhBatDau.value_or(QString()).isEmpty();
    const bool hasEndPhoto = !r.hinhAnhKetThuc.value_or(QString()).isEmpty();
    auto *figures = new QHBoxLayout;
    // A present total is shown with one decimal, so 1 becomes 1.0 and 0.5 stays 0.5, while a
    // missing one is shown as a bare 0.
    const QString cong = r.tongCongNgay ? QString::number(*r.tongCongNgay, 'f', 1) : QStringLiteral("0");
    figures->addWidget(checkInLabel(QStringLiteral("🕒 Công: ") + cong, row, 13));
    figures->addWidget(checkInLabel(QStringLiteral("⏱ Muộn: ")
            + QString::number(r.tongDiMuonNgay.value_or(0)) + QStringLiteral(" phút"),
        row, 13));
    if (hasStartPhoto || hasEndPhoto)
        figures->addWidget(checkInLabel(QStringLiteral("🖼 Ảnh"), row, 13));
    figures->addStretch(1);
    col->addLayout(figures);

    // Only the exact text Hợp lệ earns the green tick. Any other text, and a missing one, gets the
    // red warning sign; with both values missing the end line reads "Ra: N/A (N/A)".
    auto halfLine = [&](const QString &prefix, const std::optional<QString> &valid,
                        const std::optional<QString> &kindText) {
        auto *line = new QHBoxLayout;
        const bool ok = valid.value_or(QString()) == QStringLiteral("Hợp lệ");
        auto *icon = checkInLabel(ok ? QStringLiteral("✔") : QStringLiteral("⚠"), row, 13, true);
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(checkInCss(ok ? CheckInGreen : CheckInRed)));
        line->addWidget(icon);
        auto *text = new vx::ui::ElidedLabel(
            prefix + orNotAvailable(valid) + QStringLiteral(" (") + orNotAvailable(kindText) + u')', 1, row);
        line->addWidget(text, 1);
        col->addLayout(line);
    };
    halfLine(QStringLiteral("Vào: "), r.hopLeBatDau, r.phanLoaiBatDau);
    halfLine(QStringLiteral("Ra: "), r.hopLeKetThuc, r.phanLoaiKetThuc);

    if (hasStartPhoto || hasEndPhoto) {
        auto *thumbs = new QHBoxLayout;
        // The callback is stored inside the thumbnails, so it carries a guarded pointer and does
        // nothing once the screen has gone.
        QPointer<ChamCongScreen> self(this);
        auto open = [self](QString address) {
            if (self)
                self->_showFullImage(address);
        };
        if (hasStartPhoto)
            thumbs->addWidget(new CheckInPhotoThumb(*r.hinhAnhBatDau, open, row));
        if (hasEndPhoto)
            thumbs->addWidget(new CheckInPhotoThumb(*r.hinhAnhKetThuc, open, row));
        thumbs->addStretch(1);
        col->addLayout(thumbs);
    }
    return row;
}

// Rebuilds the history card from m_months, m_selectedMonth, m_shown and the loading state. Call it
// after changing any of these; it filters nothing itself and shows whatever m_shown holds.
void ChamCongScreen::redrawHistory()
{
    const bool loading = historyLoading();
    m_historyRing->setVisible(loading);
    m_monthBox->setVisible(!m_months.isEmpty());
    // Clearing and refilling makes the first entry current, so the chosen month has to be selected
    // again afterwards or the box would disagree with the rows below it.
    m_monthBox->clear();
    m_monthBox->addItems(m_months);
    if (m_selectedMonth)
        m_monthBox->setCurrentText(*m_selectedMonth);
    // takeAt hands over the layout item but not the widget in it, so both are disposed of here.
    // deleteLater puts off the end of the row until control returns to the event loop, so a row
    // that is still handling an event stays valid.
    while (QLayoutItem *item = m_rowsLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_rows->setVisible(!loading && !m_shown.isEmpty());
    m_empty->setVisible(!loading && m_shown.isEmpty());
    // At most five rows are built: a month with 12 records shows the first 5 in the order of
    // m_shown, and one with 3 shows 3.
    if (!loading)
        for (int i = 0; i < m_shown.size() && i < 5; ++i)
            m_rowsLayout->addWidget(historyRow(m_shown[i]));
    // This counts m_checkIns, the records of all months, and not the filtered list: 8 records in
    // total bring the button up even if the chosen month has 2.
    m_viewAll->setVisible(!loading && m_checkIns.size() > 5);
    Q_EMIT stateChanged();
}

// ------------------------------------------------------------ opening

void ChamCongScreen::showEvent(QShowEvent *event)
{
    // Show events come again whenever the screen is hidden and shown, so m_opened limits the loads
    // and the video set-up to the first one.
    QWidget::showEvent(event);
    if (m_opened)
        return;
    m_opened = true;
    // Has to be set before the chain starts, because the chain clears it at its end. If the chain
    // is already over when _loadUserInfo looks, the flag is false and it does not wait for a
    // signal that has passed.
    m_openingLoadsRunning = true;
    vx::detach(runOpeningLoads());
    initVideo();
    redrawHistory();
    // The screen can be closed before the first frame has been drawn, so the deferred call checks
    // that it still exists.
    QPointer<ChamCongScreen> self(this);
    vx::ui::afterFirstFrame(this, [self] {
        if (self)
            vx::detach(self->_loadUserInfo());
    });
}

// Loads the role and then the points, one after the other, and announces the end with
// openingLoadsFinished, on which _loadUserInfo may be waiting.
QCoro::Task<> ChamCongScreen::runOpeningLoads()
{
    QPointer<ChamCongScreen> self(this);
    co_await _loadUserRole();
    if (!self)
        co_return;
    // A failure is logged and goes no further, so the signal below is still sent and _loadUserInfo
    // is not left waiting. m_pointsLoaded stays false in that case, which makes that method try
    // the points again.
    try {
        co_await _loadCheckInLocations();
    } catch (...) {
        qCInfo(lcAttendance).noquote() << "Error loading check-in locations: "
                + vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared before the signal, because a waiting coroutine may resume from within the emit and
    // should find the loads marked as over.
    m_openingLoadsRunning = false;
    Q_EMIT openingLoadsFinished();
}

void ChamCongScreen::initVideo()
{
    // The video is mere decoration: if no player can be had or the file cannot be opened, the
    // error is only logged and the screen works on without it.
    try {
        auto &engine = vx::platform::Registry::get<vx::platform::VideoPlayer>();
        m_player = engine.createPlayer(
            vx::platform::MediaPlayer::Options { .muted = true, .loop = true }, this);
        m_video->setPlayer(m_player);
        connect(m_player, &vx::platform::MediaPlayer::opened, this, [this] {
            m_player->setVolume(0);
            m_player->setLooping(true);
            if (!m_player->isPlaying())
                m_player->play();
            // Set nowhere else in this code, so the view stays hidden and the plain page colour
            // shows until the player has really opened the file.
            m_videoReady = true;
            redraw();
        });
        connect(m_player, &vx::platform::MediaPlayer::failed, this, [](const QString &error) {
            qCInfo(lcAttendance).noquote() << "Error initializing background video: " + error;
        });
        // Comes after both connections, so that a result reported during the call itself is not
        // missed.
        m_player->open(QUrl(QString::fromLatin1(CheckInVideoUrl)), true);
    } catch (...) {
        qCInfo(lcAttendance).noquote() << "Error initializing background video: "
                + vx::describeError(std::current_exception());
    }
}

// Takes the role from the preferences if they were saved for this very user, else from the
// backend. With u1 saved and u2 on screen the cached role is passed over and fetched anew; with u1
// on both sides and a role that is not empty the backend is not asked at all.
QCoro::Task<> ChamCongScreen::_loadUserRole()
{
    if (m_username.isEmpty())
        co_return;
    QPointer<ChamCongScreen> self(this);
    // Copied because _loadUserInfo can replace m_username while the fetch is waiting. The cache
    // and m_roleLoadedFor must name the user the question was asked for.
    const QString user = m_username;
    auto &prefs = vx::prefs::store();
    const QString saved = prefs.getString(QString::fromLatin1(CheckInSavedUsernameKey)).value_or(QString());
    const QString cached = prefs.getString(QString::fromLatin1(CheckInUserRoleKey)).value_or(QString());
    if (saved == user && !cached.isEmpty()) {
        m_role = cached;
        // A role without an entry in the approver table leaves m_approver empty, which
        // _submitCheckIn takes as the sign to choose a fallback.
        m_approver = vx::attendance::approverOf(cached).value_or(QString());
        m_roleLoadedFor = user;
        qCInfo(lcAttendance).noquote()
            << "Loaded user role from cache: " + m_role + ", approver: " + m_approver;
        redraw();
        co_return;
    }
    try {
        const std::optional<QString> role = co_await vx::attendance::fetchRole(user);
        if (role) {
            // The cache is written whether or not the screen is still open.
            vx::prefs::setString(QString::fromLatin1(CheckInSavedUsernameKey), user);
            vx::prefs::setString(QString::fromLatin1(CheckInUserRoleKey), *role);
            if (self) {
                m_role = *role;
                m_approver = vx::attendance::approverOf(*role).value_or(QString());
                // Only a load that got an answer stops the user-info step from asking again.
                m_roleLoadedFor = user;
                qCInfo(lcAttendance).noquote()
                    << "Fetched user role from server: " + m_role + ", approver: " + m_approver;
            }
        }
    } catch (...) {
        qCInfo(lcAttendance).noquote()
            << "Error loading user role: " + vx::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    redraw();
}

// Lets errors through to the caller and changes no member before the answer is there, so after a
// failure the earlier points remain in use.
QCoro::Task<> ChamCongScreen::_loadCheckInLocations()
{
    QPointer<ChamCongScreen> self(this);
    const QString user = m_username;
    QList<ChamCongModel> points = co_await vx::attendance::loadPoints(user);
    if (!self)
        co_return;
    m_points = points;
    // Belongs together with m_pointsLoadedFor: _loadUserInfo skips its own load only if points
    // were loaded for the current name. A screen opened without a name loads them for an empty
    // one, and the mismatch then causes a second load.
    m_pointsLoaded = true;
    m_pointsLoadedFor = user;
}

// Used by the refresh button. It goes to fetchPoints directly instead of loadPoints and leaves the
// loaded marks as they are, since those only guide the opening steps.
QCoro::Task<> ChamCongScreen::_fetchCheckInLocationsFromServer()
{
    QPointer<ChamCongScreen> self(this);
    const QString user = m_username;
    QList<ChamCongModel> points = co_await vx::attendance::fetchPoints(user);
    if (!self)
        co_return;
    m_points = points;
}

// Second opening chain: settle the user name, wait for the first chain, make up for loads that
// failed or were done for another name, and only then search for the nearest point.
QCoro::Task<> ChamCongScreen::_loadUserInfo()
{
    QPointer<ChamCongScreen> self(this);
    QString name;
    try {
        UserCredentials *credentials = co_await UserCredentials::instance();
        if (credentials)
            name = credentials->username();
    } catch (...) {
        // A failed read is treated like a missing name; both lead to the status message below and
        // end the chain.
        name.clear();
    }
    if (!self)
        co_return;
    if (name.isEmpty()) {
        setStatus(QStringLiteral("Lỗi: Không tìm thấy thông tin người dùng"));
        m_userInfoDone = true;
        co_return;
    }
    // The stored name takes precedence over the one given to the constructor. Role and points
    // already loaded for a different name no longer match it and are loaded again below.
    m_username = name;
    redraw();
    try {
        // The opening step loads the role and the points; they are not asked for twice.
        if (m_openingLoadsRunning)
            co_await vx::nextSignal(this, &ChamCongScreen::openingLoadsFinished);
        if (!self)
            co_return;
        if (m_roleLoadedFor != m_username)
            co_await _loadUserRole();
        if (!self)
            co_return;
        if (!m_pointsLoaded || m_pointsLoadedFor != m_username)
            co_await _loadCheckInLocations();
        if (!self)
            co_return;
        // Comes after the points are in place, because the search compares the position with
        // m_points. True allows it to begin an automatic check-in.
        co_await _findNearestCheckInLocation(true);
        if (!self)
            co_return;
        const double draw = vx::attendance::drawUniform();
        // The history is loaded at opening only for a draw below 0.55: 0.3 loads it, 0.7 does not,
        // and then it comes with the reload button, a refresh or a check-in that was sent.
        if (draw < 0.55)
            co_await _loadPreviousCheckIns();
    } catch (...) {
        // _loadUserRole deals with its fetch errors itself, so a missing role does not end the
        // chain, but an error from the points lands here and the position search is left out.
        const QString error = vx::describeError(std::current_exception());
        qCInfo(lcAttendance).noquote() << "Error loading user info: " + error;
        if (self)
            setStatus(QStringLiteral("Lỗi tải dữ liệu: ") + error);
    }
    if (self) {
        m_userInfoDone = true;
        Q_EMIT stateChanged();
    }
}

// ------------------------------------------------------------ range

QCoro::Task<> ChamCongScreen::_findNearestCheckInLocation(bool checkForAuto)
{
    QPointer<ChamCongScreen> self(this);
    // Keeps the wheel gesture in eventFilter from starting another search while this one waits for
    // the position.
    m_searching = true;
    // Only a search without a known point shows the ring and the waiting text. A repeated one
    // leaves the current card on screen until the new result replaces it.
    if (!m_nearest) {
        m_busy = true;
        setStatus(QStringLiteral("Đang xác định vị trí..."));
    }
    std::optional<LocationData> data;
    QPointer<LocationProvider> location = m_location;
    if (location) {
        // An error here is not final: the provider is still asked below for whatever position it
        // holds. The guarded copy is tested again because the provider may go away during the
        // wait.
        try {
            co_await location->fetchLocation();
        } catch (...) {
            qCInfo(lcAttendance).noquote()
                << "Error reading the position: " + vx::describeError(std::current_exception());
        }
        if (location)
            data = location->locationData();
    }
    if (!self)
        co_return;
    m_searching = false;
    // Latitude and longitude are optional in themselves, so data with only one of them is no
    // position. m_nearest, m_distance and m_range keep the result of the previous search.
    if (!data || !data->latitude || !data->longitude) {
        // Follows m_submitting instead of turning false, because a check-in may be running while
        // the search ends and its ring must stay.
        m_busy = m_submitting;
        setStatus(QStringLiteral("Không thể xác định vị trí hiện tại"));
        co_return;
    }
    const vx::attendance::Nearest nearest = vx::attendance::findNearest(m_points, *data->latitude, *data->longitude);
    // The point is copied, not referred to, because a refresh replaces the whole m_points list.
    // Without an index there is no nearest point and the card disappears.
    m_nearest = nearest.index ? std::optional<ChamCongModel>(m_points[*nearest.index]) : std::nullopt;
    m_distance = nearest.distance;
    // Must run before setStatus, since redraw takes the card's colours from m_range. Its result,
    // not the plain in-range state, decides below whether an automatic check-in is tried.
    const bool entered = m_range.update(nearest.inRange());
    m_busy = m_submitting;
    qCInfo(lcAttendance).noquote()
        << QStringLiteral("Found nearest location: %1, distance: %2 meters, in range: %3")
               .arg(m_nearest ? m_nearest->tenGoi.value_or(QStringLiteral("null")) : QStringLiteral("null"))
               .arg(nearest.distance)
               .arg(nearest.inRange() ? QStringLiteral("true") : QStringLiteral("false"));
    setStatus(vx::attendance::rangeStatus(nearest));
    // Once the program is ending no check-in begins of itself.
    if (checkForAuto && entered && !vx::isEnding()) {
        ++m_autoStarts;
        vx::detach(_checkForAutoCheckIn());
    }
}

// Chooses which half to send without being asked. With no record today it is the start half;
// otherwise autoCheckInHalf decides from today's records and the standard value of the day's
// schedule. No half, an error or a running check-in means nothing is sent.
QCoro::Task<> ChamCongScreen::_checkForAutoCheckIn()
{
    if (!m_range.inRange() || !m_nearest)
        co_return;
    // One submission at a time: a check-in that is running is not doubled.
    if (m_claimed) {
        qCInfo(lcAttendance) << "Skipping auto check-in: a check-in is running";
        co_return;
    }
    if (m_nearest->phanLoai.value_or(QString()) == vx::attendance::kind::Post24G) {
        qCInfo(lcAttendance) << "Skipping auto check-in for Chấm 24G location";
        co_return;
    }
    QPointer<ChamCongScreen> self(this);
    const QString user = m_username;
    try {
        const QDate today = vx::Clock::current().now().date();
        std::optional<QVariantList> todays = co_await vx::attendance::fetchDayRecords(user, today);
        // An absent list is not the same as an empty one. Empty means nothing was recorded today
        // and leads to the start half; absent means the records are unknown, so no half can be
        // chosen.
        if (!self || !todays)
            co_return;
        std::optional<QString> half;
        if (todays->isEmpty()) {
            half = vx::attendance::StartHalf;
        } else {
            std::optional<QVariantList> schedule = co_await vx::attendance::fetchSchedule(user, vx::attendance::dayType(today));
            if (!self)
                co_return;
            half = vx::attendance::autoCheckInHalf(*todays, vx::attendance::standardValueOf(schedule));
        }
        // m_claimed is tested a second time because a button may have been pressed while the
        // records and the schedule were being fetched.
        if (!half || m_claimed)
            co_return;
        const QString shown = todays->isEmpty() ? QStringLiteral("Giờ vào") : *half;
        if (vx::Navigator *nav = vx::Navigator::of(this))
            nav->showSnackBar(
                QStringLiteral("Bạn đang trong phạm vi chấm công. Đang tự động chấm công \"")
                    + shown + QStringLiteral("\"..."),
                CheckInNoticeBlue, 3000);
        // True marks the check-in as automatic, which leaves out the photo step.
        co_await _submitCheckIn(*half, true);
    } catch (...) {
        qCInfo(lcAttendance).noquote()
            << "Error in auto check-in: " + vx::describeError(std::current_exception());
    }
}

// ------------------------------------------------------------ submission

QCoro::Task<std::optional<vx::platform::PickedImage>> ChamCongScreen::_capturePhoto()
{
    // Kept as a local of the coroutine, so the request stays alive for as long as the picker is
    // open. Having no image is a normal result here; _submitCheckIn decides what it means.
    vx::platform::FilePicker::ImageRequest request;
    request.source = vx::platform::FilePicker::ImageSource::Camera;
    request.preferFrontCamera = true;
    request.quality = 70;
    auto &picker = vx::platform::Registry::get<vx::platform::FilePicker>();
    std::optional<vx::platform::PickedImage> photo = co_await picker.pickImage(request);
    co_return photo;
}

// Claims the submission, settles approver and point, takes a photo if one is wanted, sends and
// shows the outcome. half is taken by value because the caller's string may be gone when the
// coroutine resumes. An early exit on a living screen has to clear m_claimed, or no further
// check-in could start.
QCoro::Task<> ChamCongScreen::_submitCheckIn(QString half, bool autoCheckIn)
{
    if (m_claimed) {
        qCInfo(lcAttendance) << "A check-in is already running";
        co_return;
    }
    // Nothing is awaited between the test above and this line, so two calls from the event loop
    // cannot both get past it.
    m_claimed = true;
    // Both buttons show the submission from its start (the photo included).
    vx::ui::WriteGuard hold { m_checkIn, m_checkOut };
    QPointer<ChamCongScreen> self(this);
    qCInfo(lcAttendance) << "==== SUBMIT CHECK-IN STARTED ====";
    qCInfo(lcAttendance).noquote() << "half: " + half << "auto:" << autoCheckIn
                                   << "abnormal:" << m_abnormal << "role:" << m_role
                                   << "approver:" << m_approver;
    // The fallback becomes the screen's approver, so the hub and its request screens get it too.
    if (m_approver.isEmpty())
        m_approver = vx::attendance::isApprover(m_username) ? m_username
                                                            : vx::attendance::defaultApprover();
    // A user who appears as an approver in the table has just become their own approver, and
    // anyone else got the default. The copy keeps that choice for this submission even if a role
    // load changes m_approver during the waits below.
    const QString approver = m_approver;
    qCInfo(lcAttendance).noquote() << "Setting approver to: " + approver;

    // Without a known point one search is made on the spot. It gets false so that it does not try
    // an automatic check-in in the middle of this one.
    if (!m_nearest) {
        co_await _findNearestCheckInLocation(false);
        if (!self)
            co_return;
        if (!m_nearest) {
            m_claimed = false;
            setStatus(QStringLiteral("Không thể chấm công: Không tìm thấy điểm chấm công"));
            co_return;
        }
    }

    // The photo's file lives until the upload has read it (the screen may
    // close meanwhile), and goes once the check-in has ended either way.
    std::optional<vx::platform::PickedImage> photo;
    if (!autoCheckIn) {
        const double draw = vx::attendance::drawUniform();
        // A manual check-in needs a photo only for a draw below 0.4: 0.39 opens the camera, 0.4
        // does not. Once asked for, the photo is compulsory, and both an error and a missing
        // picture end the attempt before anything is sent.
        if (draw < 0.4) {
            bool failed = false;
            QString error;
            try {
                photo = co_await _capturePhoto();
            } catch (...) {
                failed = true;
                error = vx::describeError(std::current_exception());
            }
            if (!self)
                co_return;
            if (failed || !photo) {
                m_claimed = false;
                setStatus(failed ? QStringLiteral("Lỗi khi chụp ảnh: ") + error
                                 : QStringLiteral("Bắt buộc chụp ảnh để xác minh"));
                co_return;
            }
        }
    }

    // From here the check-in reaches the backend, also when the screen closes
    // meanwhile; the reload that shows it is no part of it.
    std::optional<vx::RunningWrite> running;
    // Held in an optional so that it can be ended by reset as soon as the answer is there;
    // otherwise it would last through the delay and the history reload as well.
    running.emplace();
    m_busy = true;
    m_submitting = true;
    setStatus(QStringLiteral("Đang xử lý chấm công..."));
    // Everything the backend call needs is copied into the request, because the screen and its
    // members may be destroyed while the upload is under way.
    vx::attendance::SubmitRequest request;
    request.half = half;
    request.username = m_username;
    request.approver = approver;
    request.point = *m_nearest;
    request.distance = m_distance;
    request.inRange = m_range.inRange();
    request.abnormal = m_abnormal;
    // With no provider or no data the coordinates are left unset and the check-in is sent all the
    // same.
    if (m_location) {
        if (const auto data = m_location->locationData()) {
            request.latitude = data->latitude;
            request.longitude = data->longitude;
        }
    }
    if (photo)
        request.photoPath = photo->path();

    vx::attendance::SubmitOutcome outcome;
    QString error;
    try {
        outcome = co_await vx::attendance::submitHalf(*running, request);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        // An empty error stands for success further down, so an exception without a text is given
        // one here; otherwise it would pass as a check-in that went through.
        if (error.isEmpty())
            error = QStringLiteral("Unknown error");
        qCInfo(lcAttendance).noquote() << "ERROR in check-in process: " + error;
    }
    // Noted before the photo is dropped, because the wait ahead of the history reload depends on
    // it.
    const bool withPhoto = photo.has_value();
    photo.reset();
    if (!self)
        co_return;
    m_busy = false;
    m_submitting = false;
    m_claimed = false;
    // Has to come before setStatus: redraw passes over buttons that are still held, so only after
    // the release do they follow m_busy again.
    hold.release(); // the write has ended; what follows only shows it
    running.reset();
    ++m_submissionsFinished;
    if (!error.isEmpty()) {
        setStatus(QStringLiteral("Lỗi chấm công: ") + error + u'\n' + vx::attendance::NetworkAdvice);
        co_return;
    }
    // Only the half just sent gets a new picture, so a start photo from earlier in the visit stays
    // beside the end photo.
    if (outcome.sent && outcome.photoUrl) {
        if (half == vx::attendance::StartHalf)
            m_startPhotoUrl = outcome.photoUrl;
        else
            m_endPhotoUrl = outcome.photoUrl;
        vx::ui::NetworkImage *view = half == vx::attendance::StartHalf ? m_startPhoto : m_endPhoto;
        view->setSource(*outcome.photoUrl);
    }
    setStatus(outcome.status);
    // A check-in can end without an exception and still not have been sent. Its status has then
    // been shown, and there is neither confetti nor anything new to reload.
    if (!outcome.sent)
        co_return;
    m_confetti->play();
    if (withPhoto) {
        // The backend takes a moment to list the photo's record.
        co_await vx::Delay::current().wait(std::chrono::seconds(1));
        if (!self)
            co_return;
    }
    // Runs with m_claimed already cleared, so a slow history load does not stop the user from
    // checking in again.
    co_await _loadPreviousCheckIns();
}

// ------------------------------------------------------------ history

QCoro::Task<> ChamCongScreen::_loadPreviousCheckIns(bool syncAfter)
{
    // Without a name there is no history to ask for, and the loading state is left untouched.
    if (m_username.isEmpty())
        co_return;
    QPointer<ChamCongScreen> self(this);
    const QString user = m_username;
    // A count and not a flag, because loads can overlap. When the team sync reports changes, the
    // reload runs inside the first load and the count goes 1, 2, 1, 0, so the inner one ending
    // does not make the outer look finished.
    ++m_historyLoads;
    ++m_historyLoadsStarted;
    redrawHistory();
    vx::attendance::HistoryReply reply;
    QString error;
    try {
        reply = co_await vx::attendance::fetchHistory(user);
    } catch (...) {
        error = vx::describeError(std::current_exception());
        if (error.isEmpty())
            error = QStringLiteral("Unknown error");
    }
    if (!self)
        co_return;
    // A failed load leaves m_checkIns, the months and the rows shown as they were; only the count
    // goes down and the reason is logged.
    if (!error.isEmpty() || reply.status != 200) {
        --m_historyLoads;
        if (!error.isEmpty())
            qCInfo(lcAttendance).noquote() << "Error loading previous check-ins: " + error;
        else
            qCInfo(lcAttendance).noquote()
                << "Failed to load previous check-ins: " + QString::number(reply.status);
        redrawHistory();
        co_return;
    }
    m_checkIns = reply.records;
    // The order matters: the months come from the new records, and the filter uses the month
    // chosen from them. A month the user had picked is replaced by that choice on each successful
    // load.
    _generateAvailableMonths();
    _filterCheckInsByMonth();
    // The count is lowered only after the sync, so the history stays in its loading state until
    // the team's changes have been fetched too.
    if (syncAfter) {
        co_await _syncTeamCheckInsIfNeeded();
        if (!self)
            co_return;
    }
    --m_historyLoads;
    redrawHistory();
}

void ChamCongScreen::_generateAvailableMonths()
{
    m_months = vx::attendance::monthOptions(m_checkIns);
    m_selectedMonth = vx::attendance::chooseMonth(m_months, vx::Clock::current().now().date());
}

// Keeps m_shown in step with the records and the chosen month. It must follow a change to either,
// and the caller still has to redraw.
void ChamCongScreen::_filterCheckInsByMonth()
{
    m_shown = vx::attendance::filterByMonth(m_checkIns, m_selectedMonth, m_username);
}

// Filters the records already in memory, so changing the month sends no request.
void ChamCongScreen::selectMonth(const QString &month)
{
    m_selectedMonth = month;
    _filterCheckInsByMonth();
    redrawHistory();
}

QCoro::Task<> ChamCongScreen::_syncTeamCheckInsIfNeeded()
{
    // The team is the approver table's code equal to the user's own name.
    if (m_username.isEmpty() || !vx::attendance::hasCode(m_username))
        co_return;
    QPointer<ChamCongScreen> self(this);
    const QString code = m_username;
    bool changed = false;
    {
        // The block ends the running write as soon as the sync is over, so it does not extend over
        // the reload, which only reads.
        const vx::RunningWrite running;
        // The user name doubles as the team code here, which is why both arguments are the same.
        changed = co_await vx::attendance::syncTeamCheckIns(running, code, code);
    }
    if (!self || !changed)
        co_return;
    // The reload does not sync again: a backend that always reports changes
    // would otherwise keep the history loading for ever.
    co_await _loadPreviousCheckIns(false);
}

void ChamCongScreen::_viewAllCheckIns()
{
    const QList<vx::ui::QuestionButton> buttons { { QStringLiteral("closeButton"),
        QStringLiteral("Đóng"), 1 } };
    vx::ui::BarrierDialog *dialog = vx::ui::makeQuestionDialog(this, QStringLiteral("viewAllDialog"),
        QStringLiteral("Lịch sử chấm công"),
        QStringLiteral("Chức năng xem tất cả lịch sử chấm công sẽ được thêm trong phiên bản sau."),
        buttons);
    // Screen and dialog are passed as parameters, not captured: parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is gone at the end of
    // this statement although the coroutine may still be waiting.
    vx::detach([](QPointer<ChamCongScreen> self, vx::ui::BarrierDialog *d) -> QCoro::Task<> {
        co_await vx::ui::runQuestionDialog(self, d);
    }(QPointer<ChamCongScreen>(this), dialog));
}

void ChamCongScreen::_showFullImage(const QString &address)
{
    // Looked up first, so that no dialog is created that nobody would show.
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = new vx::ui::BarrierDialog(window());
    dialog->setObjectName(QStringLiteral("fullImageDialog"));
    // The dialog belongs to the window and not to this screen, so without this attribute each
    // photo viewed would leave a closed dialog behind until the window itself goes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *col = new QVBoxLayout(dialog);
    auto *bar = new QHBoxLayout;
    auto *close = new QPushButton(QStringLiteral("×"), dialog);
    close->setObjectName(QStringLiteral("closeImage"));
    close->setFlat(true);
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    bar->addWidget(close);
    bar->addWidget(checkInLabel(QStringLiteral("Hình ảnh chấm công"), dialog, 16, true), 1);
    col->addLayout(bar);
    auto *image = new vx::ui::NetworkImage(dialog);
    image->setObjectName(QStringLiteral("fullImage"));
    image->setMinimumSize(360, 300);
    image->setMaxHeight(600);
    image->setFailureText(QStringLiteral("Không thể tải ảnh"));
    image->setFailureColors(CheckInRed, QColor(0xEE, 0xEE, 0xEE));
    image->setSource(address);
    col->addWidget(image);
    nav->showDialog(dialog);
}

void ChamCongScreen::setAbnormalMode(bool on)
{
    m_abnormal = on;
    // setChecked emits toggled, which calls this method once more. The nested call finds the
    // switch already equal to its argument, so it goes no deeper.
    if (m_abnormalSwitch->isChecked() != on)
        m_abnormalSwitch->setChecked(on);
    qCInfo(lcAttendance) << "Chấm bất thường mode: " << on;
    redraw();
}

void ChamCongScreen::refresh()
{
    vx::detach(refreshChain());
}

// Fetches the points, reloads the history and searches again, in that order. If the points cannot
// be fetched the rest is left out, so the page goes on showing its earlier data.
QCoro::Task<> ChamCongScreen::refreshChain()
{
    QPointer<ChamCongScreen> self(this);
    bool fetched = true;
    try {
        co_await _fetchCheckInLocationsFromServer();
    } catch (...) {
        fetched = false; // logged by the fetch
    }
    if (!self || !fetched)
        co_return;
    co_await _loadPreviousCheckIns();
    if (!self)
        co_return;
    // Comes last so that it compares the position with the points just fetched; like the opening
    // search it may lead to an automatic check-in.
    co_await _findNearestCheckInLocation(true);
}

bool ChamCongScreen::eventFilter(QObject *watched, QEvent *event)
{
    // Pulling the content down past its top searches again.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // A positive vertical delta scrolls upwards, so one notch of 120 counts as a pull only if
        // the bar is already at its minimum. Further down the page the same turn just scrolls.
        if (wheel->angleDelta().y() > 0 && bar->value() == bar->minimum() && !m_searching) {
            vx::detach(_findNearestCheckInLocation(true));
            // Returning true consumes the wheel event, so the scroll area does not handle it as
            // well; other events take the normal way below.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
