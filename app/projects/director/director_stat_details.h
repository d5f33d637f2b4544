#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "ui/barrier_dialog.h"

class DirectorScreen;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace vx::director {

// What lies behind one overview card, taken from the records list at the tap.
struct StatDetails {
    QString heading;
    bool departments = false; // rows are {"BoPhan", "Count"}
    QList<QVariantMap> rows;
};
StatDetails statDetailsFor(const QString &cardTitle, const QList<QVariantMap> &records);

// A report of the details list: folded to its title lines, a tap shows the
// rest ("Xem hình ảnh" when it has a photo).
class DirectorStatRecordRow final : public QFrame {
    Q_OBJECT
public:
    DirectorStatRecordRow(const QVariantMap &record, const QColor &colour, QWidget *parent);
    bool isUnfolded() const;
    void toggle();
    QWidget *details() const { return m_details; }

Q_SIGNALS:
    void photoRequested(const QVariantMap &record);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *m_details;
};

// The modal list of one card's details; rows are built as they scroll in. A
// tap outside it closes it like its close button.
class DirectorStatDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    DirectorStatDialog(DirectorScreen *screen, StatDetails details, const QColor &colour,
        QWidget *parent = nullptr);

    QString heading() const { return m_details.heading; }
    const QList<QVariantMap> &rows() const { return m_details.rows; }
    int builtRows() const { return m_built; }
    QToolButton *closeButton() const { return m_close; }
    QWidget *rowWidget(int index) const;
    void buildRowsUpTo(int count);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMoreIfNeeded();

    QPointer<DirectorScreen> m_screen;
    StatDetails m_details;
    QColor m_colour;
    QToolButton *m_close;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    QList<QWidget *> m_rowWidgets;
    int m_built = 0;
};

} // namespace vx::director
