/*
 * Shows a warehouse as three pickers, a statistics strip and a painted grid of storage cells. Data
 * comes down a chain of coroutines: the warehouse list leads to the floors of its first entry,
 * then to the locations of the first floor, then to a room filter. Loaders and pickers write the
 * screen's members, and refresh() copies that state into the widgets. FloorGridView paints the
 * layout it is handed and reports clicks, while FillRing and paintFillBar draw fill levels. The
 * product search hands back an area id, which goes through the same loaders until its cell can be
 * highlighted.
 */
#include "hotel/warehouse/hs_kho2.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/clock.h"
#include "core/detach.h"
#include "core/errors.h"
#include "core/navigator.h"
#include "core/settings.h"
#include "data/db_helper.h"
#include "hotel/warehouse/hs_kho2tim.h"
#include "platform/preferences.h"
#include "platform/registry.h"
#include "ui/plain_label.h"
#include "ui/busy_ring.h"
#include "ui/page_header.h"
#include "ui/searchable_dropdown.h"

Q_LOGGING_CATEGORY(lcWarehouseMap, "vx.hotel.warehouse")

namespace vx::warehouse {

using vx::data::DBHelper;

namespace {

QString describe(const std::exception_ptr &e)
{
    return vx::describeError(e);
}

// Moves the rows behind shared pointers so that the floor list, the room list and the groups in
// the grid can refer to the same Location objects; filtering then copies pointers, not records.
Locations shared(const QList<Location> &rows)
{
    Locations out;
    out.reserve(rows.size());
    for (const Location &l : rows)
        out.append(std::make_shared<Location>(l));
    return out;
}

// The layout reparents the field to the new box, so the parent the field was created with does not
// matter afterwards.
QWidget *labelled(const QString &label, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    auto *title = new QLabel(label, box);
    QFont f = title->font();
    f.setPixelSize(13);
    f.setBold(true);
    title->setFont(f);
    col->addWidget(title);
    col->addWidget(field);
    return box;
}

// Hands the figure's label back through number, because refresh() rewrites that text later; it
// reads "0" until then.
QWidget *countItem(const QString &icon, const QString &label, QLabel **number, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    auto *glyph = new QLabel(icon, box);
    glyph->setAlignment(Qt::AlignCenter);
    auto *value = new QLabel(QStringLiteral("0"), box);
    value->setAlignment(Qt::AlignCenter);
    QFont f = value->font();
    f.setPixelSize(18);
    f.setBold(true);
    value->setFont(f);
    auto *text = new QLabel(label, box);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    col->addWidget(glyph);
    col->addWidget(value);
    col->addWidget(text);
    *number = value;
    return box;
}

QWidget *ringItem(const QString &label, FillRing **ring, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    // At 52 pixels the ring is above the 32 pixel limit in FillRing::paintEvent, so it draws its
    // percentage in the middle and needs no separate figure.
    auto *r = new FillRing(52, box);
    col->addWidget(r, 0, Qt::AlignHCenter);
    auto *text = new QLabel(label, box);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #616161; font-size: 12px;"));
    col->addWidget(text);
    *ring = r;
    return box;
}

QPushButton *panelButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { background: #1E88E5; color: white; border: none;"
                                    " border-radius: 6px; padding: 8px; font-size: 14px; }"));
    return b;
}

} // namespace

// ---------------------------------------------------------------- screen

