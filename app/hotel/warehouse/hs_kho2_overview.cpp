// The whole-warehouse overview of the map: every floor of the selected
// warehouse with its rooms as cards.

#include <QGridLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/detach.h"
#include "core/dialog_hold.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "data/db_helper.h"
#include "hotel/warehouse/hs_kho2.h"
#include "ui/plain_label.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"

Q_DECLARE_LOGGING_CATEGORY(lcWarehouseMap)

namespace vx::warehouse {

namespace {

// One room of the overview: name, ring, shelf and location counts, a bar.
class RoomCard final : public QWidget {
public:
    // The card holds its own copy of the room, so painting it later does not depend on the
    // grouping that produced it.
    RoomCard(OverviewRoom room, std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_room(std::move(room)), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("roomCard"));
        setCursor(Qt::PointingHandCursor);
        // The width stretches with the grid column and the height follows from heightForWidth, so
        // cards keep their proportions at whatever width the column gets.
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // The result is cut to a whole number: a card 200 wide gets 200 / 1.1 = 181.8, so 181 high.
    int heightForWidth(int w) const override { return int(w / 1.1); }
    QSize sizeHint() const override { return { 132, 120 }; }
    const OverviewRoom &room() const { return m_room; }

protected:
    // A tap is a left release inside the card. Dragging off before letting go gives a position
    // outside rect() and does nothing, as does a release that dialog_hold reports as cancelled. An
    // empty m_onTap is tested because calling an empty std::function throws.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && !vx::dialog_hold::isCancelledRelease(event) && m_onTap)
            m_onTap();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fill is worked out once per paint and drives the colour, the arc, the percentage and
        // the bar, so the four cannot disagree.
        const double fill = fillPercent(m_room.locations);
        const QColor colour = bandColor(fillBand(fill));
        // Pulling the edge in by one pixel keeps the outline from being cut off at the widget's
        // border.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QLinearGradient shade(r.topLeft(), r.bottomRight());
        shade.setColorAt(0, Qt::white);
        QColor tint = colour;
        tint.setAlpha(60);
        shade.setColorAt(1, tint);
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
        p.setBrush(shade);
        p.drawRoundedRect(r, 8, 8);
        QFont f = font();
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x21, 0x21, 0x21));
        p.drawText(QRectF(r.left() + 8, r.top() + 6, r.width() - 16, 18), Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetricsF(f).elidedText(QStringLiteral("P.") + m_room.name, Qt::ElideRight, r.width() - 16));
        // The ring is sized by the shorter side. At 132 x 120 the inset area is 130 x 118, so the
        // ring is about 42 across, runs from y 29 to about 71, and the counts start 4 below it.
        const double d = std::min(r.width(), r.height()) * 0.36;
        const QRectF ring(r.center().x() - d / 2, r.top() + 28, d, d);
        p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        p.setPen(QPen(colour, 4, Qt::SolidLine, Qt::FlatCap));
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 90 * 16 puts the start at the top, and the minus sign runs it clockwise: a
        // fraction of 0.25 spans -1440, a quarter turn.
        p.drawArc(ring, 90 * 16, -int(360 * 16 * shownFraction(fill)));
        f.setPixelSize(10);
        p.setFont(f);
        p.setPen(colour);
        p.drawText(ring, Qt::AlignCenter, percentText(fill));
        f.setBold(false);
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(QColor(0x61, 0x61, 0x61));
        const QRectF counts(r.left() + 6, ring.bottom() + 4, r.width() - 12, 16);
        // Both counts share one rectangle, one aligned left and the other right, so neither needs
        // to know the other's width.
        p.drawText(counts, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("🪜 ") + QString::number(m_room.shelves));
        p.drawText(counts, Qt::AlignRight | Qt::AlignVCenter,
            QStringLiteral("📦 ") + QString::number(m_room.locations.size()));
        const QRectF bar(r.left() + 8, r.bottom() - 8, r.width() - 16, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0xE0, 0xE0));
        p.drawRect(bar);
        p.setBrush(colour);
        p.drawRect(QRectF(bar.left(), bar.top(), bar.width() * shownFraction(fill), bar.height()));
    }

private:
    OverviewRoom m_room;
    std::function<void()> m_onTap;
};

