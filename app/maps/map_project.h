#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vx::data {
struct MapListModel;
}

// The list of site floor maps, kept up to date by a daily download of the
// map tables; `username` is the signed-in user's name or the empty text.
class MapProjectScreen final : public QWidget {
    Q_OBJECT
public:
    explicit MapProjectScreen(QString username, QWidget *parent = nullptr);

    QString username() const { return m_username; }
    QString statusText() const { return m_status; }
    bool isSyncing() const { return m_syncing; }
    std::optional<QString> expandedMap() const { return m_expanded; }
    QToolButton *syncButton() const { return m_syncButton; }
    // The map list is being read (its progress indicator shows).
    bool isReadingList() const { return m_readingList; }

    // Downloads when the last completed download was not today.
    QCoro::Task<> checkAndSync();
    // The six steps, one download at a time.
    QCoro::Task<> syncData();
    // Reads the tables again and rebuilds the list.
    QCoro::Task<> reload();

    void toggleMap(const QString &mapUID);
    void toggleFloor(const QString &floorUID);

Q_SIGNALS:
    void reloaded();

private:
    void setStatus(const QString &text);
    void setSyncing(bool syncing);
    QWidget *buildCard(const vx::data::MapListModel &map);
    QCoro::Task<> fillFloorList(QPointer<QVBoxLayout> into, QString mapUID);
    QCoro::Task<> fillZoneList(QPointer<QVBoxLayout> into, QString floorUID);
    void openEditor(const vx::data::MapListModel &map);
    void openReport(const vx::data::MapListModel &map);

    QString m_username;
    QString m_status;
    bool m_syncing = false;
    std::optional<QString> m_expanded;
    QSet<QString> m_expandedFloors;
    quint64 m_generation = 0;
    bool m_readingList = false;
    int m_cardCount = 0;

    QToolButton *m_syncButton = nullptr;
    QLabel *m_statusLabel = nullptr;
    QWidget *m_listHolder = nullptr;
    QWidget *m_rereadBar = nullptr;
    QVBoxLayout *m_list = nullptr;
};
