#include "projects/supervision/projectupdatescreen.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

#include "core/navigator.h"
#include "projects/orders/projectorder.h"
#include "projects/orders/uniformorderscreen.h"
#include "projects/planning/projectmachineorder.h"
#include "projects/planning/projectplan2.h"
#include "projects/supervision/projectimage.h"
#include "projects/supervision/staff_list_tab.h"
#include "projects/supervision/staff_status_tab.h"
#include "projects/supervision/task_history_tab.h"
#include "projects/timesheets/projectworker.h"
#include "ui/page_header.h"
#include "session/user_credentials.h"

namespace vx::supervision::menu_detail {

constexpr int Gap = 16;

void drawGlyph(QPainter &p, MenuCard::Icon icon, const QRectF &r, const QColor &c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(c, r.width() / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double u = r.width() / 24; // a 24-unit grid
    auto pt = [&](double x, double y) { return QPointF(r.left() + x * u, r.top() + y * u); };
    auto box = [&](double x, double y, double w, double h) {
        return QRectF(pt(x, y), QSizeF(w * u, h * u));
    };
    switch (icon) {
    case MenuCard::Icon::ClipboardTick:
        p.drawRoundedRect(box(5, 4, 14, 18), 2 * u, 2 * u);
        p.drawRect(box(9, 2, 6, 4));
        p.drawPolyline(QPolygonF({ pt(8.5, 13.5), pt(11, 16), pt(16, 10.5) }));
        break;
    case MenuCard::Icon::Calendar:
        p.drawRoundedRect(box(3, 5, 18, 16), 2 * u, 2 * u);
        p.drawLine(pt(3, 10), pt(21, 10));
        p.drawLine(pt(8, 3), pt(8, 7));
        p.drawLine(pt(16, 3), pt(16, 7));
        break;
    case MenuCard::Icon::People:
        p.drawEllipse(box(5, 4, 6, 6));
        p.drawEllipse(box(14, 5, 5, 5));
        p.drawArc(box(2, 12, 12, 12), 0, 180 * 16);
        p.drawArc(box(12, 13, 10, 10), 0, 180 * 16);
        break;
    case MenuCard::Icon::Place: {
        QPainterPath path(pt(12, 22));
        path.cubicTo(pt(4, 13), pt(5, 3), pt(12, 3));
        path.cubicTo(pt(19, 3), pt(20, 13), pt(12, 22));
        p.drawPath(path);
        p.drawEllipse(box(9.5, 7, 5, 5));
        break;
    }
    case MenuCard::Icon::History:
        p.drawArc(box(3, 3, 18, 18), 200 * 16, -300 * 16);
        p.drawPolyline(QPolygonF({ pt(2, 9), pt(4, 12.5), pt(7, 10) }));
        p.drawPolyline(QPolygonF({ pt(12, 7), pt(12, 12), pt(15.5, 14) }));
        break;
    case MenuCard::Icon::Update:
        p.drawArc(box(4, 4, 16, 16), 30 * 16, 150 * 16);
        p.drawArc(box(4, 4, 16, 16), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF({ pt(18.5, 3), pt(18.5, 8), pt(13.5, 8) }));
        p.drawPolyline(QPolygonF({ pt(5.5, 21), pt(5.5, 16), pt(10.5, 16) }));
        break;
    case MenuCard::Icon::Hanger:
        p.drawArc(box(9.5, 2, 5, 5), 180 * 16, -250 * 16);
        p.drawPolyline(QPolygonF({ pt(12, 7), pt(12, 9), pt(2, 17), pt(22, 17), pt(12, 9) }));
        break;
    case MenuCard::Icon::Boxes:
        p.drawRect(box(3, 12, 8, 8));
        p.drawRect(box(13, 12, 8, 8));
        p.drawRect(box(8, 3, 8, 8));
        break;
    case MenuCard::Icon::Photo:
        p.drawRoundedRect(box(3, 4, 18, 16), 2 * u, 2 * u);
        p.drawPolyline(QPolygonF({ pt(5, 18), pt(10, 12), pt(13, 15), pt(15, 13), pt(19, 18) }));
        p.drawEllipse(box(14, 7, 3, 3));
        break;
    case MenuCard::Icon::Umbrella:
        p.drawChord(box(2, 3, 20, 16), 0, 180 * 16);
        p.drawLine(pt(12, 11), pt(12, 19));
        p.drawArc(box(12, 17, 4, 4), 180 * 16, 180 * 16);
        break;
    }
    p.restore();
}

} // namespace vx::supervision::menu_detail

namespace mdet = vx::supervision::menu_detail;

MenuTile::MenuTile(MenuCard card, QWidget *parent)
    : QAbstractButton(parent)
    , m_card(std::move(card))
{
    setObjectName(QStringLiteral("menuTile"));
    setText(m_card.title);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_card.onTap)
            m_card.onTap();
    });
}

void MenuTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(2, 1, -2, -4);
    // Elevation: a soft shadow under the card.
    for (int i = 4; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(card.translated(0, i * 0.75).adjusted(-i * 0.5, 0, i * 0.5, 0), 4, 4);
    }
    p.setBrush(isDown() ? QColor(0xF0, 0xF0, 0xF0)
                        : (underMouse() ? QColor(0xFA, 0xFA, 0xFA) : Qt::white));
    p.drawRoundedRect(card, 4, 4);

    QFont f = font();
    f.setPixelSize(16);
    f.setBold(true);
    const QFontMetrics fm(f);
    const QStringList lines = m_card.title.split(QLatin1Char('\n'));
    const int textHeight = fm.lineSpacing() * int(lines.size());
    const double total = 48 + 16 + textHeight;
    const double top = card.top() + (card.height() - total) / 2;
    mdet::drawGlyph(p, m_card.icon, QRectF(card.center().x() - 24, top, 48, 48), m_card.color);
    p.setFont(f);
    p.setPen(QColor(0x21, 0x21, 0x21));
    p.drawText(QRectF(card.left() + 4, top + 64, card.width() - 8, textHeight),
        Qt::AlignHCenter | Qt::AlignTop, m_card.title);
}

ProjectUpdateScreen::ProjectUpdateScreen(QString boPhan, QWidget *parent)
    : QWidget(parent)
    , m_boPhan(std::move(boPhan))
{
    setObjectName(QStringLiteral("ProjectUpdateScreen"));
    QBoxLayout *body = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Cập nhật ") + m_boPhan, &body);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("menuScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(false);
    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("menuGrid"));
    m_scroll->setWidget(m_grid);
    m_scroll->viewport()->installEventFilter(this);
    body->addWidget(m_scroll, 1);
    if (UserCredentials *c = UserCredentials::current())
        connect(c, &UserCredentials::changed, this, &ProjectUpdateScreen::rebuild);
    rebuild();
}

int ProjectUpdateScreen::columnsFor(int width)
{
    if (width > 1200)
        return 6;
    if (width > 800)
        return 4;
    return 2;
}

QList<MenuCard> ProjectUpdateScreen::cards() const
{
    const QString code = m_boPhan;
    const QString user = m_user;
    auto *self = const_cast<ProjectUpdateScreen *>(this);
    using I = MenuCard::Icon;
    return {
        { QStringLiteral("Chấm công\nCN"), I::ClipboardTick, QColor(0x79, 0x55, 0x48),
            [self, code] { self->open(new ProjectWorker(code)); } },
        { QStringLiteral("Kế hoạch\nLàm việc"), I::Calendar, QColor(0x3F, 0x51, 0xB5),
            [self] { self->open(new ProjectPlan2(QStringLiteral("VX-DV"))); } },
        { QStringLiteral("Danh sách\ncông nhân"), I::People, QColor(0x21, 0x96, 0xF3),
            [self, code] { self->open(new StaffListTab(code)); } },
        { QStringLiteral("Danh sách\nvị trí"), I::Place, QColor(0x4C, 0xAF, 0x50),
            [self, code] { self->open(new PositionListTab(code)); } },
        { QStringLiteral("Lịch sử\nbáo cáo"), I::History, QColor(0xFF, 0x98, 0x00),
            [self, code] { self->open(new TaskHistoryTab(code)); } },
        { QStringLiteral("Cập nhật TT\nNhân sự"), I::Update, QColor(0x9C, 0x27, 0xB0),
            [self, code, user] { self->open(new StaffStatusTab(code, user)); } },
        { QStringLiteral("Đặt\nđồng phục"), I::Hanger, QColor(0x00, 0x96, 0x88),
            [self, code] { self->open(new UniformOrderScreen(code)); } },
        { QStringLiteral("Đặt\nvật tư"), I::Boxes, QColor(0xFF, 0xC1, 0x07),
            [self, code] { self->open(new ProjectOrder(code)); } },
        { QStringLiteral("Kiểm tra\nảnh"), I::Photo, QColor(0xF4, 0x43, 0x36),
            [self, user] { self->open(new ProjectImageScreen(user)); } },
        { QStringLiteral("Đặt máy\nmóc"), I::Umbrella, QColor(0xE9, 0x1E, 0x63),
            [self] { self->open(new ProjectMachineOrder(QStringLiteral("Tất cả"))); } },
    };
}

void ProjectUpdateScreen::open(QWidget *page)
{
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->push(page);
    else
        delete page;
}

void ProjectUpdateScreen::rebuild()
{
    const UserCredentials *c = UserCredentials::current();
    m_user = c ? c->username() : QString();
    qDeleteAll(m_tiles);
    m_tiles.clear();
    for (MenuCard &card : cards()) {
        auto *tile = new MenuTile(std::move(card), m_grid);
        tile->show();
        m_tiles << tile;
    }
    layoutTiles();
}

void ProjectUpdateScreen::layoutTiles()
{
    const int width = m_scroll->viewport()->width();
    m_columns = columnsFor(width);
    const int tileWidth = std::max(1, (width - mdet::Gap * (m_columns + 1)) / m_columns);
    const int tileHeight = int(tileWidth / 1.5);
    for (int i = 0; i < m_tiles.size(); ++i) {
        const int row = i / m_columns, col = i % m_columns;
        m_tiles[i]->setGeometry(mdet::Gap + col * (tileWidth + mdet::Gap),
            mdet::Gap + row * (tileHeight + mdet::Gap), tileWidth, tileHeight);
    }
    const int rows = int((m_tiles.size() + m_columns - 1) / m_columns);
    m_grid->resize(width, mdet::Gap + rows * (tileHeight + mdet::Gap));
}

bool ProjectUpdateScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        layoutTiles();
    return QWidget::eventFilter(watched, event);
}
