#include "projects/requests/request_dashboard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "projects/requests/dashboard_back.h"
#include "projects/requests/request_flows.h"
#include "projects/requests/requests_log.h"
#include "ui/barrier_dialog.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"
#include "ui/plain_label.h"

namespace vx::requests {
namespace {

QString orText(const std::optional<QString> &value, const QString &fallback)
{
    return value ? *value : fallback;
}

QLabel *textLabel(const QString &text, int pixelSize, QWidget *parent, bool bold = false,
    const QString &colour = QString())
{
    auto *label = vx::ui::plainLabel(text, parent);
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

QPixmap circularAvatar(int number, int size)
{
    const QPixmap source(QStringLiteral(":/assets/avatar/avatar_%1.png").arg(number));
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, size, size));
    p.setClipPath(clip);
    if (source.isNull())
        p.fillRect(out.rect(), QColor(0xBD, 0xBD, 0xBD));
    else
        p.drawPixmap(out.rect(), source);
    return out;
}

QIcon drawnIcon(const std::function<void(QPainter &)> &draw)
{
    QPixmap pix(24, 24);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return QIcon(pix);
}

QIcon refreshIcon()
{
    return drawnIcon([](QPainter &p) {
        p.drawArc(QRectF(4, 4, 16, 16), 60 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(16, 2.5);
        head.lineTo(16.5, 7.5);
        head.lineTo(11.5, 7.5);
        p.drawPath(head);
    });
}

QIcon databaseIcon()
{
    return drawnIcon([](QPainter &p) {
        p.drawEllipse(QRectF(5, 3, 14, 5));
        p.drawLine(QPointF(5, 5.5), QPointF(5, 18.5));
        p.drawLine(QPointF(19, 5.5), QPointF(19, 18.5));
        p.drawArc(QRectF(5, 9, 14, 5), 180 * 16, 180 * 16);
        p.drawArc(QRectF(5, 16, 14, 5), 180 * 16, 180 * 16);
    });
}

QLabel *chipLabel(const QString &text, const QColor &colour, qreal tint, QWidget *parent)
{
    auto *chip = vx::ui::plainLabel(text, parent);
    QColor background = colour;
    background.setAlphaF(tint);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px;"
                                       " padding: 2px 8px; font-size: 12px; font-weight: bold; }")
                            .arg(colour.name(), background.name(QColor::HexArgb)));
    return chip;
}

// A frame that reports a click anywhere on it that no child took.
class ClickFrame final : public QFrame {
public:
    explicit ClickFrame(std::function<void()> onClick, QWidget *parent = nullptr)
        : QFrame(parent)
        , m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && m_onClick)
            m_onClick();
        QFrame::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

int drawAvatarNumber()
{
    const QByteArray bytes = RandomSource::current().bytes(4);
    quint32 n = 0;
    std::memcpy(&n, bytes.constData(), sizeof n);
    return int(n % 21);
}

} // namespace

// ---------------------------------------------------------------- grid

CardGrid::CardGrid(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void CardGrid::addCard(QWidget *card)
{
    card->setParent(this);
    m_cards.append(card);
    relayout();
}

int CardGrid::columns() const
{
    return columnsForWidth(window()->width());
}

int CardGrid::heightForWidth(int width) const
{
    if (m_cards.isEmpty())
        return 0;
    const int cols = columns();
    const int rows = int((m_cards.size() + cols - 1) / cols);
    const double cellWidth = double(width - Spacing * (cols - 1)) / cols;
    const int cellHeight = int(cellWidth / Aspect);
    return rows * cellHeight + (rows - 1) * Spacing;
}

QSize CardGrid::sizeHint() const
{
    const int w = width() > 0 ? width() : 600;
    return QSize(w, heightForWidth(w));
}

void CardGrid::relayout()
{
    const int cols = columns();
    const double cellWidth = double(width() - Spacing * (cols - 1)) / cols;
    const int cellHeight = int(cellWidth / Aspect);
    for (int i = 0; i < m_cards.size(); ++i) {
        const int row = i / cols, col = i % cols;
        const int x = int(col * (cellWidth + Spacing));
        m_cards[i]->setGeometry(x, row * (cellHeight + Spacing), int(cellWidth), cellHeight);
        m_cards[i]->show();
    }
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed)
        setMinimumHeight(needed);
}

void CardGrid::resizeEvent(QResizeEvent *)
{
    relayout();
}

