/*
 * Holds the state of a map report widget and declares the steps that load, animate and sync it.
 * The loading and syncing steps are QCoro coroutines, which can suspend and give control back to
 * the Qt event loop. Clicks, timer ticks and other coroutines may therefore run between two of
 * their steps and find the shared floors, zones and dots only partly filled. Flags and optionals
 * record how far the work has come.
 */
#pragma once

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "data/models/maps_models.h"
#include "maps/map_report_logic.h"
#include "maps/map_report_scene.h"

// The header only holds pointers to these classes, so forward declarations are enough; source that
// calls their members must include the full headers.
class QLabel;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVariantAnimation;

namespace vx::maps {
class PanZoomView;
class MapReportStatsPanel;
} // namespace vx::maps

// The live report view of one site map: one floor at a time with its zones
// and a moving dot per work position (green once the position has a map
// report of today), today's statistics beside it, and the downloads of the
// map reports and the map's schedule.
class MapReportScreen final : public QWidget {
    Q_OBJECT
public:
    struct HoverStat {
        QString title;
        QString icon;
        // Already text, so a number has to be formatted before it is stored here.
        QString value;
        QColor color;
        QString futureType;
    };

    MapReportScreen(QString mapUID, QString tenBanDo, QWidget *parent = nullptr);
    ~MapReportScreen() override;

    // Tests: how each new screen makes its random source.
    static void setDotRandomFactory(std::function<std::unique_ptr<vx::maps::DotRandom>()> factory);

    QString mapUID() const { return m_mapUID; }
    QString tenBanDo() const { return m_tenBanDo; }
    bool isLoading() const { return m_loading; }
    QString statusText() const { return m_status; }
    const std::optional<vx::data::MapListModel> &mapRecord() const { return m_map; }
    const QList<vx::data::MapFloorModel> &floors() const { return m_floors; }
    std::optional<QString> selectedFloor() const { return m_selectedFloor; }
    bool statsShown() const { return m_statsShown; }
    bool isSyncing() const { return m_syncing; }
    bool isSetUp() const { return m_setUpDone; }
    const vx::maps::SyncPeriods &periods() const { return m_periods; }
    const QList<HoverStat> &hoverStats() const { return m_hoverStats; }
    bool hoverStatsLoaded() const { return m_hoverStatsLoaded; }
    // Hands out the live dots, not a copy: a caller's change takes effect at once and does not
    // itself trigger a redraw.
    vx::maps::DotsByZone &dots() { return m_dots; }
    const QHash<QString, QList<vx::data::MapZoneModel>> &zonesOfFloors() const
    {
        return m_zonesOfFloors;
    }
    vx::maps::ReportMapScene *scene() const { return m_scene; }
    vx::maps::PanZoomView *view() const { return m_view; }
    vx::maps::MapReportStatsPanel *statsPanel() const { return m_panel; }
    QToolButton *statsButton() const { return m_statsButton; }
    QToolButton *syncButton() const { return m_syncButton; }
    QWidget *chipRow() const { return m_chips; }
    QString mapViewText() const;
    int movementStarts() const { return m_movementStarts; }
    bool isMoving() const;
    int redrawCount() const { return m_redraws; }

    QCoro::Task<> loadMapData();
    // Calling a task does not mean it has finished. Code that needs the result must co_await it,
    // and not read floors() straight after the call.
    QCoro::Task<> loadFloors();
    void handleFloorChange(const QString &floorUID);
    QCoro::Task<> preloadZones();
    void startDotMovement();
    void stopDotMovement();
    // One tick of each timer; the step answers whether it asked for a redraw.
    bool stepDots();
    void retargetDots();
    void setStatsShown(bool shown);
    QCoro::Task<> loadHoverStats();
    QCoro::Task<> checkAndPerformAutoSync();
    QCoro::Task<> syncMapReports();
    QCoro::Task<> refreshAfterSync();

    QCoro::Task<> showZoneInfo(vx::data::MapZoneModel zone);
    // Taken by value because a coroutine keeps its own copy of such parameters; a reference could
    // dangle once the caller's string is gone after a suspension.
    QCoro::Task<> showPositionChecklist(QString positionName);
    void showReportDetails(const QVariantMap &report);
    void openImage(const QString &address);

Q_SIGNALS:
    void statusChanged(QString text);
    void syncFinished(bool ok);

protected:
    // QWidget::event() dispatches to the specific handlers, so events not fully dealt with here
    // must still be passed on to it.
    bool event(QEvent *event) override;

private:
    // Kept apart from the constructor, which cannot be a coroutine. The object therefore exists
    // before this work is done, and m_setUpDone starts out false.
    QCoro::Task<> setUp();
    QCoro::Task<> loadFloorsThenDots();
    QCoro::Task<> loadLayerZones();
    QCoro::Task<> syncChecklist();
    void setStatus(const QString &text);
    void snack(const QString &text, bool error = false);
    void redraw();
    void rebuildChips();
    // Returns a copy, so editing the result leaves m_floors unchanged; check for a value before
    // using it.
    std::optional<vx::data::MapFloorModel> currentFloor() const;

    QString m_mapUID;
    QString m_tenBanDo;
    std::optional<vx::data::MapListModel> m_map;
    QList<vx::data::MapFloorModel> m_floors;
    std::optional<QString> m_selectedFloor;
    bool m_loading = false;
    QString m_status;
    bool m_statsShown = true;
    bool m_syncing = false;
    bool m_setUpDone = false;
    std::optional<QDateTime> m_lastSync;
    vx::maps::SyncPeriods m_periods;
    QList<HoverStat> m_hoverStats;
    // An empty list alone cannot tell "not loaded yet" from "loaded, nothing to show".
    bool m_hoverStatsLoaded = false;

    vx::maps::DotsByZone m_dots;
    // For a missing key value() gives an empty list, just as for a floor stored with no zones;
    // contains() tells the two apart.
    QHash<QString, QList<vx::data::MapZoneModel>> m_zonesOfFloors;
    std::unique_ptr<vx::maps::DotRandom> m_random;
    QTimer *m_stepTimer = nullptr;
    QTimer *m_retargetTimer = nullptr;
    int m_movementStarts = 0;
    int m_redraws = 0;
    quint64 m_layerGeneration = 0;

    QToolButton *m_statsButton = nullptr;
    QToolButton *m_syncButton = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_busyStatus = nullptr;
    QLabel *m_statusLine = nullptr;
    QStackedWidget *m_mapStack = nullptr;
    QLabel *m_mapMessage = nullptr;
    QLabel *m_mapTitle = nullptr;
    QWidget *m_chips = nullptr;
    vx::maps::PanZoomView *m_view = nullptr;
    vx::maps::ReportMapScene *m_scene = nullptr;
    vx::maps::MapReportStatsPanel *m_panel = nullptr;
    QVariantAnimation *m_panelAnimation = nullptr;
};
