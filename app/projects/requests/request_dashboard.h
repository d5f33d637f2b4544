#pragma once

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "data/models/requests_models.h"
#include "projects/card_list.h"
#include "projects/requests/request_board.h"

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vx::ui {
class PageHeader;
}

namespace vx::requests {

class AccountListView;
class RequestBoardView;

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
    // The painted week list and account list, while shown.
    RequestBoardView *board() const { return m_boardView; }
    AccountListView *accountList() const { return m_accountView; }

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
    QPointer<RequestBoardView> m_boardView;
    QPointer<AccountListView> m_accountView;
};

// The week sections of the requests tab, painted: one row per week heading
// and per line of cards. Columns follow the window's width, cells are 1.8
// times as wide as high, 12 apart.
class RequestBoardView final : public projects::PaintedRowsView {
public:
    struct Week {
        QString title; // "Tuần 13/05 - 19/05/2024"
        QStringList chips; // "Tổng: 3", "Đang làm: 3", "Hoàn thành: 3"
        int first = 0; // its first card
        int count = 0;
    };
    struct Card {
        BriskoYeuCauModel request;
        RequestCardFace face;
    };

    explicit RequestBoardView(QWidget *parent = nullptr);
    void setBoard(QList<Week> weeks, QList<Card> cards);
    const QList<Week> &weekList() const { return m_weeks; }
    const QList<Card> &cards() const { return m_cards; }
    int columns() const;
    // Where card `card` and its "Xác nhận" are drawn, in the viewport.
    QRect cardRect(int card) const;
    QRect confirmRect(int card) const;
    // Lays the cards out again for the window's present width.
    void relayout();
    // The card a tap on `row` at `area` names, and whether it hit "Xác nhận".
    std::pair<int, bool> cardOf(int row, const QString &area) const;

    static constexpr int Spacing = 12;
    static constexpr double Aspect = 1.8;

protected:
    // The columns follow the window: lay out again whenever the view's size or visibility changes.
    void resizeEvent(QResizeEvent *event) override
    {
        PaintedRowsView::resizeEvent(event);
        relayout();
    }
    void showEvent(QShowEvent *event) override
    {
        PaintedRowsView::showEvent(event);
        relayout();
    }

private:
    struct Row {
        int week = 0;
        int first = -1; // -1: the week's heading
        int count = 0;
    };
    int rowHeightAt(int row, int width) const;
    int cellHeight(int width) const;
    void paintHeading(QPainter &p, const Week &week, const QRect &rect) const;
    void paintCard(QPainter &p, const Card &card, const QRect &rect) const;
    QRect cellRect(const QRect &row, int column) const;

    QList<Week> m_weeks;
    QList<Card> m_cards;
    QList<Row> m_rows;
    int m_columns = 1;
};

// The other accounts of the service, painted, one row each.
class AccountListView final : public projects::PaintedRowsView {
public:
    struct Entry {
        BriskoTaiKhoanModel account;
        int avatar = 0; // its place in the whole account list, modulo 21
    };
    explicit AccountListView(QWidget *parent = nullptr);
    void setEntries(QList<Entry> entries);
    const QList<Entry> &entries() const { return m_entries; }

private:
    QList<Entry> m_entries;
};

} // namespace vx::requests
