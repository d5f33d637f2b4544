#pragma once

#include <QListView>
#include <QString>
#include <QStringList>

class QStandardItemModel;

namespace vx::supervision {

// The project's positions as check rows of one list (no widget per row):
// ticked when the position is among the worker's support positions.
class SupportCheckList final : public QListView {
    Q_OBJECT
public:
    explicit SupportCheckList(QWidget *parent = nullptr);
    void setPositions(const QStringList &positions, const QStringList &ticked);
    QStringList positions() const;
    bool isTicked(const QString &position) const;
    // Ticks or unticks without reporting it.
    void setTicked(const QString &position, bool ticked);
    // Where the row of `position` is drawn, in the viewport.
    QRect rowRect(const QString &position) const;

Q_SIGNALS:
    void toggled(const QString &position, bool ticked);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void toggle(const QModelIndex &index);

    QStandardItemModel *m_model;
    bool m_quiet = false;
};

} // namespace vx::supervision
