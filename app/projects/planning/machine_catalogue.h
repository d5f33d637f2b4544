#pragma once

#include <QList>
#include <QString>

namespace vx::machines {

// A machine of the booking form; `available` is what is still free on it.
struct MachineItem {
    QString id;
    QString name;
    QString type;
    int available = 0;
};

// A booked machine and how many of it.
struct BookingLine {
    QString id;
    QString name;
    QString type;
    int quantity = 1;
};

// The fixed catalogue of bookable machines, in display order, with full counts.
QList<MachineItem> machineCatalogue();

// Books one more of `machine` (the machine with its id in `machines`); false
// when none is free.
bool addMachine(QList<MachineItem> &machines, QList<BookingLine> &lines, const QString &id);
// Removes the whole line at `position` and frees its quantity; false when
// there is no such line.
bool removeMachine(QList<MachineItem> &machines, QList<BookingLine> &lines, int position);

} // namespace vx::machines
