#pragma once

// The warehouse look-up screen of the hotel-supply area: one floor of one
// warehouse as a grid of storage positions with their shelves' fill levels,
// fill figures for warehouse, floor and room, the whole-warehouse overview,
// the details of a position (fill-level edits, batches on its shelves,
// batch moves) and the hand-off from the product search.

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QHash>
#include <QWidget>
#include <optional>

#include "hotel/warehouse/hs_kho2_layout.h"
#include "hotel/warehouse/hs_kho_ui.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace vx::ui {
class SearchableDropdown;
}

namespace vx::warehouse {

class FloorGridView;
class FillRing;

// A pending fill-level edit: location id and new level, in the order first edited.
using FillEdit = std::pair<QString, int>;
using FillEdits = QList<FillEdit>;

class HSKho2Screen final : public QWidget {
    Q_OBJECT
public:
    explicit HSKho2Screen(QWidget *parent = nullptr);
    ~HSKho2Screen() override;

    // ---- state
    QString username() const { return m_username; }
    const QList<vx::data::KhoModel> &warehouses() const { return m_warehouses; }
    const QList<vx::data::KhuVucKhoModel> &floors() const { return m_floors; }
    const QStringList &rooms() const { return m_rooms; }
    const Locations &floorDetails() const { return m_floorDetails; }
    const Locations &filteredDetails() const { return m_filteredDetails; }
    std::optional<QString> selectedWarehouse() const { return m_selectedWarehouse; }
    std::optional<QString> selectedFloor() const { return m_selectedFloor; }
    std::optional<QString> selectedRoom() const { return m_selectedRoom; }
    std::optional<QString> highlightedPosition() const { return m_highlightedPosition; }
    std::pair<int, int> floorSize() const { return { m_floorSizeX, m_floorSizeY }; }
    int totalFloors() const { return m_totalFloors; }
    int totalRooms() const { return m_totalRooms; }
    int totalAisles() const { return m_totalAisles; }
    double warehouseCapacity() const { return m_warehouseCapacity; }
    double floorCapacity() const { return m_floorCapacity; }
    double roomCapacity() const { return m_roomCapacity; }
    bool isLoading() const { return m_isLoading; }
    QString errorMessage() const { return m_errorMessage; }
    FloorGridView *gridView() const { return m_grid; }

    // ---- operations
    QCoro::Task<> loadWarehouses();
    QCoro::Task<> loadFloors(QString khoHangID);
    QCoro::Task<> loadFloorDetails(QString khuVucKhoID);
    void filterDetailsByRoom();
    void calculateWarehouseStatistics(const Locations &locations);
    // The drop-downs' choices.
    void chooseWarehouse(const QString &khoHangID);
    void chooseFloor(const QString &khuVucKhoID);
    void chooseRoom(const QString &room);

    bool userHasPermission(const std::optional<QString> &khoHangID) const;
    // Opens the position's details over the map (nothing for an empty group).
    QWidget *showCellDetailsDialog(const QString &position, const Locations &group);
    // Posts the edits one after another; the dialog is already closed.
    QCoro::Task<> saveEditedValues(FillEdits edits, Locations dialogLocations);

    QWidget *showOverviewDialog();
    // Opens the product search and follows a found batch to its position.
    QCoro::Task<> openProductSearch();
    void highlightPosition(const QString &position);

    // The move of a batch onto a shelf (see hs_kho2_transfer.h).
    QWidget *showBatchTransferDialog(const QString &shelf, const Locations &targets);
    QCoro::Task<QList<vx::data::LoHangModel>> fetchAvailableBatchesForTransfer(QString shelf);
    QCoro::Task<> transferBatch(vx::data::LoHangModel batch, Location target);
    // True from a move's start until it has ended (its reload included).
    bool isMoving() const { return m_moving; }

Q_SIGNALS:
    // After every change of what the screen shows.
    void stateChanged();
    void movingChanged(bool moving);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadUsername();
    void refresh();
    void notify(const QString &text, const QColor &colour, int ms = 4000);

    QString m_username;
    QList<vx::data::KhoModel> m_warehouses;
    QList<vx::data::KhuVucKhoModel> m_floors;
    QStringList m_rooms;
    Locations m_floorDetails;
    Locations m_filteredDetails;
    std::optional<QString> m_selectedWarehouse;
    std::optional<QString> m_selectedFloor;
    std::optional<QString> m_selectedRoom;
    std::optional<QString> m_highlightedPosition;
    int m_floorSizeX = 0;
    int m_floorSizeY = 0;
    int m_totalFloors = 0;
    int m_totalRooms = 0;
    int m_totalAisles = 0;
    double m_warehouseCapacity = 0;
    double m_floorCapacity = 0;
    double m_roomCapacity = 0;
    bool m_isLoading = true;
    QString m_errorMessage;

    QStackedWidget *m_body = nullptr;
    QLabel *m_error = nullptr;
    vx::ui::SearchableDropdown *m_warehouseBox = nullptr;
    vx::ui::SearchableDropdown *m_floorBox = nullptr;
    vx::ui::SearchableDropdown *m_roomBox = nullptr;
    QLabel *m_floorCount = nullptr;
    QLabel *m_roomCount = nullptr;
    QLabel *m_aisleCount = nullptr;
    kui::PickEntries m_warehouseEntries;
    bool m_moving = false;
    FillRing *m_warehouseRing = nullptr;
    FillRing *m_floorRing = nullptr;
    FillRing *m_roomRing = nullptr;
    QStackedWidget *m_gridArea = nullptr;
    FloorGridView *m_grid = nullptr;
};

// A ring filled to a fraction with the whole percentage inside.
class FillRing final : public QWidget {
    Q_OBJECT
public:
    explicit FillRing(int diameter, QWidget *parent = nullptr);
    void setPercent(double percent);
    double percent() const { return m_percent; }
    QString text() const;
    QSize sizeHint() const override { return { m_diameter, m_diameter }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    double m_percent = 0;
};

// The floor's positions painted in one view: cards, their shelves' fill
// bars, the room outline and the entrance. A click on a card reports it.
class FloorGridView final : public QWidget {
    Q_OBJECT
public:
    explicit FloorGridView(QWidget *parent = nullptr);
    void setLayoutData(GridLayout layout);
    const GridLayout &layoutData() const { return m_layout; }
    void setHighlighted(const std::optional<QString> &position);
    // The cell rectangle of a grid place.
    QRectF cellRect(int row, int column) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    static constexpr int Gap = 8;
    static constexpr int Inset = 16;
    static constexpr int CellHeight = 96;
    static constexpr int RowStep = 18;
    // A cell's rows (its shelf levels, or its shelves when it holds several),
    // how many fit, and the first one shown: the wheel over a cell scrolls them.
    static int cellRows(const GridGroup &group);
    static int visibleRows(const GridGroup &group);
    int firstRow(const QString &position) const { return m_firstRow.value(position, 0); }
    // Moves the cell's rows by `delta`, within what it holds; answers whether they moved.
    bool scrollCell(const QString &position, int delta);

Q_SIGNALS:
    void cellTapped(const QString &position, const vx::warehouse::Locations &locations);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void paintCell(QPainter &p, const QRectF &r, const GridGroup &group) const;
    double cellWidth() const;
    const GridGroup *groupAt(const QPointF &point) const;

    GridLayout m_layout;
    QHash<QString, int> m_firstRow;
    int m_wheelRest = 0;
    std::optional<QString> m_highlighted;
};

// The fill bar of a cell: p% in the band colour over a grey track.
void paintFillBar(QPainter &p, const QRectF &area, double percent, bool mini);

} // namespace vx::warehouse
