#pragma once

#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

#include "data/models/reports_models.h"
#include "projects/manager/stats_popup.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVariantAnimation;

namespace vx::ui {
class BusyRing;
}

// One report photo over black: fetched when the slide is made, scaled to
// fit whole, with the report's result, date, project, position and details
// over its bottom.
class ReportSlide final : public QWidget {
    Q_OBJECT
public:
    enum class State { Loading, Loaded, Failed };

    explicit ReportSlide(vx::data::TaskHistoryModel report, QWidget *parent = nullptr);
    const vx::data::TaskHistoryModel &report() const { return m_report; }
    State state() const { return m_state; }
    QString placeholderText() const;

Q_SIGNALS:
    void finished(bool loaded);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> fetch();
    void placeOverlay();

    vx::data::TaskHistoryModel m_report;
    State m_state = State::Loading;
    double m_progress = -1;
    QImage m_image;
    QWidget *m_overlay;
    vx::ui::BusyRing *m_ring;
};

// Pages side by side, one filling the view; only the page on screen (and the
// one coming in during a change) exists.
class SlidePager final : public QWidget {
    Q_OBJECT
public:
    explicit SlidePager(QWidget *parent = nullptr);

    void setReports(const QList<vx::data::TaskHistoryModel> *reports);
    int page() const { return m_page; }
    ReportSlide *currentSlide() const { return m_current; }
    bool isAnimating() const;
    // Moves to `page`, sliding over `duration`; `done` runs when it stands.
    void animateTo(int page, std::chrono::milliseconds duration, std::function<void()> done = {});
    // Shows the page at `page` again (its report may have changed).
    void refresh();

Q_SIGNALS:
    // The user turned the page (swipe or arrow key).
    void pageTurned(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    ReportSlide *makeSlide(int page);
    void turnBy(int step);

    const QList<vx::data::TaskHistoryModel> *m_reports = nullptr;
    int m_page = 0;
    QPointer<ReportSlide> m_current;
    QPointer<ReportSlide> m_incoming;
    QVariantAnimation *m_animation;
    std::function<void()> m_settle; // ends the change under way
    std::optional<QPointF> m_pressAt;
};

// The report photos of the local history full screen, newest first, a new
// one every 5 seconds. It downloads the user's history itself when its last
// download is more than 30 minutes old (at opening and every 30 minutes).
class ImageSlideshow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int SlideSeconds = 5;
    static constexpr int SyncSeconds = 1800;
    static constexpr int SlideChangeMs = 800;
    static constexpr int RestartMs = 500;

    explicit ImageSlideshow(QString username, QWidget *parent = nullptr);
    ~ImageSlideshow() override;
    QString username() const { return m_username; }

    static bool isValidImage(const vx::data::TaskHistoryModel &report);
    static bool shouldFilterProject(const std::optional<QString> &boPhan);
    bool shouldSync() const;

    QCoro::Task<> syncData();
    QCoro::Task<> loadImagesData();
    void nextImage();
    void showStatsPopup();

    bool isSyncing() const { return m_syncing; }
    bool isTransitioning() const { return m_transitioning; }
    QString statusText() const { return m_status; }
    int currentIndex() const { return m_index; }
    const QList<vx::data::TaskHistoryModel> &slides() const { return m_slides; }
    const QList<vx::data::TaskHistoryModel> &allReports() const { return m_all; }
    bool slideTimerActive() const;
    bool syncTimerActive() const;
    SlidePager *pager() const { return m_pager; }
    QString counterText() const;

Q_SIGNALS:
    void opened(); // the opening steps are done
    void syncFinished();
    void slideChanged(int index);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> initializeSlideshow();
    QCoro::Task<> checkAndSync();
    void startSyncTimer();
    void startSlideshow();
    void restartSlideshow();
    void rebuild();
    void placeIndicator();
    void showError(const QString &text);
    void showSuccess(const QString &text);

    QString m_username;
    bool m_opened = false;
    bool m_syncing = false;
    bool m_transitioning = false;
    QString m_status;
    QList<vx::data::TaskHistoryModel> m_slides;
    QList<vx::data::TaskHistoryModel> m_all;
    int m_index = 0;
    QTimer *m_slideTimer = nullptr;
    QTimer *m_syncTimer = nullptr;

    QWidget *m_syncBusy = nullptr;
    QLabel *m_note = nullptr;
    QLabel *m_statusBand = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_emptyText = nullptr;
    QPushButton *m_syncNow = nullptr;
    SlidePager *m_pager = nullptr;
    QWidget *m_indicator = nullptr;
    QLabel *m_counter = nullptr;
    QWidget *m_counterBar = nullptr;
};