HSKho2Screen::HSKho2Screen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HSKho2Screen"));
    QBoxLayout *content = nullptr;
    vx::ui::addPageHeader(this, QStringLiteral("Quản lý Khu vực kho"), &content);

    // refresh() picks these pages by number: busy is 0, error is 1, the main content is 2. The
    // numbers come from the order of the addWidget() calls below, so reordering them would show
    // the wrong page.
    m_body = new QStackedWidget(this);
    content->addWidget(m_body, 1);

    auto *busy = new QWidget(m_body);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->addStretch();
    busyLayout->addWidget(new vx::ui::BusyRing(40, busy), 0, Qt::AlignCenter);
    busyLayout->addStretch();
    m_body->addWidget(busy);

    m_error = vx::ui::plainLabel(QString(), m_body);
    m_error->setObjectName(QStringLiteral("mapError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 15px; padding: 16px;"));
    m_body->addWidget(m_error);

    auto *main = new QWidget(m_body);
    auto *col = new QVBoxLayout(main);
    col->setContentsMargins(12, 8, 12, 8);
    col->setSpacing(8);

    // selection area
    auto *selection = new QWidget(main);
    auto *row = new QHBoxLayout(selection);
    row->setContentsMargins(0, 0, 0, 0);
    const auto makeBox = [&](const QString &name, const QString &hint) {
        auto *box = new vx::ui::SearchableDropdown(selection);
        box->setObjectName(name);
        box->setHint(hint);
        return box;
    };
    m_warehouseBox = makeBox(QStringLiteral("warehouseBox"), QStringLiteral("Chọn kho"));
    m_floorBox = makeBox(QStringLiteral("floorBox"), QStringLiteral("Chọn tầng"));
    m_roomBox = makeBox(QStringLiteral("roomBox"), QStringLiteral("Chọn phòng"));
    row->addWidget(labelled(QStringLiteral("Kho hàng:"), m_warehouseBox, selection), 1);
    row->addWidget(labelled(QStringLiteral("Tầng:"), m_floorBox, selection), 1);
    row->addWidget(labelled(QStringLiteral("Phòng:"), m_roomBox, selection), 1);
    col->addWidget(selection);
    connect(m_warehouseBox, &vx::ui::SearchableDropdown::picked, this, [this](const QString &v) {
        // The picker reports the text shown, which is mapped back to a warehouse id here; text
        // without an entry is ignored. The floor and room pickers pass their text straight on.
        if (const auto id = m_warehouseEntries.idOf(v))
            chooseWarehouse(*id);
    });
    connect(m_floorBox, &vx::ui::SearchableDropdown::picked, this, [this](const QString &v) { chooseFloor(v); });
    connect(m_roomBox, &vx::ui::SearchableDropdown::picked, this, [this](const QString &v) { chooseRoom(v); });

    // statistics panel
    auto *stats = new QFrame(main);
    stats->setObjectName(QStringLiteral("statsPanel"));
    stats->setStyleSheet(QStringLiteral("#statsPanel { background: white; border: 1px solid #E0E0E0;"
                                        " border-radius: 8px; }"));
    auto *statsCol = new QVBoxLayout(stats);
    auto *figures = new QHBoxLayout;
    figures->addWidget(countItem(QStringLiteral("🏢"), QStringLiteral("Tầng"), &m_floorCount, stats));
    figures->addWidget(countItem(QStringLiteral("🚪"), QStringLiteral("Phòng"), &m_roomCount, stats));
    figures->addWidget(countItem(QStringLiteral("🪜"), QStringLiteral("Kệ"), &m_aisleCount, stats));
    figures->addWidget(ringItem(QStringLiteral("Kho"), &m_warehouseRing, stats));
    figures->addWidget(ringItem(QStringLiteral("Tầng"), &m_floorRing, stats));
    figures->addWidget(ringItem(QStringLiteral("Phòng"), &m_roomRing, stats));
    // The object names can be set only now, since countItem() and ringItem() have just filled in
    // these pointers.
    m_floorCount->setObjectName(QStringLiteral("floorCount"));
    m_roomCount->setObjectName(QStringLiteral("roomCount"));
    m_aisleCount->setObjectName(QStringLiteral("aisleCount"));
    m_warehouseRing->setObjectName(QStringLiteral("warehouseRing"));
    m_floorRing->setObjectName(QStringLiteral("floorRing"));
    m_roomRing->setObjectName(QStringLiteral("roomRing"));
    statsCol->addLayout(figures);
    auto *buttons = new QHBoxLayout;
    auto *overview = panelButton(QStringLiteral("Xem tổng thể"), QStringLiteral("overviewButton"), stats);
    auto *search = panelButton(QStringLiteral("Tìm hàng"), QStringLiteral("searchButton"), stats);
    buttons->addWidget(overview, 1);
    buttons->addWidget(search, 1);
    statsCol->addLayout(buttons);
    col->addWidget(stats);
    connect(overview, &QPushButton::clicked, this, [this] { showOverviewDialog(); });
    connect(search, &QPushButton::clicked, this, [this] { vx::detach(openProductSearch()); });

    // grid area
    m_gridArea = new QStackedWidget(main);
    auto *noData = new QLabel(QStringLiteral("Không có dữ liệu hiển thị"), m_gridArea);
    noData->setObjectName(QStringLiteral("gridEmpty"));
    noData->setAlignment(Qt::AlignCenter);
    noData->setStyleSheet(QStringLiteral("color: #757575; font-size: 15px;"));
    m_gridArea->addWidget(noData);
    auto *scroll = new QScrollArea(m_gridArea);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_grid = new FloorGridView(scroll);
    scroll->setWidget(m_grid);
    m_gridArea->addWidget(scroll);
    col->addWidget(m_gridArea, 1);
    connect(m_grid, &FloorGridView::cellTapped, this,
        [this](const QString &position, const Locations &group) { showCellDetailsDialog(position, group); });

    m_body->addWidget(main);

    // Loading starts last because loadWarehouses() calls refresh() before its first wait, and
    // refresh() writes to the pickers, figures, rings and grid, which must exist by then. The
    // constructor does not wait for the data.
    loadUsername();
    vx::detach(loadWarehouses());
    refresh();
}

HSKho2Screen::~HSKho2Screen() = default;

