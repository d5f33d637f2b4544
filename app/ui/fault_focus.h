#pragma once

#include <QList>

class QScrollArea;
class QWidget;

namespace vx::ui {

// A field a form's check refused, and the widgets that belong in sight with
// it: its caption, its message, the cell that holds them.
struct FaultyField {
    QWidget *field = nullptr;
    QList<QWidget *> around;
};

// The first of `faults` as the form in `area` lays them out (top to bottom,
// then left to right) comes into sight with what is around it and takes the
// focus, so that a refused save shows where the user has to look; fields
// hidden in the form are passed over. Call it after the messages are shown:
// the form's layout gives them their room first. Returns the field, or null.
QWidget *focusFirstFault(QScrollArea *area, const QList<FaultyField> &faults);

} // namespace vx::ui
