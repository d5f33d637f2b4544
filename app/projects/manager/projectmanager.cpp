/*
 * Shows the administrative tiles in a scrolling grid and runs the path from a tap to an opened
 * screen. The constructor fills the tile table, and the grid itself is laid out at the first show,
 * when the window's width is known, or earlier through buildGrid(). A click on a card leads to
 * tap(), which asks for a code where the tile needs one, shows a progress dialog, makes the screen
 * through the factories in Pages and pushes it on the Navigator. The grid can be destroyed while
 * tap() waits, so its pointers are checked again after the waits.
 */
#include "projects/manager/projectmanager.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>
#include <chrono>
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include "core/clock.h"
#include "core/detach.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "projects/orders/dongphucmanager.h"
#include "projects/orders/projectorder2.h"
#include "projects/payroll/projectworkerautoCL.h"
#include "projects/planning/projectmachine.h"
#include "projects/planning/projectplan.h"
#include "projects/supervision/projectmanagement.h"
#include "projects/timesheets/projectworker2.h"
#include "projects/timesheets/projectworkeradmin.h"
#include "ui/barrier_dialog.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/plain_label.h"

namespace {

// Tile::icon stores these values as plain ints, and gridIconPixmap() switches on them. A new value
// needs its own case there, or the tile gets an empty picture.
enum GridIcon { Hanger, Timer, Boxes, Dashboard, Calendar, Wrench, Money, Shield };

const QColor GridIconColour(0x1E, 0x88, 0xE5);

// Line icons drawn on a 24 x 24 grid.
QPixmap gridIconPixmap(int icon, int size)
{
    // The pixmap holds twice the pixels per side, so size 64 gives 128 x 128 real pixels that
    // still count as 64 x 64 when laid out.
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are grid units. At size 64 one unit is 64 / 24 = 2.67 pixels, and
    // the 1.8 pen grows with it to 4.8.
    p.scale(size / 24.0, size / 24.0);
    QPen pen(GridIconColour, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Hanger: {
        // Arc angles are sixteenths of a degree, counter-clockwise from three o'clock. This one
        // starts at the left and runs 270 degrees clockwise over the top to the bottom point (12,
        // 8), where the next line takes over.
        p.drawArc(QRectF(9.5, 3, 5, 5), 180 * 16, -270 * 16);
        p.drawLine(QPointF(12, 8), QPointF(12, 10));
        QPainterPath path;
        path.moveTo(12, 10);
        path.lineTo(2.5, 17);
        path.lineTo(21.5, 17);
        path.closeSubpath();
        p.drawPath(path);
        break;
    }
    case Timer:
        p.drawEllipse(QRectF(4, 6, 16, 16));
        p.drawLine(QPointF(9, 2.5), QPointF(15, 2.5));
        p.drawLine(QPointF(12, 2.5), QPointF(12, 6));
        p.drawLine(QPointF(12, 14), QPointF(15.5, 10.5));
        break;
    case Boxes:
        p.drawRect(QRectF(3, 12, 8, 8));
        p.drawRect(QRectF(13, 12, 8, 8));
        p.drawRect(QRectF(8, 3, 8, 8));
        break;
    case Dashboard:
        p.drawRoundedRect(QRectF(3, 3, 8, 10), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13, 3, 8, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(3, 15, 8, 6), 1.5, 1.5);
        p.drawRoundedRect(QRectF(13, 11, 8, 10), 1.5, 1.5);
        break;
    case Calendar:
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        break;
    case Wrench: {
        // From 120 degrees round to 390, which is 30, so the jaw stays open at the upper right.
        p.drawArc(QRectF(12, 2.5, 9, 9), 120 * 16, 270 * 16);
        p.drawLine(QPointF(13.8, 10), QPointF(4, 19.8));
        p.drawLine(QPointF(4, 19.8), QPointF(5, 21));
        p.drawLine(QPointF(5, 21), QPointF(14.8, 11.2));
        break;
    }
    case Money:
        p.drawRoundedRect(QRectF(2, 6, 20, 12), 2, 2);
        p.drawEllipse(QRectF(9, 9, 6, 6));
        p.drawLine(QPointF(5, 9), QPointF(5, 15));
        p.drawLine(QPointF(19, 9), QPointF(19, 15));
        break;
    case Shield: {
        QPainterPath path;
        path.moveTo(12, 2.5);
        path.lineTo(20, 5.5);
        path.cubicTo(20, 13, 17, 18.5, 12, 21.5);
        path.cubicTo(7, 18.5, 4, 13, 4, 5.5);
        path.closeSubpath();
        p.drawPath(path);
        p.drawEllipse(QRectF(10, 8, 4, 4));
        // Half an ellipse, from 0 to 180 degrees, which is the upper half: the shoulders under the
        // head drawn before it.
        p.drawArc(QRectF(8.5, 12.5, 7, 6), 0, 180 * 16);
        break;
    }
    default:
        break;
    }
    return pixmap;
}

// A white card whose height follows its width.
class GridTileCard final : public QFrame {
public:
    GridTileCard(double aspect, QWidget *parent)
        : QFrame(parent)
        , m_aspect(aspect)
    {
        // The height-for-width flag tells layouts to ask heightForWidth(); fitTiles() uses the
        // same function to fix the height outright, so both give the same shape.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setCursor(Qt::PointingHandCursor);
    }
    bool hasHeightForWidth() const override { return true; }
    double aspect() const { return m_aspect; }
    // Width over aspect, cut to whole pixels: 300 at 1.5 gives 200, and at 1.0 it gives 300.
    int heightForWidth(int width) const override { return int(width / m_aspect); }
    QSize sizeHint() const override { return { 180, heightForWidth(180) }; }

    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The tap counts on release, and only while the pointer is still inside the card, so
        // sliding off before letting go cancels it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }

private:
    double m_aspect;
};

// SHA-256 over the UTF-8 bytes, always 32 bytes long whatever the length of the text. Nothing is
// trimmed or folded, so case and spaces count.
QByteArray gridCodeDigest(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray digest(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size()),
        reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}

} // namespace