// A missing preference and a failed read both end in an empty m_username, so the screen still
// opens; userHasPermission() later passes that name on.
void HSKho2Screen::loadUsername()
{
    try {
        m_username = vx::platform::Registry::get<vx::platform::Preferences>()
                         .getString(QStringLiteral("username"))
                         .value_or(QString());
        qCInfo(lcWarehouseMap).noquote() << "Loaded username: " + m_username;
    } catch (...) {
        qCWarning(lcWarehouseMap).noquote() << "Error loading username: " + describe(std::current_exception());
        m_username.clear();
    }
}

QCoro::Task<> HSKho2Screen::loadWarehouses()
{
    // The screen can be destroyed while the query is pending. The QPointer turns null in that
    // case, so it is tested after the wait and before members are touched; locals live in the
    // coroutine frame and stay valid.
    QPointer<HSKho2Screen> self(this);
    m_isLoading = true;
    m_errorMessage.clear();
    refresh();
    QList<vx::data::KhoModel> rows;
    try {
        rows = co_await DBHelper::instance().getAllKho();
    } catch (...) {
        const QString error = describe(std::current_exception());
        qCWarning(lcWarehouseMap).noquote() << "Error loading warehouses: " + error;
        // The log line above uses locals alone and is written even if the screen has gone; the
        // error page needs a living screen.
        if (self) {
            m_isLoading = false;
            m_errorMessage = QStringLiteral("Không thể tải danh sách kho hàng: ") + error;
            refresh();
        }
        co_return;
    }
    if (!self)
        co_return;
    m_warehouses = rows;
    // With no warehouses there is nothing further to load, so the busy state has to end here. The
    // main page then appears with the "no data" label, as the floor size is still zero.
    if (m_warehouses.isEmpty()) {
        m_isLoading = false;
        refresh();
        co_return;
    }
    m_selectedWarehouse = m_warehouses.first().khoHangID;
    const QString id = m_selectedWarehouse.value_or(QString());
    // m_isLoading stays true across this call, so the busy page does not flicker between steps;
    // the next loader clears it on each of its own exits while the screen lives.
    co_await loadFloors(id);
}

// The id is taken by value because a coroutine keeps its parameters in its frame: a reference
// could dangle once the caller has returned, as chooseWarehouse() does while the query is still
// running.
QCoro::Task<> HSKho2Screen::loadFloors(QString khoHangID)
{
    QPointer<HSKho2Screen> self(this);
    m_isLoading = true;
    m_errorMessage.clear();
    // Floor and room belong to the previous warehouse, so they are dropped before the first
    // refresh(); the pickers show no value for them during the load.
    m_selectedFloor.reset();
    m_selectedRoom.reset();
    refresh();
    QList<vx::data::KhuVucKhoModel> rows;
    try {
        rows = co_await DBHelper::instance().getKhuVucKhoByKhoID(khoHangID);
    } catch (...) {
        const QString error = describe(std::current_exception());
        qCWarning(lcWarehouseMap).noquote() << "Error loading floors: " + error;
        if (self) {
            m_isLoading = false;
            m_errorMessage = QStringLiteral("Không thể tải danh sách tầng: ") + error;
            refresh();
        }
        co_return;
    }
    if (!self)
        co_return;
    m_floors = rows;
    m_totalFloors = int(m_floors.size());
    // A warehouse without floors never reaches loadFloorDetails(), which would otherwise replace
    // these values. Clearing them keeps the previous warehouse's rooms, figures and cells off the
    // page, and the zero floor size makes refresh() choose the "no data" label.
    if (m_floors.isEmpty()) {
        m_floorDetails.clear();
        m_filteredDetails.clear();
        m_rooms.clear();
        m_floorSizeX = m_floorSizeY = 0;
        m_totalRooms = m_totalAisles = 0;
        m_warehouseCapacity = m_floorCapacity = m_roomCapacity = 0;
        m_isLoading = false;
        refresh();
        co_return;
    }
    // Set before loadFloorDetails() runs, because the statistics there compare rows with
    // m_selectedFloor.
    m_selectedFloor = m_floors.first().khuVucKhoID;
    const QString floor = m_selectedFloor.value_or(QString());
    co_await loadFloorDetails(floor);
}

