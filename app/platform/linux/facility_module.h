#pragma once

#include <QString>
#include <memory>

#include "platform/facility.h"

class QWidget;

namespace vx::platform {

// Facility implementations that need libraries of their own (the print
// dialog, Qt PDF, the camera, the speech engine, Qt WebEngine) live in
// modules beside libApp, opened when the facility is first used: a run that
// never prints or scans never loads them. The workbook writer and the QR
// encoder are opened the same way (core/xlsx_book.h, core/qr_matrix.h).

// The address of `entry` in the module `name` ("libVxPrinting"), opened once
// and never unloaded (the facilities' code lives in it). nullptr when the
// module cannot be opened, with the loader's reason in `openError`, or when
// it lacks the entry (a broken build), `openError` left empty.
void *facilityModuleEntry(const QString &name, const char *entry, QString *openError);

// A module's entry as facilityModuleEntry() finds it, with the Vietnamese
// reason why there is none ("không mở được mô-đun …", "… bị hỏng").
struct ModuleEntry {
    void *address = nullptr;
    QString failure;
};
ModuleEntry moduleEntry(const QString &name, const char *entry);

// The entry of a module that makes one facility.
using MakeFacility = void (*)(QWidget *window, std::shared_ptr<Facility> *facility);

// The facility the module's `entry` (a MakeFacility) makes over `window`; an
// UnavailableFacility saying why when there is none.
std::shared_ptr<Facility> facilityFromModule(const QString &name, const char *entry, QWidget *window);

} // namespace vx::platform