// Each factory makes a new screen at every call and passes it no parent; tap() hands the result to
// the Navigator.
ProjectManager::Pages ProjectManager::Pages::real()
{
    Pages pages;
    pages.dongPhucManager = [] { return new DongPhucManager; };
    pages.projectWorker2 = [](const QString &project) { return new ProjectWorker2(project); };
    pages.projectOrder2 = [](const QString &title) { return new ProjectOrder2(title); };
    pages.projectManagement = [] { return new ProjectManagement; };
    pages.projectPlan = [](const std::optional<QString> &code) { return new ProjectPlan(code); };
    pages.projectMachine = [] { return new ProjectMachine; };
    pages.projectWorkerAutoCL = [](const QString &project, const QString &username) {
        return new ProjectWorkerAutoCL(project, username);
    };
    pages.projectWorkerAdmin = [](const QString &text) { return new ProjectWorkerAdmin(text); };
    return pages;
}

ProjectManager::ProjectManager(QWidget *parent)
    : QWidget(parent)
    , m_pages(Pages::real())
{
    setObjectName(QStringLiteral("ProjectManager"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Quản lý hệ thống"), &body);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("gridScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridHolder = new QWidget(scroll);
    m_gridHolder->setObjectName(QStringLiteral("gridHolder"));
    m_gridHolder->setStyleSheet(QStringLiteral("#gridHolder { background: #F5F5F5; }"));
    scroll->setWidget(m_gridHolder);
    // The tile heights depend on the holder's width, which changes with the scroll area, so its
    // resize events are watched in eventFilter().
    m_gridHolder->installEventFilter(this);
    body->addWidget(scroll, 1);

    // The "Admin" tile's code; absent from the settings it is empty, and an
    // empty code opens nothing.
    const QString adminCode = vx::Settings::current().text(QLatin1String(AdminCodeSetting));
    // The position in this list is the tile's index for tap() and tileWidget() and also decides
    // its cell in the grid. The fields follow the order of Tile: label, icon, factory, gate, own
    // code. A gated tile without its own code is checked against AccessCodeSetting, while an own
    // code that is present but empty does not fall back to it.
    m_tiles = {
        { QStringLiteral("QL Đơn đồng phục"), Hanger,
            [](const Pages &p) { return p.dongPhucManager(); } },
        { QStringLiteral("Kiểm tra chấm công"), Timer,
            [](const Pages &p) { return p.projectWorker2(QStringLiteral("QLDV")); } },
        { QStringLiteral("QL Đơn vật tư"), Boxes,
            [](const Pages &p) { return p.projectOrder2(QStringLiteral("QLDV")); } },
        { QStringLiteral("Giao diện GS"), Dashboard,
            [](const Pages &p) { return p.projectManagement(); } },
        { QStringLiteral("Kế hoạch"), Calendar,
            [](const Pages &p) { return p.projectPlan(std::nullopt); } },
        { QStringLiteral("Quản lý máy móc"), Wrench,
            [](const Pages &p) { return p.projectMachine(); } },
        { QStringLiteral("\u2699\uFE0F Công lương \u2699\uFE0F"), Money,
            [](const Pages &p) {
                return p.projectWorkerAutoCL(QStringLiteral("Tất cả"), QStringLiteral("congluong"));
            },
            true },
        { QStringLiteral("Admin"), Shield,
            [](const Pages &p) { return p.projectWorkerAdmin(QStringLiteral("01/2022")); }, true,
            adminCode },
    };
}

bool ProjectManager::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_gridHolder && event->type() == QEvent::Resize)
        fitTiles();
    return QWidget::eventFilter(watched, event);
}

