#pragma once

#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QStringListModel;

namespace vx::ui {

// A box showing the current choice; a click opens a panel under it, in the
// window's top layer, with a search field and the matching entries. Only the
// box or a pick closes the panel. The box never changes its own value: the
// owner learns of a pick through `picked` and sets the new value itself.
class SearchableDropdown final : public QWidget {
    Q_OBJECT
public:
    explicit SearchableDropdown(QWidget *parent = nullptr);
    ~SearchableDropdown() override;

    // The current choice; the empty text shows the hint.
    void setValue(const QString &value);
    QString value() const { return m_value; }
    // New entries; an open panel lists them at once (the search still applies).
    void setItems(const QStringList &items);
    QStringList items() const { return m_items; }
    void setHint(const QString &hint);
    QString hint() const { return m_hint; }
    // The search field's hint (default "Tìm kiếm...") and the panel's
    // greatest height (default MaxPanelHeight).
    void setSearchHint(const QString &hint) { m_searchHint = hint; }
    void setMaxPanelHeight(int height) { m_maxPanelHeight = height; }

    // Opens the panel when it is closed, closes it otherwise.
    void toggleDropdown();
    // Opens the panel; nothing happens when it is already open.
    void showOverlay();
    // Closes the panel (safe when closed); empties the search and the filter.
    void hideOverlay();

    bool isOpen() const { return m_panel != nullptr; }
    QWidget *panel() const { return m_panel; }
    QLineEdit *searchField() const { return m_search; }
    // The entries shown, one model row each (uniform rows).
    QListView *list() const { return m_list; }
    QStringList filteredItems() const { return m_filtered; }
    // The text the box shows: the value, or the hint when the value is empty.
    QString shownText() const;

    static constexpr int MinPanelHeight = 50;
    static constexpr int MaxPanelHeight = 250;

Q_SIGNALS:
    void picked(const QString &item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyFilter();
    void fillList();
    void selectValue();
    void fitPanel();
    void updateBox();

    QString m_value;
    QStringList m_items;
    QStringList m_lowered; // m_items lowered once per setItems, for the search
    QStringList m_filtered;
    QString m_hint;
    QString m_searchHint = QStringLiteral("Tìm kiếm...");
    int m_maxPanelHeight = MaxPanelHeight;
    QLabel *m_text;
    QPointer<QWidget> m_panel;
    QPointer<QLineEdit> m_search;
    QPointer<QListView> m_list;
    QStringListModel *m_shown;
};

} // namespace vx::ui