// ----------------------------------------------------------- dashboard

RequestDashboard::RequestDashboard(bool withConfirm, QWidget *parent)
    : QWidget(parent)
    , m_withConfirm(withConfirm)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF5, 0xF5, 0xF5));
    setPalette(pal);

    QBoxLayout *body = nullptr;
    m_header = ui::addPageHeader(this, QString(), &body);
    m_header->setFixedHeight(TopBarHeight);
    m_header->titleLabel()->hide();
    installDashboardBack(m_header, this);

    auto *profile = new QWidget(m_header);
    profile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(profile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_avatarLabel = vx::ui::plainLabel({}, profile);
    m_avatarLabel->setObjectName(QStringLiteral("profileAvatar"));
    m_avatarLabel->setFixedSize(44, 44);
    row->addWidget(m_avatarLabel);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    m_nameLabel = textLabel(QString(), 16, profile, true, QStringLiteral("white"));
    m_nameLabel->setObjectName(QStringLiteral("profileName"));
    m_roleLabel
        = textLabel(QString(), 13, profile, false, QStringLiteral("rgba(255,255,255,0.85)"));
    m_roleLabel->setObjectName(QStringLiteral("profileRole"));
    names->addStretch();
    names->addWidget(m_nameLabel);
    names->addWidget(m_roleLabel);
    names->addStretch();
    row->addLayout(names, 1);
    m_header->addWidget(profile);

    m_refresh = m_header->addAction(refreshIcon(), QStringLiteral("Tải lại"));
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        m_loading = true;
        rebuild();
        vx::detach(loadUserProfile());
    });
    m_database = m_header->addAction(databaseIcon(), QStringLiteral("Cơ sở dữ liệu"));
    m_database->setObjectName(QStringLiteral("databaseButton"));
    connect(m_database, &QToolButton::clicked, this, [this] { vx::detach(showDatabaseCounts()); });

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    body->addLayout(m_body, 1);

    m_avatar = drawAvatarNumber();
    updateTopBar();
    rebuild();
    QTimer::singleShot(0, this, [this] { vx::detach(loadUsername()); });
}

QCoro::Task<> RequestDashboard::reload()
{
    m_loading = true;
    rebuild();
    co_await loadUserProfile();
}

void RequestDashboard::setShowsOtherUsers(bool on)
{
    m_otherUsers = on;
    rebuild();
}

QList<CardGrid *> RequestDashboard::grids() const
{
    return findChildren<CardGrid *>();
}

QCoro::Task<> RequestDashboard::loadUsername()
{
    QPointer<RequestDashboard> self(this);
    QString name;
    try {
        UserCredentials *credentials = co_await UserCredentials::instance();
        name = credentials->username();
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error reading the user name:" << describeError(std::current_exception());
    }
    if (!self)
        co_return;
    m_username = name;
    updateTopBar();
    co_await loadUserProfile();
}

QCoro::Task<> RequestDashboard::loadUserProfile()
{
    QPointer<RequestDashboard> self(this);
    m_loading = true;
    rebuild();
    try {
        const QList<BriskoTaiKhoanModel> accounts
            = co_await data::DBHelper::instance().getAllBriskoTaiKhoan();
        if (!self)
            co_return;
        qCInfo(lcRequests).noquote()
            << QStringLiteral("Loaded %1 users from database").arg(accounts.size());
        BriskoTaiKhoanModel found;
        for (const BriskoTaiKhoanModel &account : accounts)
            if (account.taiKhoan && *account.taiKhoan == m_username) {
                found = account;
                break;
            }
        qCInfo(lcRequests).noquote()
            << "Found matching user:" << orText(found.taiKhoan, QString())
            << orText(found.phanLoai, QString()) << orText(found.diaDiem, QString());
        m_profile = found;
        m_accounts = accounts;
        updateTopBar();
        rebuild();
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error loading user profile: " + describeError(std::current_exception());
        if (self) {
            m_loading = false;
            rebuild();
            Q_EMIT loaded();
        }
        co_return;
    }
    co_await loadWorkRequests();
}