void ProjectManager::fitTiles()
{
    // The holder can be resized before the grid exists; the column check also keeps the division
    // below from dividing by zero.
    if (!m_grid || m_columns <= 0)
        return;
    const QMargins margins = m_grid->contentsMargins();
    // What is left for the tiles after both margins and the gaps between columns. A holder 1296
    // wide with 5 columns gives 1296 - 32 - 64 = 1200, so 240 for a tile and, at 1.5, a height of
    // 160.
    const int free = m_gridHolder->width() - margins.left() - margins.right()
        - m_grid->horizontalSpacing() * (m_columns - 1);
    const int width = std::max(free / m_columns, 1);
    // The cast holds because buildGridItem(), the source of this list, makes nothing but
    // GridTileCard.
    for (QWidget *tile : m_tileWidgets)
        tile->setFixedHeight(static_cast<GridTileCard *>(tile)->heightForWidth(width));
}

int ProjectManager::columnsFor(int windowWidth)
{
    // The limits belong to the narrower side: 1200 still gives 3 columns and 1201 gives 5, 800
    // gives 2 and 801 gives 3.
    if (windowWidth > 1200)
        return 5;
    if (windowWidth > 800)
        return 3;
    return 2;
}

double ProjectManager::aspectFor(int windowWidth)
{
    return windowWidth > 800 ? 1.5 : 1.0;
}

void ProjectManager::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The column count is settled once. Later window resizes change the tile heights through
    // fitTiles() but not the number of columns, and an earlier call of buildGrid() is left as it
    // is.
    if (!m_built)
        buildGrid(window()->width());
}

void ProjectManager::buildGrid(int windowWidth)
{
    m_built = true;
    // A second call starts afresh. The old tiles go first and then the old layout, because a
    // widget accepts a new layout only when it has none.
    qDeleteAll(m_tileWidgets);
    m_tileWidgets.clear();
    delete m_grid;
    m_columns = columnsFor(windowWidth);
    const bool large = windowWidth > 800;
    m_grid = new QGridLayout(m_gridHolder);
    m_grid->setContentsMargins(16, 16, 16, 16);
    m_grid->setSpacing(16);
    for (int i = 0; i < m_tiles.size(); ++i) {
        QWidget *tile = buildGridItem(m_tiles[i], i, large);
        m_tileWidgets << tile;
        // Filled row by row: with 3 columns, tile 7 lands in row 2, column 1.
        m_grid->addWidget(tile, i / m_columns, i % m_columns);
    }
    for (int c = 0; c < m_columns; ++c)
        m_grid->setColumnStretch(c, 1);
    // The rounded-up division gives the first row after the tiles, which takes up the spare height
    // so that the tiles stay at the top. Eight tiles in 5 columns use rows 0 and 1, and (8 + 4) /
    // 5 = 2 is stretched.
    m_grid->setRowStretch((int(m_tiles.size()) + m_columns - 1) / m_columns, 1);
    fitTiles();
}

