#pragma once

// The details of one grid position: a tab per shelf, each with the shelf's
// locations (fill-level sliders for editors) and the batches stored on them.

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>

#include "hotel/warehouse/hs_kho2.h"
#include "ui/write_guard.h"

class QPushButton;
class QSlider;
class QTabWidget;

namespace vx::warehouse {

class CellDetailsPage final : public QWidget {
    Q_OBJECT
public:
    CellDetailsPage(HSKho2Screen *screen, QString position, Locations locations, bool editor);

    const FillEdits &pendingEdits() const { return m_edits; }
    bool isEditor() const { return m_editor; }
    QPushButton *saveButton() const { return m_save; }
    // Stores a slider's value as the location's pending edit.
    void setPendingEdit(const QString &chiTietID, int value);

private:
    struct LevelRow {
        LocationRef location;
        QWidget *chip;
        QSlider *slider;
        QWidget *sliderText;
    };
    QWidget *buildShelfTab(const QString &shelf, const Locations &locations);
    QWidget *buildInfoTab(const QString &shelf, const Locations &locations);
    QWidget *buildBatchesTab(const Locations &locations);
    void redraw();
    void save();

    QPointer<HSKho2Screen> m_screen;
    QString m_position;
    Locations m_locations;
    bool m_editor;
    FillEdits m_edits;
    QPushButton *m_save = nullptr;
    // "Chuyển lô hàng về đây": held from a press through its dialog, and while
    // a move runs (a move confirmed meanwhile would be dropped).
    QList<QPushButton *> m_moveButtons;
    std::optional<vx::ui::WriteGuard> m_movingHold;
    void holdMovesWhile(bool moving);
    QList<LevelRow> m_rows;
};

// A label followed by ":" in a column 120 wide, the value beside it.
QWidget *infoRow(const QString &label, const QString &value, QWidget *parent);
// What the card of a batch on a shelf shows.
struct BatchCardTexts {
    QString title;  // maHangID, else "N/A"
    QString status; // trangThai, else "N/A"
    QColor statusColour;
    QList<std::pair<QString, QString>> rows; // label (with ":") and value
};
BatchCardTexts batchCardTexts(const vx::data::LoHangModel &batch);

// The batches on a shelf's locations, newest first.
class BatchCardsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setBatches(QList<vx::data::LoHangModel> batches);
    const vx::data::LoHangModel &batch(int row) const { return m_batches.at(row); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<vx::data::LoHangModel> m_batches;
};

// Paints a batch card: the product code and its status chip, a rule, then
// the label/value rows.
class BatchCardDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int Spacing = 8;
    using QStyledItemDelegate::QStyledItemDelegate;
    static int cardHeight(const vx::data::LoHangModel &batch);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace vx::warehouse