QCoro::Task<> RequestDashboard::loadWorkRequests()
{
    QPointer<RequestDashboard> self(this);
    try {
        qCInfo(lcRequests) << "Loading work requests...";
        const QList<BriskoYeuCauModel> all
            = co_await data::DBHelper::instance().getAllBriskoYeuCau();
        if (!self)
            co_return;
        try {
            const QList<BriskoCongViecModel> jobs
                = co_await data::DBHelper::instance().getAllBriskoCongViec();
            if (!self)
                co_return;
            m_jobs = jobs;
        } catch (...) {
            qCWarning(lcRequests).noquote()
                << "Error loading all tasks: " + describeError(std::current_exception());
            if (!self)
                co_return;
        }
        m_allRequests = all;
        m_board = buildBoard(all, m_jobs, m_profile.value_or(BriskoTaiKhoanModel {}), m_username);
        qCInfo(lcRequests).noquote() << QStringLiteral("Filtered to %1 work requests for display")
                                            .arg(m_board.requests.size());
    } catch (...) {
        qCWarning(lcRequests).noquote()
            << "Error loading work requests: " + describeError(std::current_exception());
        if (!self)
            co_return;
    }
    m_loading = false;
    rebuild();
    Q_EMIT loaded();
}

QCoro::Task<> RequestDashboard::showDatabaseCounts()
{
    QPointer<RequestDashboard> self(this);
    auto &db = data::DBHelper::instance();
    const qint64 jobs = co_await db.getBriskoCongViecCount();
    const qint64 requests = co_await db.getBriskoYeuCauCount();
    const qint64 accounts = co_await db.getBriskoTaiKhoanCount();
    if (!self)
        co_return;
    if (Navigator *nav = Navigator::of(this))
        nav->showSnackBar(QStringLiteral("Database: CongViec(%1), YeuCau(%2), TaiKhoan(%3)")
                              .arg(jobs)
                              .arg(requests)
                              .arg(accounts),
            3000);
}

QCoro::Task<> RequestDashboard::createRequest()
{
    QPointer<RequestDashboard> self(this);
    const bool created = co_await RequestFlows::current().createRequest(this);
    if (self && created)
        co_await loadWorkRequests();
}

void RequestDashboard::updateTopBar()
{
    m_avatarLabel->setPixmap(circularAvatar(m_avatar, 44));
    const BriskoTaiKhoanModel p = m_profile.value_or(BriskoTaiKhoanModel {});
    m_nameLabel->setText(orText(p.taiKhoan, m_username));
    m_roleLabel->setText(orText(p.phanLoai, QStringLiteral("Chưa xác định")) + QStringLiteral(" • ")
        + orText(p.nhom, QStringLiteral("Chưa phân nhóm")));
}

void RequestDashboard::rebuild()
{
    if (m_content) {
        m_body->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
    }
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("dashboardContent"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_loading) {
        auto *busy = new QProgressBar(content);
        busy->setObjectName(QStringLiteral("loadingIndicator"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedWidth(160);
        layout->addWidget(busy, 0, Qt::AlignCenter);
    } else if (!m_profile || !m_profile->taiKhoan) {
        auto *missing = textLabel(QStringLiteral("Không tìm thấy hồ sơ người dùng"), 16, content);
        missing->setObjectName(QStringLiteral("noProfile"));
        layout->addWidget(missing, 0, Qt::AlignCenter);
    } else {
        layout->addWidget(buildProfileCard());
        layout->addWidget(buildTabSwitch());
        layout->addWidget(m_otherUsers ? buildOtherUsersTab() : buildRequestsTab(), 1);
    }
    m_body->addWidget(content);
    // Shown at once, not on the layout's deferred show, so the new content
    // never lags a frame behind the state it was built from.
    content->show();
    m_content = content;
}

QWidget *RequestDashboard::buildProfileCard()
{
    const BriskoTaiKhoanModel &p = *m_profile;
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("profileCard"));
    card->setStyleSheet(QStringLiteral("#profileCard { background: white; border-radius: 12px; }"));
    auto *outer = new QHBoxLayout(card);
    outer->setContentsMargins(16, 12, 16, 12);
    outer->setSpacing(24);
    auto column = [card](const QList<QPair<QString, std::optional<QString>>> &rows) {
        auto *col = new QVBoxLayout;
        col->setSpacing(6);
        for (const auto &[label, value] : rows) {
            auto *line = textLabel(
                label + QStringLiteral(": ") + orText(value, QStringLiteral("N/A")), 13, card);
            line->setWordWrap(true);
            line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 2);
            col->addWidget(line);
        }
        col->addStretch();
        return col;
    };
    outer->addLayout(
        column({ { QStringLiteral("SĐT"), p.sdt }, { QStringLiteral("Email"), p.email },
            { QStringLiteral("Trạng thái"), p.trangThai } }),
        1);
    outer->addLayout(
        column({ { QStringLiteral("Địa điểm"), p.diaDiem }, { QStringLiteral("Địa chỉ"), p.diaChi },
            { QStringLiteral("Phân loại"), p.phanLoai } }),
        1);
    auto *wrap = new QWidget;
    auto *wrapLayout = new QVBoxLayout(wrap);
    wrapLayout->setContentsMargins(16, 12, 16, 4);
    wrapLayout->addWidget(card);
    return wrap;
}