QWidget *ProjectManager::buildGridItem(const Tile &tile, int index, bool large)
{
    // The ratio is chosen here from `large`, so it has to stay in step with aspectFor(), which
    // uses the same limit of 800.
    auto *card = new GridTileCard(large ? 1.5 : 1.0, m_gridHolder);
    card->setObjectName(QStringLiteral("gridTile"));
    card->setAccessibleName(tile.label);
    card->setStyleSheet(QStringLiteral(
        "#gridTile { background: white; border-radius: 12px; border: 1px solid #E0E0E0; }"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    column->addStretch(1);
    const int iconSize = large ? 64 : 48;
    auto *icon = vx::ui::plainLabel({}, card);
    icon->setObjectName(QStringLiteral("tileIcon"));
    icon->setPixmap(gridIconPixmap(tile.icon, iconSize));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *label = vx::ui::plainLabel(tile.label, card);
    label->setObjectName(QStringLiteral("tileLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(large ? 20 : 16);
    font.setBold(true);
    label->setFont(font);
    column->addWidget(label);
    column->addStretch(1);
    // Without this the icon and the label would be the widgets under the pointer; now the card
    // itself gets the click and shows its hand cursor everywhere.
    for (QWidget *w : { static_cast<QWidget *>(icon), static_cast<QWidget *>(label) })
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The index is captured, not the tile, so tap() looks the tile up again when the click comes.
    card->onTap = [this, index] { vx::detach(tap(index)); };
    return card;
}

bool ProjectManager::codeMatches(const QString &typed, const QString &expected)
{
    // This test has to come first: two empty texts have equal digests, so an empty field would
    // otherwise match an unset code.
    if (expected.isEmpty())
        return false;
    // Digests of equal length, so neither the length nor the first differing
    // character shows in the time taken.
    const QByteArray a = gridCodeDigest(typed);
    const QByteArray b = gridCodeDigest(expected);
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// Resolves to true when the dialog ended with 1, which happens after a matching code. Cancel ends
// it with 0, and without a Navigator the answer is false at once, so the tile stays shut. After
// the wait the coroutine no longer touches the grid; checking that it still exists is left to the
// caller.
QCoro::Task<bool> ProjectManager::showPasswordDialog(std::optional<QString> customPassword)
{
    QPointer<vx::Navigator> nav = vx::Navigator::of(this);
    if (!nav)
        co_return false;
    auto *dialog = new vx::ui::BarrierDialog;
    dialog->setObjectName(QStringLiteral("accessCodeDialog"));
    dialog->setDismissible(false);
    const QString title = QStringLiteral("🔐 Nhập mật khẩu");
    dialog->setWindowTitle(title);
    dialog->setMinimumWidth(320);
    dialog->setStyleSheet(QStringLiteral("QDialog#accessCodeDialog { background: white; }"));
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto *heading = vx::ui::plainLabel(title, dialog);
    heading->setObjectName(QStringLiteral("accessCodeTitle"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(20);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    column->addWidget(heading);
    auto *field = new QLineEdit(dialog);
    field->setObjectName(QStringLiteral("accessCodeField"));
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(QStringLiteral("Mật khẩu"));
    field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    field->setMinimumHeight(40);
    // Focus comes only from a click into the field.
    field->setFocusPolicy(Qt::ClickFocus);
    column->addWidget(field);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Hủy"), dialog);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto *confirm = new QPushButton(QStringLiteral("Xác nhận"), dialog);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    // Enter confirms nothing: no button of the dialog is a default one.
    for (QPushButton *b : { cancel, confirm }) {
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);

    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->done(0); });
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, field, customPassword] {
        // The default code is read at each confirmation, so a changed setting counts at once. A
        // custom code was fixed when the tiles were made.
        const QString expected = customPassword
            ? *customPassword
            : vx::Settings::current().text(QLatin1String(AccessCodeSetting));
        if (codeMatches(field->text(), expected)) {
            dialog->done(1);
            return;
        }
        // A wrong code leaves the dialog open for another try.
        vx::ui::showNotice(dialog, QStringLiteral("Sai mật khẩu!"), true);
    });

    const vx::RouteHandle route = nav->showDialog(dialog);
    const QVariant result = co_await nav->result(route);
    // A result that holds no number converts to 0 and so counts as refused.
    co_return result.toInt() == 1;
}

QCoro::Task<> ProjectManager::tap(int index)
{
    if (index < 0 || index >= m_tiles.size())
        co_return;
    QPointer<ProjectManager> self(this);
    // A copy, since the list goes away with the grid if that is destroyed during one of the waits
    // below.
    const Tile tile = m_tiles[index];
    if (tile.requiresPassword) {
        const bool allowed = co_await showPasswordDialog(tile.customPassword);
        if (!self || !allowed)
            co_return;
    }
    QPointer<vx::Navigator> nav = vx::Navigator::of(this);
    if (!nav)
        co_return;

    auto *progress = new vx::ui::BarrierDialog;
    progress->setObjectName(QStringLiteral("openingProgress"));
    progress->setDismissible(false);
    progress->setAttribute(Qt::WA_TranslucentBackground);
    progress->setWindowFlag(Qt::FramelessWindowHint);
    auto *layout = new QVBoxLayout(progress);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(new vx::ui::BusyRing(40, progress), 0, Qt::AlignCenter);
    const vx::RouteHandle route = nav->showDialog(progress);

    using namespace std::chrono_literals;
    // The screen is made after this wait because its constructor runs on this same thread, and the
    // progress ring cannot move meanwhile.
    co_await vx::Delay::current().wait(100ms);
    if (!nav)
        co_return;
    // Closed before the grid is checked, so the progress dialog does not stay behind when the grid
    // has gone during the wait.
    nav->close(route);
    if (!self)
        co_return;
    QWidget *page = tile.open(m_pages);
    // A factory may return null; then nothing is pushed and opened() is not emitted.
    if (!page)
        co_return;
    nav->push(page);
    Q_EMIT opened(page);
}