// Loads the locations of one floor and derives room list, counts, fill figures and grid size from
// them. Callers set m_selectedFloor to the same id first. Nothing derived is written until the
// query has succeeded, so a failure leaves the earlier figures in place behind the error page.
QCoro::Task<> HSKho2Screen::loadFloorDetails(QString khuVucKhoID)
{
    QPointer<HSKho2Screen> self(this);
    m_isLoading = true;
    m_errorMessage.clear();
    refresh();
    Locations details;
    try {
        const QList<Location> rows = co_await DBHelper::instance().getKhuVucKhoChiTietByKhuVucKhoID(khuVucKhoID);
        details = shared(rows);
    } catch (...) {
        const QString error = describe(std::current_exception());
        qCWarning(lcWarehouseMap).noquote() << "Error loading floor details: " + error;
        if (self) {
            m_isLoading = false;
            m_errorMessage = QStringLiteral("Không thể tải chi tiết khu vực kho: ") + error;
            refresh();
        }
        co_return;
    }
    if (!self)
        co_return;
    const QStringList rooms = roomsAscending(details);
    m_totalAisles = aisleCount(details);
    const auto size = vx::warehouse::floorSize(details);
    calculateWarehouseStatistics(details);
    // Must be assigned before filterDetailsByRoom(), which reads m_floorDetails and m_selectedRoom
    // rather than taking arguments.
    m_floorDetails = details;
    m_rooms = rooms;
    m_totalRooms = int(rooms.size());
    if (!rooms.isEmpty()) {
        m_selectedRoom = rooms.first();
        // This also calls refresh(), but m_isLoading is still true and the floor size is still the
        // old one. The busy page therefore stays up until the final refresh() below, when the
        // state is complete.
        filterDetailsByRoom();
    } else {
        // Without any room names the whole floor is shown, and the room ring takes the fill of the
        // whole floor.
        m_filteredDetails = m_floorDetails;
        m_roomCapacity = fillPercent(m_filteredDetails);
    }
    m_floorSizeX = size.first;
    m_floorSizeY = size.second;
    m_isLoading = false;
    refresh();
}

void HSKho2Screen::filterDetailsByRoom()
{
    // No selected room means no filter. Otherwise a location without a room never matches, because
    // an empty optional differs from one holding a value: with room "A" selected, rows for "B" and
    // rows with no room both drop out.
    if (!m_selectedRoom) {
        m_filteredDetails = m_floorDetails;
    } else {
        Locations room;
        for (const LocationRef &l : m_floorDetails)
            if (l->phong == m_selectedRoom)
                room.append(l);
        m_filteredDetails = room;
        m_roomCapacity = fillPercent(m_filteredDetails);
    }
    refresh();
}

void HSKho2Screen::calculateWarehouseStatistics(const Locations &locations)
{
    m_warehouseCapacity = fillPercent(locations);
    // Keeps rows whose area id equals m_selectedFloor. With no floor selected the list stays empty
    // and the floor figure is that of an empty list.
    Locations floor;
    for (const LocationRef &l : locations)
        if (m_selectedFloor && l->khuVucKhoID == m_selectedFloor)
            floor.append(l);
    m_floorCapacity = fillPercent(floor);
}

void HSKho2Screen::chooseWarehouse(const QString &khoHangID)
{
    // The choice is stored at once so the pickers match it while the load runs; loadFloors() then
    // selects the first floor, and loadFloorDetails() the first room.
    m_selectedWarehouse = khoHangID;
    m_selectedFloor.reset();
    m_selectedRoom.reset();
    vx::detach(loadFloors(khoHangID));
}

void HSKho2Screen::chooseFloor(const QString &khuVucKhoID)
{
    m_selectedFloor = khuVucKhoID;
    m_selectedRoom.reset();
    vx::detach(loadFloorDetails(khuVucKhoID));
}

// Needs no query: the rows of the whole floor are already in m_floorDetails, so the change is
// visible when this returns.
void HSKho2Screen::chooseRoom(const QString &room)
{
    m_selectedRoom = room;
    filterDetailsByRoom();
}

// The editor list is read from the settings at each call instead of being kept in a member, so
// this class holds no copy that could go stale.
bool HSKho2Screen::userHasPermission(const std::optional<QString> &khoHangID) const
{
    return userMayEdit(m_username, khoHangID, vx::Settings::current().value(QStringLiteral("warehouseMapEditors")));
}

void HSKho2Screen::notify(const QString &text, const QColor &colour, int ms)
{
    // Without a navigator above this widget the message is dropped silently.
    if (vx::Navigator *nav = vx::Navigator::of(this))
        nav->showSnackBar(text, colour, ms);
}

void HSKho2Screen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column count depends on the window size, so the grid layout has to be rebuilt here.
    refresh();
}

