#pragma once

// The read-only sheets of the request dashboards: one request with its jobs,
// and one job with its results and photos, built from the rows the
// dashboard holds when they open; and the full-screen photo viewer.

#include <QColor>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "data/models/requests_models.h"
#include "ui/barrier_dialog.h"

class QWidget;

namespace vx::ui {
class BottomSheet;
class NetworkImage;
} // namespace vx::ui

namespace vx::requests {

// "dd/MM/yyyy HH:mm" of an ISO moment; none for absent or empty text; text
// that is no moment unchanged.
std::optional<QString> formatDateTime(const std::optional<QString> &text);
// "2h 5m" / "59m" from start to end; none when either is no moment.
std::optional<QString> calculateWorkDuration(
    const std::optional<QString> &start, const std::optional<QString> &end);

// A job's shown state, from its photos: after photo → done, before photo →
// running, otherwise not started.
QString taskStatusText(const BriskoCongViecModel &job);
QColor taskStatusColor(const BriskoCongViecModel &job);

QWidget *buildRequestDetailsTab(const BriskoYeuCauModel &request);
// The request's jobs in list order, painted cards; `onTap` gets the tapped one.
QWidget *buildJobsListTab(const BriskoYeuCauModel &request, const QList<BriskoCongViecModel> &jobs,
    std::function<void(const BriskoCongViecModel &)> onTap);
QWidget *buildTaskJobDetailsTab(const BriskoCongViecModel &job, const BriskoYeuCauModel &request);
QWidget *buildTaskSubmissionResultsTab(const BriskoCongViecModel &job);
QWidget *buildRatingItem(qint64 rating);

// The sheets open over `dashboard`'s navigator and are returned open.
ui::BottomSheet *showWorkRequestDetails(QWidget *dashboard, const BriskoYeuCauModel &request,
    const QList<BriskoYeuCauModel> &displayedRequests, const QList<BriskoCongViecModel> &jobs);
ui::BottomSheet *showTaskDetailsFromAdmin(QWidget *dashboard, const BriskoCongViecModel &job,
    const QList<BriskoYeuCauModel> &displayedRequests);

// Black full-screen viewer: the photo fitted whole, zoomed with the wheel
// (1× to 5×) and panned by dragging.
class ImageViewerDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    ImageViewerDialog(const QString &address, const QString &label, QWidget *parent = nullptr);
    ui::NetworkImage *image() const;
    double zoom() const;
    void setZoom(double zoom);
    QPointF pan() const;
    void panBy(QPointF delta);

protected:
    void showEvent(QShowEvent *event) override;

private:
    class ZoomView *m_view;
};

ImageViewerDialog *showFullScreenImage(QWidget *from, const QString &address, const QString &label);

} // namespace vx::requests