QWidget *RequestDashboard::buildTabSwitch()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("tabSwitch"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 4, 16, 4);
    auto tab
        = [this, bar, row](const QString &text, bool chosen, bool otherUsers, const char *name) {
              auto *button = new QPushButton(text, bar);
              button->setObjectName(QString::fromLatin1(name));
              button->setFlat(true);
              button->setCursor(Qt::PointingHandCursor);
              button->setStyleSheet(
                  QStringLiteral(
                      "QPushButton { border: none; font-size: 15px; color: %1; font-weight: %2;"
                      " padding: 8px 12px; }")
                      .arg(chosen ? QStringLiteral("#1E88E5") : QStringLiteral("#9E9E9E"),
                          chosen ? QStringLiteral("bold") : QStringLiteral("normal")));
              connect(button, &QPushButton::clicked, this,
                  [this, otherUsers] { setShowsOtherUsers(otherUsers); });
              row->addWidget(button, 1);
          };
    tab(QStringLiteral("Yêu cầu công việc"), !m_otherUsers, false, "requestsTab");
    tab(QStringLiteral("Người dùng khác"), m_otherUsers, true, "otherUsersTab");
    return bar;
}

QWidget *RequestDashboard::buildRequestsTab()
{
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(16, 4, 16, 0);
    layout->setSpacing(8);
    auto *headerRow = new QHBoxLayout;
    headerRow->addWidget(
        textLabel(QStringLiteral("Yêu cầu công việc theo tuần"), 17, tab, true), 1);
    auto *add = new QPushButton(QStringLiteral("Thêm mới"), tab);
    add->setObjectName(QStringLiteral("addRequest"));
    add->setCursor(Qt::PointingHandCursor);
    add->setStyleSheet(QStringLiteral(
        "QPushButton { background: #FF5722; color: white; border: none;"
        " border-radius: 8px; padding: 6px 14px; font-size: 14px; font-weight: bold; }"));
    connect(add, &QPushButton::clicked, this, [this] { vx::detach(createRequest()); });
    headerRow->addWidget(add);
    layout->addLayout(headerRow);

    if (m_board.weeks.isEmpty()) {
        layout->addWidget(buildEmptyState(), 1);
        return tab;
    }
    auto *scroll = new QScrollArea(tab);
    scroll->setObjectName(QStringLiteral("weekList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("weekListBody"));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 4, 16);
    listLayout->setSpacing(16);
    const qint64 now = Clock::current().microsecondsSinceEpoch();
    for (const WeekGroup &group : std::as_const(m_board.weeks))
        listLayout->addWidget(buildWeekSection(group, now));
    listLayout->addStretch();
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    return tab;
}

QWidget *RequestDashboard::buildEmptyState()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("emptyState"));
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    auto *line = textLabel(QStringLiteral("Không có yêu cầu công việc nào phù hợp"), 16, box, false,
        QStringLiteral("#616161"));
    line->setAlignment(Qt::AlignCenter);
    layout->addWidget(line);
    const QString role = m_profile ? m_profile->phanLoai.value_or(QString()) : QString();
    QString hint;
    if (m_profile && m_profile->phanLoai && role == QStringLiteral("Admin"))
        hint = QStringLiteral("Tất cả yêu cầu sẽ hiển thị ở đây");
    else if (m_profile && m_profile->phanLoai && role == QStringLiteral("Kỹ thuật"))
        hint = QStringLiteral("Chỉ hiển thị yêu cầu có bạn trong danh sách thực hiện");
    else
        hint = QStringLiteral("Chỉ hiển thị yêu cầu tại ")
            + (m_profile ? orText(m_profile->diaDiem, QStringLiteral("địa điểm của bạn"))
                         : QStringLiteral("địa điểm của bạn"));
    auto *hintLabel = textLabel(hint, 13, box, false, QStringLiteral("#9E9E9E"));
    hintLabel->setObjectName(QStringLiteral("emptyHint"));
    hintLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(hintLabel);
    layout->addStretch();
    return box;
}