// Copies the whole state into the widgets and rebuilds the grid. It can be called at any time,
// also in the middle of a load, because it derives everything from members and does not change the
// selection. Cells go back to their first row each time, since setLayoutData() forgets the scroll
// positions.
void HSKho2Screen::refresh()
{
    if (!m_body)
        return;
    // Loading wins over an error, and an error over the content. The loaders clear m_errorMessage
    // when they start, so an old error does not return after a successful load.
    if (m_isLoading)
        m_body->setCurrentIndex(0);
    else if (!m_errorMessage.isEmpty()) {
        m_error->setText(m_errorMessage);
        m_body->setCurrentIndex(1);
    } else {
        m_body->setCurrentIndex(2);
    }

    QList<std::pair<QString, QString>> kho;
    // A warehouse without an id is listed under a placeholder text, with an empty string as its
    // id.
    for (const auto &k : m_warehouses)
        kho.append({ k.khoHangID.value_or(QStringLiteral("Không xác định")), k.khoHangID.value_or(QString()) });
    m_warehouseEntries = kui::PickEntries(kho);
    m_warehouseBox->setItems(m_warehouseEntries.texts());
    m_warehouseBox->setValue(m_selectedWarehouse ? m_warehouseEntries.textOf(*m_selectedWarehouse) : QString());
    QStringList floors;
    for (const auto &f : m_floors)
        floors << f.khuVucKhoID.value_or(QStringLiteral("Không xác định"));
    m_floorBox->setItems(floors);
    m_floorBox->setValue(m_selectedFloor.value_or(QString()));
    m_roomBox->setItems(m_rooms);
    m_roomBox->setValue(m_selectedRoom.value_or(QString()));

    m_floorCount->setText(QString::number(m_totalFloors));
    m_roomCount->setText(QString::number(m_totalRooms));
    m_aisleCount->setText(QString::number(m_totalAisles));
    m_warehouseRing->setPercent(m_warehouseCapacity);
    m_floorRing->setPercent(m_floorCapacity);
    m_roomRing->setPercent(m_roomCapacity);

    // Columns follow the size of the top-level window, not of this widget.
    const QWidget *win = window();
    const int columns = gridColumns(win->width(), win->height());
    // A size below 1 in either direction means there is no floor to draw. The grid also gets an
    // empty layout, so no old cells remain in the hidden page.
    if (m_floorSizeX < 1 || m_floorSizeY < 1) {
        m_grid->setLayoutData(GridLayout {});
        m_gridArea->setCurrentIndex(0);
    } else {
        GridLayout layout = layoutGrid(m_filteredDetails, columns);
        // Read before the move below, after which layout no longer holds dependable contents.
        const bool empty = layout.isEmpty();
        m_grid->setLayoutData(std::move(layout));
        m_gridArea->setCurrentIndex(empty ? 0 : 1);
    }
    m_grid->setHighlighted(m_highlightedPosition);
    Q_EMIT stateChanged();
}

// ---------------------------------------------------------------- hand-off

QCoro::Task<> HSKho2Screen::openProductSearch()
{
    QPointer<HSKho2Screen> self(this);
    vx::Navigator *nav = vx::Navigator::of(this);
    if (!nav)
        co_return;
    auto *page = new ProductSearchScreen(DBHelper::instance(), m_selectedWarehouse);
    const vx::RouteHandle route = nav->push(page);
    // Suspends until the search page returns its result, which may be long after the click; the
    // screen may be gone by then, hence the check that follows.
    const QVariant result = co_await nav->result(route);
    if (!self)
        co_return;
    const QVariantMap back = result.toMap();
    // A result without an area id, such as an empty one, leaves the current selection untouched.
    if (!back.contains(QStringLiteral("khuVucKhoID")) || back.value(QStringLiteral("khuVucKhoID")).isNull())
        co_return;
    const QString area = back.value(QStringLiteral("khuVucKhoID")).toString();
    const QString warehouse = warehouseOfArea(area);
    // Warehouse first, then floor, because loadFloors() resets the floor and selects the first
    // one. If that first floor is already the wanted area, the next test is false and a second
    // load of the same floor is avoided.
    if (m_selectedWarehouse != warehouse) {
        m_selectedWarehouse = warehouse;
        co_await loadFloors(warehouse);
        if (!self)
            co_return;
    }
    if (m_selectedFloor != area) {
        m_selectedFloor = area;
        co_await loadFloorDetails(area);
        if (!self)
            co_return;
    }
    const QList<Location> rows = co_await DBHelper::instance().getKhuVucKhoChiTietByKhuVucKhoID(area);
    if (!self)
        co_return;
    // The cell to highlight is the first row with a non-empty position. With positions of none, ""
    // and "A2", the third row is taken; if no row has one, the floor stays open without a
    // highlight.
    const auto first = std::find_if(rows.begin(), rows.end(),
        [](const Location &l) { return l.viTri && !l.viTri->isEmpty(); });
    if (first == rows.end())
        co_return;
    // The grid holds cells of the selected room only, so the room has to change before the
    // highlight or the cell would not be there to light up. A row without a room keeps the current
    // one.
    if (first->phong && first->phong != m_selectedRoom) {
        m_selectedRoom = first->phong;
        filterDetailsByRoom();
    }
    highlightPosition(*first->viTri);
}

void HSKho2Screen::highlightPosition(const QString &position)
{
    m_highlightedPosition = position;
    refresh();
    notify(QStringLiteral("Vị trí tìm kiếm: ") + position, QColor(0x1E, 0x88, 0xE5), 3000);
    // Tied to the screen: once it is gone the clear has nothing to do.
    QTimer::singleShot(vx::Delay::current().scaled(std::chrono::seconds(3)), this, [this] {
        m_highlightedPosition.reset();
        refresh();
    });
}

// ---------------------------------------------------------------- ring

FillRing::FillRing(int diameter, QWidget *parent) : QWidget(parent), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
}

// Takes a percentage from 0 to 100, while the ring helpers expect a fraction, hence the divisions
// by 100 in text() and paintEvent(). The repaint is scheduled, not done here.
void FillRing::setPercent(double percent)
{
    m_percent = percent;
    update();
}

