#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "data/models/requests_models.h"
#include "projects/requests/request_board.h"

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vx::ui {
class PageHeader;
}

namespace vx::requests {

class CardGrid;

// The request dashboard of administrators and customers: the profile of the
// signed-in account, the requests it sees grouped by week with their job
// counts and deadlines, and the other accounts of the service. It only reads
// the local tables. Administrators confirm waiting requests from the cards.
class RequestDashboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int TopBarHeight = 70;

    // `withConfirm`: cards of waiting requests carry "Xác nhận" for an
    // account whose role is exactly "Admin".
    explicit RequestDashboard(bool withConfirm, QWidget *parent = nullptr);

    bool hasConfirm() const { return m_withConfirm; }
    bool isLoading() const { return m_loading; }
    QString username() const { return m_username; }
    const std::optional<BriskoTaiKhoanModel> &profile() const { return m_profile; }
    const QList<BriskoTaiKhoanModel> &accounts() const { return m_accounts; }
    const QList<BriskoYeuCauModel> &requests() const { return m_board.requests; }
    const QList<WeekGroup> &weeks() const { return m_board.weeks; }
    // Every local job, as last read.
    const QList<BriskoCongViecModel> &jobs() const { return m_jobs; }
    JobStats jobStats(const std::optional<QString> &giaoViecID) const
    {
        return m_board.jobs.stats(giaoViecID);
    }
    int avatarNumber() const { return m_avatar; }
    bool showsOtherUsers() const { return m_otherUsers; }
    void setShowsOtherUsers(bool on);

    ui::PageHeader *header() const { return m_header; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *databaseButton() const { return m_database; }
    QList<CardGrid *> grids() const;

    // Reads the accounts, the profile, the jobs and the requests again.
    QCoro::Task<> reload();

Q_SIGNALS:
    // A load finished and the screen shows its result.
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> loadUsername();
    QCoro::Task<> loadUserProfile();
    QCoro::Task<> loadWorkRequests();
    QCoro::Task<> showDatabaseCounts();
    QCoro::Task<> createRequest();

    void rebuild();
    void updateTopBar();
    QWidget *buildProfileCard();
    QWidget *buildTabSwitch();
    QWidget *buildRequestsTab();
    QWidget *buildOtherUsersTab();
    QWidget *buildEmptyState();
    QWidget *buildWeekSection(const WeekGroup &group, qint64 now);
    QWidget *buildCard(const BriskoYeuCauModel &request, qint64 now);
    void showAccount(const BriskoTaiKhoanModel &account);

    const bool m_withConfirm;
    QString m_username;
    std::optional<BriskoTaiKhoanModel> m_profile;
    bool m_loading = true;
    int m_avatar = 0;
    bool m_otherUsers = false;
    QList<BriskoTaiKhoanModel> m_accounts;
    QList<BriskoYeuCauModel> m_allRequests;
    QList<BriskoCongViecModel> m_jobs;
    Board m_board;

    ui::PageHeader *m_header = nullptr;
    QLabel *m_avatarLabel = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLabel *m_roleLabel = nullptr;
    QToolButton *m_refresh = nullptr;
    QToolButton *m_database = nullptr;
    QVBoxLayout *m_body = nullptr;
    QPointer<QWidget> m_content;
};

// The grid of one week's cards: columns by the window's width, cells 1.8
// times as wide as high, 12 apart; it takes the height its rows need.
class CardGrid final : public QWidget {
    Q_OBJECT
public:
    explicit CardGrid(QWidget *parent = nullptr);
    void addCard(QWidget *card);
    int columns() const;
    QList<QWidget *> cards() const { return m_cards; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    void relayout();

    static constexpr int Spacing = 12;
    static constexpr double Aspect = 1.8;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QList<QWidget *> m_cards;
};

} // namespace vx::requests
