#pragma once

#include <QPushButton>
#include <QStringList>

#include "ui/barrier_dialog.h"

class QLineEdit;
class QListWidget;
class QTimer;

namespace vx::ui {

// A dialog 500 wide and at most 600 high that picks one entry of a list: a
// coloured header with the title, a search field that narrows the list to
// the entries containing the typed text (letter case ignored), the list.
// A pick emits `picked` and closes the dialog.
class SearchPickDialog final : public BarrierDialog {
    Q_OBJECT
public:
    SearchPickDialog(const QString &title, const QString &searchHint, const QStringList &items,
        QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QStringList shownItems() const;
    // The list follows the search text only once it has rested this long
    // (0, the default: at once).
    void setSearchDelay(int milliseconds) { m_searchDelay = milliseconds; }

Q_SIGNALS:
    void picked(const QString &item);

private:
    void applyFilter();

    QStringList m_items;
    int m_searchDelay = 0;
    QTimer *m_searchTimer = nullptr;
    QLineEdit *m_search;
    QListWidget *m_list;
};

// The box that shows the current choice ("hint" while there is none) and
// opens a SearchPickDialog on a click. Its value changes only by setValue:
// the owner hears of a pick through `picked`.
class SearchPickBox final : public QPushButton {
    Q_OBJECT
public:
    SearchPickBox(const QString &title, const QString &hint, const QString &searchHint,
        QWidget *parent = nullptr);

    void setValue(const QString &value);
    QString value() const { return m_value; }
    void setItems(const QStringList &items) { m_items = items; }
    QStringList items() const { return m_items; }
    // Passed on to the dialogs it opens.
    void setSearchDelay(int milliseconds) { m_searchDelay = milliseconds; }
    // Opens the dialog over the box's window.
    SearchPickDialog *openDialog();

Q_SIGNALS:
    void picked(const QString &item);

private:
    QString m_title;
    QString m_hint;
    QString m_searchHint;
    QString m_value;
    QStringList m_items;
    int m_searchDelay = 0;
};

} // namespace vx::ui