QString FillRing::text() const
{
    return ringPercentText(m_percent / 100.0);
}

void FillRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double fraction = m_percent / 100.0;
    const QColor colour = bandColor(ringBand(fraction));
    // A pen is centred on its path, so the box is pulled in by half the pen width to keep the
    // stroke inside the widget. For diameter 52 the pen is 5.2 wide and the inset 2.6.
    const double pen = std::max(4.0, m_diameter / 10.0);
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), pen));
    p.drawEllipse(box);
    p.setPen(QPen(colour, pen, Qt::SolidLine, Qt::FlatCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 90 * 16 puts the start at the top, and the negative span runs clockwise: 25 percent gives
    // -1440, a quarter turn. The clamp keeps values above 100 percent at one full circle, while
    // text and colour still use the real value.
    p.drawArc(box, 90 * 16, -int(360 * 16 * std::clamp(fraction, 0.0, 1.0)));
    if (m_diameter < 32)
        return; // a small ring beside its figure carries no text of its own
    QFont f = font();
    f.setPixelSize(std::max(9, m_diameter / 4));
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---------------------------------------------------------------- grid

void paintFillBar(QPainter &p, const QRectF &area, double percent, bool mini)
{
    const QColor colour = bandColor(fillBand(percent));
    QFont f = p.font();
    f.setPixelSize(mini ? 10 : 12);
    f.setBold(true);
    p.setFont(f);
    const double textH = mini ? 12 : 15;
    p.setPen(colour);
    p.drawText(QRectF(area.left(), area.top(), area.width(), textH), Qt::AlignLeft | Qt::AlignVCenter,
        percentText(percent));
    const double track = mini ? 4 : 6;
    const QRectF bar(area.left(), area.top() + textH + 2, area.width(), track);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0xE0, 0xE0));
    p.drawRoundedRect(bar, track / 2, track / 2);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(bar.left(), bar.top(), bar.width() * shownFraction(percent), track), track / 2,
        track / 2);
}

FloorGridView::FloorGridView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("floorGrid"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void FloorGridView::setLayoutData(GridLayout layout)
{
    m_layout = std::move(layout);
    // Scroll offsets are stored by position and belong to the old layout, so they are dropped with
    // it.
    m_firstRow.clear();
    // The preferred height depends on the number of rows, so the surrounding scroll area must ask
    // for it again.
    updateGeometry();
    update();
}

void FloorGridView::setHighlighted(const std::optional<QString> &position)
{
    // refresh() passes the highlight on each run; an unchanged value causes no extra repaint.
    if (m_highlighted == position)
        return;
    m_highlighted = position;
    update();
}

double FloorGridView::cellWidth() const
{
    // Avoids dividing by zero while no layout has been set.
    if (m_layout.columns < 1)
        return 0;
    return (width() - 2.0 * Inset - Gap * (m_layout.columns - 1)) / m_layout.columns;
}

// The single source of cell geometry: painting, wheel handling and clicks all use it, so what is
// drawn and what reacts to the mouse stay aligned.
QRectF FloorGridView::cellRect(int row, int column) const
{
    const double w = cellWidth();
    return { Inset + column * (w + Gap), double(Inset + row * (CellHeight + Gap)), w, double(CellHeight) };
}

int FloorGridView::heightForWidth(int) const
{
    // There is one gap fewer than there are rows, and none for an empty layout. The last 20 pixels
    // are the strip where paintEvent() draws the entrance tab. The width has no influence, because
    // cells have a fixed height.
    return 2 * Inset + m_layout.rows * CellHeight + std::max(0, m_layout.rows - 1) * Gap + 20;
}

QSize FloorGridView::sizeHint() const
{
    return { 600, heightForWidth(600) };
}

void FloorGridView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int row = 0; row < m_layout.rows; ++row)
        for (int column = 0; column < m_layout.columns; ++column)
            if (const GridGroup *g = m_layout.at(row, column))
                paintCell(p, cellRect(row, column), *g);
    // The room outline and the entrance over everything.
    p.setPen(QPen(QColor(0x79, 0x55, 0x48), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(roomWallPath(QSizeF(size())));
    const QRectF tab(width() / 2.0 - 20, height() - 20, 40, 20);
    QPainterPath tabPath;
    // The shape reaches 6 pixels below the clip rectangle, so its lower rounded corners are cut
    // off: the tab is round at the top and flat along the wall.
    tabPath.addRoundedRect(tab.adjusted(0, 0, 0, 6), 6, 6);
    p.save();
    p.setClipRect(tab);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE5, 0x39, 0x35));
    p.drawPath(tabPath);
    p.restore();
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    const QPointF c = tab.center();
    // An upward arrow: the shaft, then two strokes meeting at its tip.
    p.drawLine(QPointF(c.x(), c.y() + 6), QPointF(c.x(), c.y() - 6));
    p.drawLine(QPointF(c.x() - 5, c.y() - 1), QPointF(c.x(), c.y() - 6));
    p.drawLine(QPointF(c.x() + 5, c.y() - 1), QPointF(c.x(), c.y() - 6));
}