QWidget *RequestDashboard::buildWeekSection(const WeekGroup &group, qint64 now)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("weekSection"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    auto *title = textLabel(QStringLiteral("Tuần ") + group.key, 15, section, true);
    title->setObjectName(QStringLiteral("weekTitle"));
    head->addWidget(title, 1);
    const struct {
        QString label;
        int value;
        QColor colour;
    } chips[] = { { QStringLiteral("Tổng"), group.totals.total, colour::Grey },
        { QStringLiteral("Đang làm"), group.totals.inProgress, colour::Orange },
        { QStringLiteral("Hoàn thành"), group.totals.completed, colour::Green } };
    for (const auto &c : chips) {
        auto *chip = chipLabel(
            c.label + QStringLiteral(": ") + QString::number(c.value), c.colour, 0.15, section);
        chip->setObjectName(QStringLiteral("weekChip"));
        head->addWidget(chip);
    }
    layout->addLayout(head);
    auto *grid = new CardGrid(section);
    for (const BriskoYeuCauModel &request : group.requests)
        grid->addCard(buildCard(request, now));
    layout->addWidget(grid);
    return section;
}

QWidget *RequestDashboard::buildCard(const BriskoYeuCauModel &request, qint64 now)
{
    auto *card
        = new ClickFrame([this, request] { RequestFlows::current().showDetails(this, request); });
    card->setObjectName(QStringLiteral("requestCard"));
    card->setProperty("giaoViecID", request.giaoViecID.value_or(QString()));
    const QColor background = cardBackground(request, now);
    card->setProperty("background", background);
    card->setStyleSheet(QStringLiteral("#requestCard { background: %1; border-radius: 12px;"
                                       " border: 1px solid #E0E0E0; }")
                            .arg(background.name()));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);

    auto *top = new QHBoxLayout;
    auto *title
        = textLabel(orText(request.moTaCongViec, QStringLiteral("Không có mô tả")), 14, card, true);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setWordWrap(true);
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    top->addWidget(title, 1, Qt::AlignTop);
    auto *badge = chipLabel(orText(request.xacNhan, QStringLiteral("Chưa xác nhận")),
        statusColor(request.xacNhan), 0.2, card);
    badge->setObjectName(QStringLiteral("stateBadge"));
    top->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(top);

    const JobStats stats = m_board.jobs.stats(request.giaoViecID);
    QString jobs = QStringLiteral("Công việc: %1/%2").arg(stats.completed).arg(stats.total);
    if (stats.inProgress > 0)
        jobs += QStringLiteral(" <span style=\"color:#F57C00\">(%1 đang làm)</span>")
                    .arg(stats.inProgress);
    auto *jobLine = textLabel(jobs, 12, card);
    jobLine->setObjectName(QStringLiteral("cardJobs"));
    jobLine->setTextFormat(Qt::RichText);
    layout->addWidget(jobLine);
    auto *site = textLabel(
        orText(request.diaDiem, QStringLiteral("N/A")), 12, card, false, QStringLiteral("#616161"));
    site->setObjectName(QStringLiteral("cardSite"));
    layout->addWidget(site);
    auto *period = textLabel(
        shortDay(request.ngayBatDau) + QStringLiteral(" - ") + shortDay(request.ngayKetThuc), 12,
        card, false, QStringLiteral("#616161"));
    period->setObjectName(QStringLiteral("cardPeriod"));
    layout->addWidget(period);
    layout->addStretch();

    auto *bottom = new QHBoxLayout;
    const bool confirmable = m_withConfirm && request.xacNhan
        && *request.xacNhan == QStringLiteral("Chờ xác nhận") && m_profile && m_profile->phanLoai
        && *m_profile->phanLoai == QStringLiteral("Admin");
    if (confirmable) {
        auto *confirm = new QPushButton(QStringLiteral("Xác nhận"), card);
        confirm->setObjectName(QStringLiteral("confirmButton"));
        confirm->setCursor(Qt::PointingHandCursor);
        confirm->setStyleSheet(
            QStringLiteral("QPushButton { background: #9C27B0; color: white; border: none;"
                           " border-radius: 6px; padding: 3px 10px; font-size: 12px; }"));
        connect(confirm, &QPushButton::clicked, this,
            [this, request] { RequestFlows::current().confirm(this, request); });
        bottom->addWidget(confirm);
    }
    bottom->addStretch();
    const Chip chip = daysLeftChip(request.ngayKetThuc, now);
    auto *days
        = chipLabel(chip.text, chip.colour.isValid() ? chip.colour : colour::Grey, 0.1, card);
    days->setObjectName(QStringLiteral("daysLeft"));
    days->setVisible(!chip.text.isEmpty());
    bottom->addWidget(days);
    layout->addLayout(bottom);
    return card;
}

