#pragma once

// The site maps' calls to the main backend. Failures throw vx::Error whose
// message reads "Exception: " and the call's own text; network failures
// throw the transport's NetworkError.

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include "core/running_writes.h"
#include "data/models/maps_models.h"

namespace vx::maps {

// The main backend's address joined with `prefix` and one percent-encoded
// segment; an empty segment is refused before any request is made.
QUrl backendUrl(const QString &prefix, const QString &segment, const QString &what);
QUrl backendUrl(const QString &path);

// Each write takes the running write of the operation it is part of
// (core/running_writes.h), held from its first request to its last local write.

// Multipart POST /upload: the file under "file" (base name, "image/<ext>"),
// and the text field "floorUID". The stored image's address.
QCoro::Task<QString> uploadFloorImage(const RunningWrite &, QString filePath, QString floorUID);

// Plain POST /mapfloor/<uid> with the floor's eight keys; 200 only.
QCoro::Task<> saveFloor(const RunningWrite &, data::MapFloorModel floor);
// Plain DELETE /mapfloor/<uid>; 200 only.
QCoro::Task<> deleteFloor(const RunningWrite &, QString floorUID);
// Plain POST /mapzone/<uid> with the zone's five texts; 200 only.
QCoro::Task<> saveZone(const RunningWrite &, data::MapZoneModel zone);
// DELETE /mapzone/<uid> without headers; 200 only.
QCoro::Task<> deleteZone(const RunningWrite &, QString zoneUID);

// The multipart body of an upload (boundary given, for the exact form).
QByteArray multipartBody(const QByteArray &boundary, const QString &fileName,
    const QByteArray &fileContentType, const QByteArray &fileBytes, const QString &floorUID);

} // namespace vx::maps
