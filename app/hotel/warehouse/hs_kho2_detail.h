#pragma once

// The details of one grid position: a tab per shelf, each with the shelf's
// locations (fill-level sliders for editors) and the batches stored on them.

#include <QPointer>
#include <QWidget>

#include "hotel/warehouse/hs_kho2.h"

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
    QList<LevelRow> m_rows;
};

// A label followed by ":" in a column 120 wide, the value beside it.
QWidget *infoRow(const QString &label, const QString &value, QWidget *parent);
// The card of a batch on a shelf.
QWidget *batchCard(const vx::data::LoHangModel &batch, QWidget *parent);

} // namespace vx::warehouse