QWidget *RequestDashboard::buildOtherUsersTab()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("otherUsers"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(16, 4, 16, 16);
    layout->setSpacing(8);
    for (int i = 0; i < m_accounts.size(); ++i) {
        const BriskoTaiKhoanModel account = m_accounts[i];
        if (account.taiKhoan && *account.taiKhoan == m_username)
            continue; // the signed-in user is not listed
        auto *rowFrame = new ClickFrame([this, account] { showAccount(account); }, list);
        rowFrame->setObjectName(QStringLiteral("accountRow"));
        rowFrame->setStyleSheet(
            QStringLiteral("#accountRow { background: white; border-radius: 10px; }"));
        auto *row = new QHBoxLayout(rowFrame);
        row->setContentsMargins(12, 8, 12, 8);
        auto *avatar = vx::ui::plainLabel({}, rowFrame);
        avatar->setObjectName(QStringLiteral("accountAvatar"));
        avatar->setProperty("avatarNumber", i % 21);
        avatar->setPixmap(circularAvatar(i % 21, 36));
        row->addWidget(avatar);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        auto *name = textLabel(
            orText(account.taiKhoan, QStringLiteral("Không có tên")), 14, rowFrame, true);
        name->setObjectName(QStringLiteral("accountName"));
        names->addWidget(name);
        names->addWidget(textLabel(orText(account.phanLoai, QStringLiteral("Chưa phân loại")), 12,
            rowFrame, false, QStringLiteral("#757575")));
        row->addLayout(names, 1);
        row->addWidget(textLabel(orText(account.nhom, QStringLiteral("Chưa có nhóm")), 12, rowFrame,
            false, QStringLiteral("#1E88E5")));
        layout->addWidget(rowFrame);
    }
    layout->addStretch();
    scroll->setWidget(list);
    return scroll;
}

void RequestDashboard::showAccount(const BriskoTaiKhoanModel &account)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    auto *dialog = new ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("accountDialog"));
    const QString title = QStringLiteral("Thông tin: ") + account.taiKhoan.value_or(QString());
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = textLabel(title, 17, dialog, true);
    heading->setObjectName(QStringLiteral("accountDialogTitle"));
    layout->addWidget(heading);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(4);
    const QList<QPair<QString, std::optional<QString>>> left { { QStringLiteral("Phân loại"),
                                                                   account.phanLoai },
        { QStringLiteral("SĐT"), account.sdt }, { QStringLiteral("Email"), account.email } };
    const QList<QPair<QString, std::optional<QString>>> right {
        { QStringLiteral("Địa điểm"), account.diaDiem }, { QStringLiteral("Nhóm"), account.nhom },
        { QStringLiteral("Trạng thái"), account.trangThai }
    };
    auto put = [&](const QList<QPair<QString, std::optional<QString>>> &rows, int column) {
        for (int r = 0; r < rows.size(); ++r) {
            grid->addWidget(textLabel(rows[r].first, 12, dialog, false, QStringLiteral("#757575")),
                r * 2, column);
            auto *value = textLabel(orText(rows[r].second, QStringLiteral("N/A")), 14, dialog);
            value->setObjectName(QStringLiteral("accountValue"));
            grid->addWidget(value, r * 2 + 1, column);
        }
    };
    put(left, 0);
    put(right, 1);
    layout->addLayout(grid);
    auto *close = new QPushButton(QStringLiteral("Đóng"), dialog);
    close->setObjectName(QStringLiteral("closeAccount"));
    connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    nav->showDialog(dialog);
}

void RequestDashboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (CardGrid *grid : grids())
        grid->relayout();
}

} // namespace vx::requests
