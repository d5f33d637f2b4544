#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QListView>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <vector>

#include "data/models/contracts_models.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace vx::contracts {

inline const QString AllOption = QStringLiteral("Tất cả");

// The search, the three value filters and the order of the monthly list.
struct ContractFilter {
    QString search;
    QString type = AllOption;
    QString status = AllOption;
    QString creator = AllOption;
    QString sortKey = QStringLiteral("Tên hợp đồng");
    bool ascending = true;
};

QStringList contractSortKeys();

// The positions in `contracts` that pass the filter, in the chosen order.
std::vector<int> filterContracts(
    const QList<LinkHopDongModel> &contracts, const ContractFilter &filter);

// The shown contracts of the monthly list, one row each, in eleven columns.
// The list view draws column 0 as a whole card.
class ContractListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        Name,
        Code,
        Workers,
        Type,
        Status,
        Revenue,
        Costs,
        Profit,
        Creator,
        EndDate,
        Actions,
        ColumnCount
    };
    enum Role { EditableRole = Qt::UserRole + 1 };

    explicit ContractListModel(QObject *parent = nullptr);

    void setRows(const QList<LinkHopDongModel> *contracts, std::vector<int> shown);
    void setEditable(std::function<bool(const LinkHopDongModel &)> editable);
    const LinkHopDongModel &contractAt(int row) const { return (*m_contracts)[m_shown[row]]; }
    // The row's position among the period's contracts, whatever the filter.
    int sourceRow(int row) const { return m_shown[size_t(row)]; }
    // Changes whenever the contracts themselves change (not only the filter).
    quint64 generation() const { return m_generation; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QList<LinkHopDongModel> *m_contracts = nullptr;
    std::vector<int> m_shown;
    std::function<bool(const LinkHopDongModel &)> m_editable;
    quint64 m_generation = 0;
};

// Draws the list view's cards, the table's status chips and action buttons,
// and turns a press on a button into its request.
class ContractRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Kind { ListCard, TableCell };
    ContractRowDelegate(Kind kind, QObject *parent);

    // A card is at least this tall; longer texts wrap and make it taller.
    static constexpr int CardMinHeight = 110;
    // Where the card's edit button and the table's two buttons lie in a row.
    static QRect cardEditRect(const QRect &row);
    static QRect viewButtonRect(const QRect &cell);
    static QRect editButtonRect(const QRect &cell);
    // The card's round badge holds the business code whole ("KD101"): its
    // font shrinks from 11 to 8 pixels until the code fits the badge; only a
    // code too long even then is cut with an ellipsis.
    static constexpr int BadgeSize = 44;
    static constexpr int BadgeTextWidth = BadgeSize - 6;
    static QFont badgeFont(const QFont &base, const QString &code);
    static QString badgeText(const QFont &font, const QString &code);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
        const QModelIndex &index) override;
    // The painted button's tool tip under `at` in a row or cell, or empty.
    QString toolTipAt(const QRect &rect, const QPoint &at, const QModelIndex &index) const;

Q_SIGNALS:
    void detailsRequested(int row);
    void editRequested(int row);

private:
    void paintCard(
        QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    Kind m_kind;
    mutable QHash<int, int> m_heights;
    mutable int m_heightsWidth = -1;
    mutable quint64 m_heightsGeneration = 0;
};

// The list view's cards laid out in full: as tall as its rows, with no
// scrolling of its own, so the page's column scrolls them.
class ContractCardList final : public QListView {
    Q_OBJECT
public:
    explicit ContractCardList(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void updateGeometries() override;
    void wheelEvent(QWheelEvent *event) override;

private:
    int m_contentHeight = 0;
};

} // namespace vx::contracts

// The contracts of one monthly period: the period's summary, the search and
// filters, and the contracts as a list or as a table. It only reads the
// local table.
class HDThangScreen final : public QWidget {
    Q_OBJECT
public:
    HDThangScreen(QString period, QString username, QString userRole, QString currentPeriod,
        QString nextPeriod, QWidget *parent = nullptr);
    ~HDThangScreen() override;

