#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QWidget>
#include <optional>

#include "core/report_figures.h"

class FloatingDraggableIcon;
class QLabel;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolButton;

namespace vx::platform {
class MediaPlayer;
}
namespace vx::ui {
class PageHeader;
class VideoView;
} // namespace vx::ui

namespace vx::director {

class DirectorAnalyticsTab;
class DirectorImagesTab;

// The analytics query of the chosen range, department and topic: rows in
// table order ("Tất cả" adds no condition).
struct HistoryQuery {
    QString sql;
    QVariantList args;
};
HistoryQuery historyQuery(
    const QString &start, const QString &end, const QString &boPhan, const QString &phanLoai);

// Director2's move of the department selection after a list load: the
// selection when it is not "Tất cả"; else the configured department when
// listed, else the first department, else "Tất cả".
QString preselectedDepartment(
    const QString &selected, const QStringList &list, const QString &configured);

} // namespace vx::director

// The director dashboards' common screen: keeps projectlist, stafflist and
// taskhistory current for the signed-in user (at opening, every 1,800 s and
// on the two header buttons) and derives the filter lists and the analytics
// rows from them. ProjectDirectorScreen and ProjectDirector2Screen differ only
// in their history path and Director2's own department selection.
class DirectorScreen : public QWidget {
    Q_OBJECT
public:
    struct Variant {
        const char *historyPath;
        bool preselectsDepartment;
    };
    static QString all() { return QStringLiteral("Tất cả"); }
    // Setting: the department ProjectDirector2Screen selects by itself.
    static constexpr auto PreselectedBoPhanKey = "preselectedBoPhan";
    // The periodic download and the pause between the two downloads.
    static constexpr int SyncIntervalSeconds = 1800;
    static constexpr int HistoryDelaySeconds = 3;

    ~DirectorScreen() override;

    // The downloads; each runs once at a time and never throws.
    QCoro::Task<> loadProjects();
    QCoro::Task<> loadHistory();
    // The filter lists and the analytics query, from the local tables; never throw.
    QCoro::Task<> loadBoPhanList();
    QCoro::Task<> loadPhanLoaiList();
    QCoro::Task<> loadDateRange();
    QCoro::Task<> loadTaskHistoryData();
    // The recent images of the current filters: the kept list when nothing
    // changed within 5 whole minutes; dropped while a query runs.
    QCoro::Task<> loadRecentImages();
    // The project download now, the history download 3 s later (a pending
    // start is replaced).
    void triggerSyncSequence();

    // Screen state.
    QString title() const;
    QString historyPath() const { return QString::fromLatin1(m_variant.historyPath); }
    bool isLoadingProjects() const { return m_isLoadingProjects; }
    bool isLoadingHistory() const { return m_isLoadingHistory; }
    bool isVideoReady() const { return m_isVideoReady; }
    bool needsImageReload() const { return m_needsImageReload; }
    QString syncStatus() const { return m_syncStatus; }
    QStringList boPhanList() const { return m_boPhanList; }
    QStringList phanLoaiList() const { return m_phanLoaiList; }
    QString selectedBoPhan() const { return m_selectedBoPhan; }
    QString selectedPhanLoai() const { return m_selectedPhanLoai; }
    std::optional<QString> startDate() const { return m_startDate; }
    std::optional<QString> endDate() const { return m_endDate; }
    QList<QVariantMap> taskHistoryData() const { return m_taskHistoryData; }
    QStringList chartKeys() const { return m_chartKeys; }
    bool historyStartPending() const;
    // The figures of the current records list, kept until the list changes.
    const vx::ReportFigures &figures() const;
    // Counts the replacements of the records list.
    int taskHistoryGeneration() const { return m_taskHistoryGeneration; }

    // The filters, as the filter bars set them.
    void setSelectedBoPhan(const QString &boPhan);
    void setSelectedPhanLoai(const QString &phanLoai);
    void setDateRange(const std::optional<QString> &start, const std::optional<QString> &end);
    void setStartDate(const QString &day);
    void setEndDate(const QString &day);

