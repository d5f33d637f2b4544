#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace vx::ui {
class BusyRing;
}

// One project's photo reporting of today against the daily target.
struct ProjectProgress {
    QString project;
    int photoCount = 0;
    int photoTarget = 15;

    // 0..100
    double percent() const;
    QString percentLabel() const;
    bool isComplete() const { return photoCount >= photoTarget; }
};

// A card of the wall: the project's name on its share of the target.
class ProjectProgressCard final : public QWidget {
    Q_OBJECT
public:
    explicit ProjectProgressCard(ProjectProgress progress, QWidget *parent = nullptr);
    const ProjectProgress &progress() const { return m_progress; }
    QColor color() const;
    QString countText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ProjectProgress m_progress;
};

// Today's photo reporting per project, full screen. It reads the local
// report history (whatever the last download left there) and reloads itself
// every 900 seconds.
class ProjectProgressDashboard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int DailyPhotoTarget = 15;
    static constexpr int ReloadSeconds = 900;

    explicit ProjectProgressDashboard(QWidget *parent = nullptr);
    ~ProjectProgressDashboard() override;

    static QColor progressColor(double percent);
    static int crossAxisCount(int windowWidth);
    static bool shouldFilterProject(const QString &name);
    // "yyyy-MM-ddT00:00:00.000" of the local day of `now`, and 24 hours later.
    static QPair<QString, QString> dayBounds(const QDateTime &now);

    // Reads today's figures; dropped while a load runs.
    QCoro::Task<> loadProjectsData();

    bool isLoading() const { return m_loading; }
    const QList<ProjectProgress> &projects() const { return m_projects; }
    std::optional<QDateTime> lastLoaded() const { return m_lastLoaded; }
    int columnCount() const;
    bool reloadTimerActive() const;
    QList<ProjectProgressCard *> cards() const;

Q_SIGNALS:
    void loadingChanged(bool loading);
    void loadFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> initializeDashboard();
    void startReloadTimer();
    void reloadNow();
    void rebuild();
    void buildCards();
    void layoutCards();
    void placeFloatingButton();

    bool m_opened = false;
    bool m_loading = false;
    QList<ProjectProgress> m_projects;
    std::optional<QDateTime> m_lastLoaded;
    QTimer *m_reloadTimer = nullptr;

    QLabel *m_date = nullptr;
    QLabel *m_summary = nullptr;
    vx::ui::BusyRing *m_spinner = nullptr;
    QLabel *m_clockIcon = nullptr;
    QLabel *m_lastTime = nullptr;
    QStackedWidget *m_stack = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_grid = nullptr;
    QToolButton *m_floating = nullptr;
    QList<ProjectProgressCard *> m_cards;
    QWidget *m_observedWindow = nullptr;
};