// Loads the floors one after another, then swaps the waiting page for the result. The arguments
// are taken by value because they must live in the coroutine across each wait, and the two widgets
// come as QPointers because either may be destroyed meanwhile.
QCoro::Task<> fillOverview(QPointer<QStackedWidget> body, QPointer<HSKho2Screen> screen,
    QList<vx::data::KhuVucKhoModel> floors, vx::RouteHandle route)
{
    Locations all;
    QString failure;
    for (const auto &floor : floors) {
        const QString id = floor.khuVucKhoID.value_or(QString());
        try {
            const QList<Location> rows = co_await vx::data::DBHelper::instance().getKhuVucKhoChiTietByKhuVucKhoID(id);
            for (const Location &l : rows)
                all.append(std::make_shared<Location>(l));
        } catch (...) {
            // The first failure ends the loading, but rows from earlier floors are kept. If the
            // second of three floors fails, the first is still shown, and the error page appears
            // only when nothing was loaded.
            failure = vx::describeError(std::current_exception());
            qCWarning(lcWarehouseMap).noquote() << "Error loading all warehouse details: " + failure;
            break;
        }
    }
    // The page may have been closed during the loading. This test has to come before body is used
    // as a parent below.
    if (!body)
        co_return;
    auto *page = new QWidget(body);
    if (!failure.isEmpty() && all.isEmpty()) {
        auto *col = new QVBoxLayout(page);
        auto *text = vx::ui::plainLabel(QStringLiteral("Lỗi: ") + failure, page);
        text->setObjectName(QStringLiteral("overviewError"));
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
    } else if (all.isEmpty()) {
        auto *col = new QVBoxLayout(page);
        auto *text = new QLabel(QStringLiteral("Không có dữ liệu hiển thị"), page);
        text->setObjectName(QStringLiteral("overviewEmpty"));
        text->setAlignment(Qt::AlignCenter);
        col->addWidget(text);
    } else {
        auto *outer = new QVBoxLayout(page);
        outer->setContentsMargins(0, 0, 0, 0);
        auto *scroll = new QScrollArea(page);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *list = new QWidget(scroll);
        auto *col = new QVBoxLayout(list);
        col->setContentsMargins(16, 12, 16, 12);
        // The column count comes from the top-level window and is taken once, while the page is
        // built.
        const QWidget *win = body->window();
        const int columns = overviewColumns(win->width(), win->height());
        for (const OverviewFloor &floor : groupOverview(all)) {
            const double fill = fillPercent(floor.locations);
            auto *head = new QHBoxLayout;
            auto *title = vx::ui::plainLabel(QStringLiteral("Tầng ") + floor.id, list);
            title->setObjectName(QStringLiteral("overviewFloor"));
            title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
            head->addWidget(title);
            head->addStretch();
            auto *figure = new QLabel(percentText(fill), list);
            figure->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(bandColor(fillBand(fill)).name()));
            head->addWidget(figure);
            auto *ring = new FillRing(24, list);
            ring->setPercent(fill);
            head->addWidget(ring);
            col->addLayout(head);
            auto *grid = new QGridLayout;
            grid->setSpacing(8);
            // Equal stretch on every column keeps card widths the same on a short row: three cards
            // in four columns still take a quarter each.
            for (int c = 0; c < columns; ++c)
                grid->setColumnStretch(c, 1);
            int k = 0;
            for (const OverviewRoom &room : floor.rooms) {
                // The route is captured so that the tap can close this overview before the product
                // search opens. The screen is tested first because it may be gone by then, and
                // without a navigator the search still opens.
                auto *card = new RoomCard(room, [route, screen] {
                    if (!screen)
                        return;
                    if (vx::Navigator *nav = vx::Navigator::of(screen))
                        nav->close(route);
                    vx::detach(screen->openProductSearch());
                }, list);
                // Cards fill the grid row by row: with 4 columns the fifth card has k = 4 and
                // lands in row 1, column 0. The column count must be at least 1, as it is the
                // divisor.
                grid->addWidget(card, k / columns, k % columns);
                ++k;
            }
            col->addLayout(grid);
            auto *line = new QFrame(list);
            line->setFrameShape(QFrame::HLine);
            line->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
            col->addWidget(line);
        }
        col->addStretch();
        scroll->setWidget(list);
        outer->addWidget(scroll);
    }
    // The page has to be in the stack before it can be made current. The waiting page stays in the
    // stack, hidden.
    body->addWidget(page);
    body->setCurrentWidget(page);
}

} // namespace

// Returns the page at once with a busy ring on it, while fillOverview goes on loading. The result
// is null when the screen has no navigator.
QWidget *HSKho2Screen::showOverviewDialog()
{
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        return nullptr;
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("warehouseOverview"));
    QBoxLayout *content = nullptr;
    vx::ui::addPageHeader(page, QStringLiteral("Tổng thể kho ") + m_selectedWarehouse.value_or(QString()), &content);
    auto *body = new QStackedWidget(page);
    auto *wait = new QWidget(body);
    auto *waitCol = new QVBoxLayout(wait);
    waitCol->addWidget(new vx::ui::BusyRing(40, wait), 0, Qt::AlignCenter);
    body->addWidget(wait);
    content->addWidget(body, 1);
    // The push comes before the loading starts because the cards need the route handle to close
    // the page. m_floors is handed over as a copy, so a later change of floors on the screen does
    // not disturb the loop.
    const vx::RouteHandle route = nav->push(page);
    vx::detach(fillOverview(QPointer<QStackedWidget>(body), QPointer<HSKho2Screen>(this), m_floors, route));
    return page;
}

} // namespace vx::warehouse