void FloorGridView::paintCell(QPainter &p, const QRectF &r, const GridGroup &group) const
{
    const bool lit = m_highlighted && *m_highlighted == group.position;
    const QColor red(0xE5, 0x39, 0x35);
    // shadow, then the card
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? QColor(0xE5, 0x39, 0x35, 70) : QColor(0, 0, 0, 25));
    p.drawRoundedRect(r.translated(0, 2), 8, 8);
    p.setBrush(Qt::white);
    p.setPen(QPen(lit ? red : QColor(0x90, 0xCA, 0xF9), lit ? 2 : 1));
    p.drawRoundedRect(r, 8, 8);

    QFont badge = p.font();
    badge.setPixelSize(10);
    badge.setBold(lit);
    p.setFont(badge);
    const QFontMetricsF bm(badge);
    // The badge is as wide as its text plus 4 pixels on either side and grows leftwards from the
    // top right corner.
    const double bw = bm.horizontalAdvance(group.position) + 8;
    const QRectF badgeRect(r.right() - bw - 4, r.top() + 4, bw, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? QColor(0xFF, 0xEB, 0xEE) : QColor(0xE3, 0xF2, 0xFD));
    p.drawRoundedRect(badgeRect, 4, 4);
    p.setPen(lit ? red : QColor(0x15, 0x65, 0xC0));
    p.drawText(badgeRect, Qt::AlignCenter, group.position);

    // The top and bottom margins, 20 and 4, are the 24 that visibleRows() subtracts from
    // CellHeight; change both together or rows will be cut off or missing.
    const QRectF inner = r.adjusted(6, 20, -6, -4);
    const auto shelves = groupByShelf(group.locations);
    const int rows = cellRows(group);
    const int fit = visibleRows(group);
    // The stored offset is limited again here, so painting never starts past the last full view,
    // even when there are no rows.
    const int first = std::clamp(firstRow(group.position), 0, std::max(0, rows - fit));
    const bool scrolls = rows > fit;
    // Room at the right for the scroll mark.
    const double barRight = scrolls ? inner.right() - 6 : inner.right();
    const auto barRect = [&](double y) {
        // Labels take 45 percent of the width and bars begin at 47. With an inner width of 100 the
        // bar runs from 47 to 100, or to 94 when a scroll mark needs the space.
        const double left = inner.left() + inner.width() * 0.47;
        return QRectF(left, y, barRight - left, RowStep - 2);
    };
    const auto paintMark = [&](double top, double height) {
        if (!scrolls)
            return;
        const QRectF track(inner.right() - 3, top, 3, height);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE0, 0xE0, 0xE0));
        p.drawRoundedRect(track, 1.5, 1.5);
        // The thumb covers the visible share of the track and travels the rest. With 6 rows, 3
        // visible and first = 3, it is half the track long and sits at the bottom.
        const double thumb = height * fit / rows;
        p.setBrush(QColor(0x90, 0x90, 0x90));
        p.drawRoundedRect(QRectF(track.left(), top + (height - thumb) * first / std::max(1, rows - fit), 3, thumb), 1.5, 1.5);
    };
    QFont title = p.font();
    title.setPixelSize(12);
    title.setBold(true);
    QFont small = title;
    small.setPixelSize(10);
    small.setBold(false);
    p.save();
    p.setClipRect(inner);
    if (shelves.size() == 1) {
        const auto &[name, levels] = shelves.first();
        p.setFont(title);
        p.setPen(QColor(0x21, 0x21, 0x21));
        const QString text = QFontMetricsF(title).elidedText(QStringLiteral("🪜 ") + name, Qt::ElideRight,
            inner.width());
        p.drawText(QRectF(inner.left(), inner.top(), inner.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, text);
        const auto &firstLevel = levels.first()->tangKe;
        // The first level decides for the whole shelf, as in listsLevels(). Both tests must agree,
        // or the row counts would not match what is painted.
        if (!firstLevel || *firstLevel == QStringLiteral("Chung")) {
            paintFillBar(p, QRectF(inner.left(), inner.top() + 22, inner.width(), 24), fillPercent(levels), false);
        } else {
            // The shelf title takes up the first row, so the levels start one step lower;
            // visibleRows() allows for this with its top value.
            double y = inner.top() + RowStep;
            for (int i = first; i < std::min<int>(rows, first + fit); ++i) {
                const LocationRef &l = levels.at(i);
                p.setFont(small);
                p.setPen(QColor(0x42, 0x42, 0x42));
                const QString label = l->tangKe.value_or(QStringLiteral("Tầng ?"));
                p.drawText(QRectF(inner.left(), y, inner.width() * 0.45, RowStep - 2), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetricsF(small).elidedText(label, Qt::ElideRight, inner.width() * 0.45));
                // A level's dungTich is used directly as its percentage, and a missing value is
                // drawn as 0.
                paintFillBar(p, barRect(y), double(l->dungTich.value_or(0)), true);
                y += RowStep;
            }
            paintMark(inner.top() + RowStep, fit * RowStep - 2);
        }
    } else {
        double y = inner.top();
        for (int i = first; i < std::min<int>(rows, first + fit); ++i) {
            const auto &[name, levels] = shelves.at(i);
            p.setFont(small);
            p.setPen(QColor(0x21, 0x21, 0x21));
            p.drawText(QRectF(inner.left(), y, inner.width() * 0.45, RowStep - 2), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetricsF(small).elidedText(QStringLiteral("🪜 ") + name, Qt::ElideRight, inner.width() * 0.45));
            paintFillBar(p, barRect(y), fillPercent(levels), true);
            y += RowStep;
        }
        paintMark(inner.top(), fit * RowStep - 2);
    }
    p.restore();
}

