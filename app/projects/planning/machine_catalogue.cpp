/*
 * Holds the machines offered for booking and moves units between their free counts and the booking
 * lines. addMachine takes one unit and puts it on that machine's line, removeMachine gives a whole
 * line back, so free plus booked stays constant per id while ids are unique and both get the same
 * two lists.
 */
#include "projects/planning/machine_catalogue.h"

namespace vx::machines {

QList<MachineItem> machineCatalogue()
{
    return {
        { QStringLiteral("1"), QStringLiteral("Máy cắt cỏ công nghiệp"), QStringLiteral("Cắt cỏ"),
            3 },
        { QStringLiteral("2"), QStringLiteral("Máy thổi lá cầm tay"), QStringLiteral("Làm vườn"),
            5 },
        { QStringLiteral("3"), QStringLiteral("Máy phun rửa áp lực"), QStringLiteral("Vệ sinh"),
            2 },
        { QStringLiteral("4"), QStringLiteral("Máy hút bụi công nghiệp"), QStringLiteral("Vệ sinh"),
            4 },
        { QStringLiteral("5"), QStringLiteral("Máy đánh bóng sàn"), QStringLiteral("Vệ sinh"), 1 },
    };
}

bool addMachine(QList<MachineItem> &machines, QList<BookingLine> &lines, const QString &id)
{
    auto machine = std::find_if(
        machines.begin(), machines.end(), [&id](const MachineItem &m) { return m.id == id; });
    // Fails before either list is touched.
    if (machine == machines.end() || machine->available <= 0)
        return false;
    auto line = std::find_if(
        lines.begin(), lines.end(), [&id](const BookingLine &l) { return l.id == id; });
    // One line per id: booking "3" twice gives quantity 2 and takes its free count from 2 to 0.
    if (line != lines.end())
        ++line->quantity;
    else
        lines.append({ machine->id, machine->name, machine->type, 1 });
    --machine->available;
    return true;
}

bool removeMachine(QList<MachineItem> &machines, QList<BookingLine> &lines, int position)
{
    if (position < 0 || position >= lines.size())
        return false;
    const BookingLine line = lines.takeAt(position);
    for (MachineItem &m : machines)
        if (m.id == line.id)
            m.available += line.quantity;
    return true;
}

} // namespace vx::machines