    QString period() const { return m_period; }
    bool isLoading() const { return m_loading; }
    QString errorText() const { return m_error; }
    const QList<LinkHopDongModel> &periodContracts() const { return m_periodContracts; }
    QList<LinkHopDongModel> shownContracts() const;
    int periodCount() const { return int(m_periodContracts.size()); }
    double totalRevenue() const { return m_totalRevenue; }
    double totalCosts() const { return m_totalCosts; }
    double netProfit() const { return m_totalRevenue - m_totalCosts; }
    QStringList typeOptions() const { return m_typeOptions; }
    QStringList statusOptions() const { return m_statusOptions; }
    QStringList creatorOptions() const { return m_creatorOptions; }
    const vx::contracts::ContractFilter &filter() const { return m_filter; }
    bool isTableView() const { return m_tableView; }

    QLineEdit *searchField() const { return m_search; }
    QComboBox *typeBox() const { return m_typeBox; }
    QComboBox *statusBox() const { return m_statusBox; }
    QComboBox *creatorBox() const { return m_creatorBox; }
    QComboBox *sortBox() const { return m_sortBox; }
    QToolButton *directionButton() const { return m_direction; }
    QListView *listView() const { return m_list; }
    QTableView *tableView() const { return m_table; }
    vx::contracts::ContractListModel *model() const { return m_model; }
    QLabel *emptyNote() const { return m_empty; }
    QWidget *currentBody() const;
    void setTableView(bool on);

    QCoro::Task<> _loadContractsForPeriod();
    void _applyFilters();
    bool _canEditContract(const LinkHopDongModel &contract) const;
    void _navigateToNewContract();
    void _navigateToEditContract(const LinkHopDongModel &contract);
    void _showContractDetails(const LinkHopDongModel &contract);

Q_SIGNALS:
    void loaded();
    // The editor closed and, on a true result, the list has reloaded.
    void editorDone(bool saved);

private:
    QCoro::Task<> openEditor(QVariantMap arguments);
    QVariantMap editorArguments(const LinkHopDongModel *contract) const;
    void showBody();
    void refreshSummary();
    void fillOptions(QComboBox *box, const QStringList &options, const QString &selected);

    QString m_period, m_username, m_userRole, m_currentPeriod, m_nextPeriod;
    bool m_loading = true;
    QString m_error;
    QList<LinkHopDongModel> m_periodContracts;
    std::vector<int> m_shown;
    double m_totalRevenue = 0;
    double m_totalCosts = 0;
    QStringList m_typeOptions { vx::contracts::AllOption };
    QStringList m_statusOptions { vx::contracts::AllOption };
    QStringList m_creatorOptions { vx::contracts::AllOption };
    vx::contracts::ContractFilter m_filter;
    bool m_tableView = false;
    bool m_filling = false;

    QStackedWidget *m_body = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_errorView = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_countTile = nullptr;
    QLabel *m_revenueTile = nullptr;
    QLabel *m_costsTile = nullptr;
    QLabel *m_profitTile = nullptr;
    QLabel *m_listHeading = nullptr;
    QLineEdit *m_search = nullptr;
    QComboBox *m_typeBox = nullptr;
    QComboBox *m_statusBox = nullptr;
    QComboBox *m_creatorBox = nullptr;
    QComboBox *m_sortBox = nullptr;
    QToolButton *m_direction = nullptr;
    QToolButton *m_listButton = nullptr;
    QToolButton *m_tableButton = nullptr;
    QStackedWidget *m_views = nullptr;
    QLabel *m_empty = nullptr;
    QListView *m_list = nullptr;
    QTableView *m_table = nullptr;
    vx::contracts::ContractListModel *m_model = nullptr;
};
