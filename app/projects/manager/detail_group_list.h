#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

#include "projects/card_list.h"

namespace vx::manager {

// The groups of the detail view's staff tabs, painted: a white card per
// group whose header (name and badge) a tap opens or closes, and under it,
// while open, one painted item per member. No widget per group or member.
class DetailGroupList final : public vx::projects::PaintedRowsView {
public:
    // Staff: a member card with a position circle, a name, a code line and
    // a status chip, that a tap opens. Records: a staffing record's lines
    // with its state icon at the right, not tappable.
    enum class Look { Staff, Records };
    struct Item {
        QString circle = {};
        QString title;
        QStringList lines = {};
        QString chip = {};
        // "doneIcon", "issueIcon" or none.
        QString icon = {};
        QVariantMap source = {};
    };
    struct Group {
        QString title;
        QString badge;
        QColor badgeColour;
        QList<Item> items = {};
        bool expanded = false;
    };

    explicit DetailGroupList(Look look, QWidget *parent = nullptr);

    void setGroups(QList<Group> groups);
    const QList<Group> &groups() const { return m_groups; }
    void setExpanded(int group, bool expanded);
    // The model row of a group's header, and of one of its items (-1 while
    // the group is closed).
    int headerRow(int group) const;
    int itemRow(int group, int item) const;

    std::function<void(const Item &item)> onItemTap;

private:
    struct Entry {
        int group;
        int item; // -1: the header
    };
    void rebuildEntries();
    int entryHeight(int row, int width) const;
    void paintEntry(QPainter &p, int row, const QRect &rect) const;
    QRect headerRect(int row, const QRect &rect) const;
    QRect itemRect(int row, const QRect &rect) const;
    int topGap(const Entry &e) const;
    int bottomGap(const Entry &e) const;
    int headerContentHeight(const Group &g, int width) const;
    int itemContentHeight(const Item &item, int width) const;
    QSize badgeSize(const QString &badge) const;

    Look m_look;
    QList<Group> m_groups;
    QList<Entry> m_entries;
};

} // namespace vx::manager
