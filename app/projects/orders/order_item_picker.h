#pragma once

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <memory>

#include "projects/orders/order_picker_model.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QPainter;
class QTableView;

namespace vx::projects {
class PaintedRowsView;
}

namespace vx::orders {

namespace item_picker {
class CardTemplate;
}

// "Thêm vật tư": the catalogue as a table (ordering side) or as cards
// (approving side) over one set of working entries. The cards are painted
// rows of one list; one line edit opens over the tapped card's quantity or
// note field and writes into the entries as it is typed in.
class OrderItemPicker final : public QDialog {
    Q_OBJECT
public:
    OrderItemPicker(OrderPickerModel::Mode mode, QList<OrderMatHangModel> catalogue,
                    const QList<OrderChiTietModel> &lines, QWidget *parent = nullptr);
    ~OrderItemPicker() override;

    OrderPickerModel *model() const { return m_model; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *saveButton() const { return m_save; }
    QTableView *table() const { return m_table; }
    QLabel *countLabel() const { return m_count; }
    QLabel *emptyLabel() const { return m_emptyText; }
    QPushButton *reloadButton() const { return m_reload; }
    // The cards the list shows (all shown items; none in the table layout).
    int builtCards() const;
    vx::projects::PaintedRowsView *cardList() const { return m_cards; }
    // The one editor of the cards' fields; hidden until a field is tapped.
    QLineEdit *cardEditor() const { return m_editor; }
    // The shown row the editor writes to, and which field ("quantityField"
    // or "noteField"); -1 and empty while it is closed.
    int editedRow() const;
    QString editedField() const { return m_editorIsOpen ? m_editedField : QString(); }

Q_SIGNALS:
    void saveRequested();

private:
    enum class Shot { Loading, Loaded, Failed };

    void refreshCards();
    int cardHeight(int row, int width);
    void paintCard(QPainter &p, int row, const QRect &rect);
    item_picker::CardTemplate &shapeFor(int row, int width);
    void openEditor(int row, const QString &field);
    void closeEditor();
    void placeEditor();
    void entryChanged(int catalogueIndex);
    Shot remoteShot(const QString &address);
    QPixmap assetPicture(const QString &path);

    OrderPickerModel *m_model;
    QLineEdit *m_search;
    QPushButton *m_save;
    QTableView *m_table = nullptr;
    vx::projects::PaintedRowsView *m_cards = nullptr;
    // The card's widgets, plain and chosen, laid out and drawn for each row.
    std::unique_ptr<item_picker::CardTemplate> m_plain, m_chosen;
    QLineEdit *m_editor = nullptr;
    int m_editedItem = -1; // catalogue index
    QString m_editedField;
    bool m_editorIsOpen = false;
    // Measures at the last width: the name's height by catalogue index and
    // a card's height by its shape.
    int m_measuredWidth = -1;
    QHash<int, int> m_nameHeights;
    int m_nameWidth[2] = { -1, -1 }; // without, with a picture
    int m_oneLineName[2] = { 0, 0 };
    QHash<quint64, int> m_shapeHeights;
    QHash<QString, Shot> m_shots;
    QHash<QString, QImage> m_images;
    QHash<QString, QPixmap> m_assets;
    QLabel *m_count = nullptr;
    QPushButton *m_reload = nullptr;
    QWidget *m_emptyBox = nullptr;
    QLabel *m_emptyText = nullptr;
};

} // namespace vx::orders