    QList<QVariantMap> recentImages() const { return m_recentImages; }
    QList<QVariantMap> cachedImages() const { return m_cachedImages; }
    QDateTime lastImageLoad() const { return m_lastImageLoad; }
    bool isLoadingImages() const { return m_isLoadingImages; }
    // Counts the changes of the photo area (list or loading state).
    int imagesGeneration() const { return m_imagesGeneration; }

    // The details behind an overview card, in a dialog over the screen.
    void showStatDetails(const QString &title, const QColor &colour);
    // The photo actions: the details dialog; saving through the share sheet;
    // handing the photo to the assistant. The two downloads never throw.
    void showImageDetailsDialog(const QVariantMap &record);
    QCoro::Task<> saveImageToDevice(QString address);
    QCoro::Task<> downloadAndProcessImageWithAI(QString address);
    void startSaveImage(const QString &address);
    void startImageToAI(const QString &address);
    // A snack bar in the default colours.
    void showPlainMessage(const QString &text);
    // A department picked in the statistic details: both tabs follow it.
    void selectDepartmentFromDetails(const QString &boPhan);

    // The widgets.
    QToolButton *projectButton() const { return m_projectButton; }
    QToolButton *historyButton() const { return m_historyButton; }
    QTabBar *tabBar() const { return m_tabs; }
    QLabel *statusLabel() const { return m_statusLabel; }
    vx::director::DirectorAnalyticsTab *analyticsTab() const { return m_analytics; }
    vx::director::DirectorImagesTab *imagesTab() const { return m_images; }
    FloatingDraggableIcon *assistantIcon() const { return m_assistant; }
    vx::platform::MediaPlayer *appBarPlayer() const;

Q_SIGNALS:
    void syncStatusChanged(const QString &text);
    void taskHistoryDataChanged();
    void filtersChanged();
    // A records reload and an images reload have started.
    void taskHistoryReloadStarted();
    void recentImagesReloadStarted();
    void statDetailsRequested(const QString &title, const QColor &colour);

protected:
    DirectorScreen(Variant variant, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void initState();
    QCoro::Task<> initScreen();
    void initAppBarVideo();
    void onVideoFailed(const QString &error);
    void markVideoPlaying();
    void buildFrame();
    QWidget *buildAnalyticsTab();
    void redraw();
    void setSyncStatus(const QString &text);
    void showMessage(const QString &text, bool success);
    void onUsernameChanged();
    QString username() const;

    Variant m_variant;
    bool m_started = false;
    bool m_isVideoReady = false;
    bool m_isLoadingProjects = false;
    bool m_isLoadingHistory = false;
    bool m_needsImageReload = true;
    bool m_videoFailed = false;
    QString m_syncStatus;
    QList<QVariantMap> m_taskHistoryData;
    std::optional<QString> m_startDate;
    std::optional<QString> m_endDate;
    QString m_selectedBoPhan;
    QStringList m_boPhanList;
    QString m_selectedPhanLoai;
    QStringList m_phanLoaiList;
    QStringList m_chartKeys;
    QList<QVariantMap> m_recentImages;
    QList<QVariantMap> m_cachedImages;
    QDateTime m_lastImageLoad;
    bool m_isLoadingImages = false;
    int m_imagesGeneration = 0;
    int m_queryGeneration = 0;
    int m_taskHistoryGeneration = 0;
    mutable std::optional<vx::ReportFigures> m_figures;
    mutable int m_figuresGeneration = -1;
    QString m_shownUser;

    QTimer *m_syncTimer = nullptr;
    QTimer *m_historyTimer = nullptr;
    QPointer<vx::platform::MediaPlayer> m_player;

    QWidget *m_appBar = nullptr;
    QWidget *m_placeholder = nullptr;
    vx::ui::VideoView *m_video = nullptr;
    QWidget *m_overlay = nullptr;
    vx::ui::PageHeader *m_header = nullptr;
    QToolButton *m_projectButton = nullptr;
    QToolButton *m_historyButton = nullptr;
    QTabBar *m_tabs = nullptr;
    QLabel *m_statusLabel = nullptr;
    QStackedWidget *m_pages = nullptr;
    vx::director::DirectorAnalyticsTab *m_analytics = nullptr;
    vx::director::DirectorImagesTab *m_images = nullptr;
    FloatingDraggableIcon *m_assistant = nullptr;
};
