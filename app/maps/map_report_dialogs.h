#pragma once

// The dialogs the report map opens from its zones and dots: the zone's
// figures, positions and reports; a position's photos and checklist; one
// report's details; and the photo viewer page.

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include "data/models/maps_models.h"
#include "maps/map_report_logic.h"
#include "ui/barrier_dialog.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vx::projects {
class PaintedRowsView;
}

namespace vx::maps {

// Positions with a report today first, then by name in character-code order.
QList<data::MapPositionModel> orderPositions(QList<data::MapPositionModel> positions,
    const QHash<QString, QList<QVariantMap>> &reports, const QString &today);
// Each named position's map reports, newest first.
QCoro::Task<QHash<QString, QList<QVariantMap>>> positionReportsMap(
    QList<data::MapPositionModel> positions);

class ZoneInfoDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    ZoneInfoDialog(
        data::MapZoneModel zone, QString floorUID, QString mapUID, QWidget *parent = nullptr);

    // Reads positions, figures and reports, each filling its own part.
    QCoro::Task<> load();

    QString titleText() const;
    QString badgeText() const;
    QString reportCountText() const;
    QString averageText() const;
    QString areaText() const;
    // Names of the listed positions, in order.
    QStringList positionNames() const { return m_names; }
    bool positionsLoaded() const { return m_positionsLoaded; }
    bool reportsLoaded() const { return m_reportsLoaded; }
    // The text of every label of the dialog, then of the list's shown rows.
    QString contentText() const;
    // The positions and their unfolded reports, painted as the rows of one
    // list: a position's row has the hit areas "expand" and "schedule"
    // ("Xem lịch"); null until the reports are read.
    vx::projects::PaintedRowsView *positionList() const;
    // The list row of `position`, or of its report `report` (-1 for the
    // position itself); -1 when that row is not shown (folded).
    int listRow(int position, int report = -1) const;

Q_SIGNALS:
    void checklistRequested(QString positionName);
    void reportTapped(QVariantMap report);

private:
    QCoro::Task<> loadCount();
    QCoro::Task<> loadAverage();
    QCoro::Task<> loadPositions();
    void fitToContent();
    void fillPositions(const QList<data::MapPositionModel> &positions,
        const QHash<QString, QList<QVariantMap>> &reports);

    data::MapZoneModel m_zone;
    QString m_floorUID;
    QString m_mapUID;
    QLabel *m_title = nullptr;
    QLabel *m_badge = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_average = nullptr;
    QLabel *m_area = nullptr;
    QLabel *m_heading = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_waiting = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QStringList m_names;
    QPointer<vx::projects::PaintedRowsView> m_positions;
    bool m_positionsLoaded = false;
    bool m_reportsLoaded = false;
};

class PositionChecklistDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    PositionChecklistDialog(QString positionName, QList<QVariantMap> checklist, QStringList photos,
        QWidget *parent = nullptr);
    QString contentText() const;
    // The photos, painted in one strip; null without photos.
    QWidget *photoStrip() const { return m_photos; }
    // Where photo `i` is drawn in the strip.
    QRect photoRect(int i) const;

Q_SIGNALS:
    void imageRequested(QString address);

private:
    QWidget *m_photos = nullptr;
};

class ReportDetailsDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    ReportDetailsDialog(QVariantMap report, QWidget *parent = nullptr);
    QCoro::Task<> load();
    QString contentText() const;
    QWidget *photo() const { return m_photo; }

Q_SIGNALS:
    void imageRequested(QString address);

private:
    QVariantMap m_report;
    QLabel *m_reporter = nullptr;
    QLabel *m_role = nullptr;
    QWidget *m_photo = nullptr;
};

// A full page over black: the photo fitted to the page, zoomable 0.5–4×.
class ReportImagePage final : public QWidget {
    Q_OBJECT
public:
    explicit ReportImagePage(QString address, QWidget *parent = nullptr);
    QCoro::Task<> load();
    QString messageText() const;
    bool isLoaded() const { return !m_image.isNull(); }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_address;
    QImage m_image;
    double m_zoom = 1.0;
    QWidget *m_canvas = nullptr;
    QLabel *m_message = nullptr;
};

} // namespace vx::maps