namespace {
// A cell of one shelf whose levels are named lists its levels; one of a
// shared place lists its shelves; a "Chung" shelf shows a single bar.
bool listsLevels(const QList<std::pair<QString, Locations>> &shelves)
{
    if (shelves.size() != 1)
        return false;
    const auto &firstLevel = shelves.first().second.first()->tangKe;
    return firstLevel && *firstLevel != QStringLiteral("Chung");
}
} // namespace

// Counts the rows a cell could list: a single shelf with 4 named levels gives 4, a single "Chung"
// shelf gives 1, and three shelves give 3.
int FloorGridView::cellRows(const GridGroup &group)
{
    const auto shelves = groupByShelf(group.locations);
    if (shelves.size() == 1)
        return listsLevels(shelves) ? int(shelves.first().second.size()) : 1;
    return int(shelves.size());
}

int FloorGridView::visibleRows(const GridGroup &group)
{
    const auto shelves = groupByShelf(group.locations);
    const int inner = CellHeight - 24;
    const int top = shelves.size() == 1 ? RowStep : 0;
    if (shelves.size() == 1 && !listsLevels(shelves))
        return 1;
    // Each row is drawn 2 pixels shorter than RowStep, so the last one needs no trailing space;
    // adding 2 before dividing allows for that. At least one row always counts as visible.
    return std::max(1, (inner - top + 2) / RowStep);
}

// Returns true only if the cell really moved. An unknown position, or a cell already at its end,
// gives false, which the wheel handler uses to let the page scroll instead.
bool FloorGridView::scrollCell(const QString &position, int delta)
{
    for (const GridGroup &g : m_layout.groups)
        if (g.position == position) {
            // With 6 rows and 4 visible the offset runs from 0 to 2, so the last view is always
            // full.
            const int most = std::max(0, cellRows(g) - visibleRows(g));
            const int before = firstRow(position);
            const int after = std::clamp(before + delta, 0, most);
            if (after == before)
                return false;
            m_firstRow.insert(position, after);
            update();
            return true;
        }
    return false;
}

// Gives null for points in the gaps and margins as well as for grid places that hold no group, so
// callers must test the result.
const GridGroup *FloorGridView::groupAt(const QPointF &point) const
{
    for (int row = 0; row < m_layout.rows; ++row)
        for (int column = 0; column < m_layout.columns; ++column)
            if (cellRect(row, column).contains(point))
                return m_layout.at(row, column);
    return nullptr;
}

void FloorGridView::wheelEvent(QWheelEvent *event)
{
    const GridGroup *g = groupAt(event->position());
    if (!g || cellRows(*g) <= visibleRows(*g)) {
        event->ignore(); // the page scrolls
        return;
    }
    // One row per notch (120); touchpads send smaller steps that add up.
    m_wheelRest += event->angleDelta().y();
    // Division truncates towards zero, so both directions behave alike: 150 gives one notch and
    // leaves 30, -150 gives minus one and leaves -30.
    const int notches = m_wheelRest / 120;
    m_wheelRest -= notches * 120;
    if (notches == 0) {
        event->accept();
        return;
    }
    // Turning the wheel up gives a positive delta but must show earlier rows, hence the minus
    // sign.
    if (scrollCell(g->position, -notches))
        event->accept();
    else {
        // At the end of the list the remainder is thrown away and the event goes on to the parent,
        // so the surrounding area can take over the scrolling.
        m_wheelRest = 0;
        event->ignore();
    }
}

void FloorGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int row = 0; row < m_layout.rows; ++row)
        for (int column = 0; column < m_layout.columns; ++column)
            if (cellRect(row, column).contains(event->position()))
                if (const GridGroup *g = m_layout.at(row, column)) {
                    // Copies are taken before the signal because g points into m_layout. A slot
                    // that leads to setLayoutData() would replace that layout and leave the
                    // pointer, and references into it, dangling.
                    const QString position = g->position;
                    const Locations locations = g->locations;
                    Q_EMIT cellTapped(position, locations);
                    return;
                }
}

} // namespace vx::warehouse
