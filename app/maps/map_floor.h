#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

#include "data/models/maps_models.h"
#include "maps/floor_dialog.h"
#include "maps/zone_editor.h"

class QLabel;
class QPixmap;
class QPropertyAnimation;
class QStackedWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;

// The editor of one site map: its floors (with plan upload) and the zones
// drawn on them. Every change goes to the backend first and into the local
// table only after the backend has accepted it.
class MapFloorScreen final : public QWidget {
    Q_OBJECT
public:
    enum Tab { FloorsTab = 0, ZonesTab = 1 };

    MapFloorScreen(QString mapUID, QString tenBanDo, QWidget *parent = nullptr);

    QString mapUID() const { return m_mapUID; }
    bool isBusy() const { return m_busy; }
    QString statusText() const { return m_status; }
    const QList<vx::data::MapFloorModel> &floors() const { return m_floors; }
    std::optional<QString> selectedFloor() const { return m_selectedFloor; }
    QSet<QString> shownFloors() const { return m_shown; }
    std::optional<QString> selectedZone() const { return m_selectedZone; }
    const std::optional<vx::data::MapListModel> &mapRecord() const { return m_map; }
    int currentTab() const;
    void setCurrentTab(int tab);
    // The zones page is sliding in after a floor card was tapped.
    bool isTabAnimating() const;
    QWidget *tabSlide() const { return m_slideStrip; }
    QToolButton *addButton() const { return m_add; }
    vx::maps::PanZoomView *preview() const { return m_view; }
    vx::maps::EditorMapScene *scene() const { return m_scene; }

    QCoro::Task<> loadMapData();
    QCoro::Task<> loadFloors();

    // What the floating button does on the tab shown.
    void pressAdd();
    void selectFloorCard(const QString &floorUID);
    void tapFloorChip(const QString &floorUID);
    void showAddZoneDialog();
    void showZoneDetails(const vx::data::MapZoneModel &zone);
    void confirmDeleteFloor(const vx::data::MapFloorModel &floor);
    void confirmDeleteZone(const vx::data::MapZoneModel &zone);
    void showEditFloorDialog(const vx::data::MapFloorModel &floor);

    QCoro::Task<> createFloor(vx::maps::FloorInput input);
    QCoro::Task<> updateFloor(vx::data::MapFloorModel floor, vx::maps::FloorInput input);
    QCoro::Task<> deleteFloor(vx::data::MapFloorModel floor);
    QCoro::Task<> createZone(vx::data::MapFloorModel floor, vx::maps::ZoneInput input);
    QCoro::Task<> deleteZone(vx::data::MapZoneModel zone);

Q_SIGNALS:
    void redrawn();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void setBusy(bool busy, const QString &status);
    void fail(const QString &snackPrefix, const QString &error);
    void snack(const QString &text, bool error = false);
    void redraw();
    void rebuildFloorsTab();
    void rebuildZonesTab();
    // Reads the zones of these floors into the preview's copy, once per
    // change of the floors or zones (not per redraw).
    void readZones(const QStringList &floorUIDs);
    QCoro::Task<> readFloorZones(QString floorUID, quint64 token);
    void showPreviewFloors();
    void showAddFloorDialog();
    void slideToZones(const QPixmap &from);

    QString m_mapUID;
    QString m_tenBanDo;
    std::optional<vx::data::MapListModel> m_map;
    QList<vx::data::MapFloorModel> m_floors;
    std::optional<QString> m_selectedFloor;
    QSet<QString> m_shown;
    std::optional<QString> m_selectedZone;
    bool m_busy = false;
    QString m_status;
    QHash<QString, QList<vx::data::MapZoneModel>> m_zones; // by floor, as last read
    QHash<QString, quint64> m_zoneReads;                  // floors being read, by token
    quint64 m_zoneToken = 0;

    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_busyStatus = nullptr;
    QLabel *m_statusLine = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_floorsPage = nullptr;
    QVBoxLayout *m_floorsList = nullptr;
    QWidget *m_zonesPage = nullptr;
    QLabel *m_zonesEmpty = nullptr;
    QWidget *m_previewHolder = nullptr;
    QLabel *m_previewTitle = nullptr;
    QWidget *m_chipRow = nullptr;
    vx::maps::PanZoomView *m_view = nullptr;
    vx::maps::EditorMapScene *m_scene = nullptr;
    QToolButton *m_add = nullptr;
    QPointer<QPropertyAnimation> m_tabSlide;
    QPointer<QWidget> m_slideStrip;
};
