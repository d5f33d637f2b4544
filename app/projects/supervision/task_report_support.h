#pragma once

// The rules of the checklist and topic reports: the order of the checklist
// by the clock, the free task's times, the checks before sending, the join
// of two photos and the two forms of POST /taskhistory.

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/running_writes.h"
#include "data/checklist.h"
#include "data/models/reports_models.h"

namespace vx::supervision {

// The three results, stored and compared as these exact texts.
inline const QString ResultDone = QString::fromUtf8("\u2714\uFE0F");
inline const QString ResultWarning = QString::fromUtf8("\u26A0\uFE0F");
inline const QString ResultFailed = QString::fromUtf8("\u274C");

// "H:mm" or "HH:mm[:ss]" as minutes since midnight; throws FormatError
// without a ":" or with a part that is not a number.
int parseTimeToMinutes(const QString &time);
// Minutes from `now` to `start`, moved into −720…1439.
int getTimeDifference(const QString &now, const QString &start);
// Sorts in place by the difference from `now` to START (none: "00:00").
// A START that cannot be read throws, leaving the list in some order.
void sortByStart(QList<ChecklistModel> &tasks, const QString &now);

// The free task's START and END: before the first "-" and after the last,
// trimmed; both absent for an empty text.
std::pair<std::optional<QString>, std::optional<QString>> splitTimeRange(const QString &text);
// START-END-TASK without spaces, "null" for a missing value.
QString checklistSummary(const ChecklistModel &task);

// A report form's input, as the checks see it.
struct ReportInput {
    QString nguoiDung;
    QString boPhan;
    QString viTri;
    bool isTopicReport = false;
    QString task;
    std::optional<QString> result;
    bool hasFirstPhoto = false;
    QString qr;
    QString solution;
    bool photoRequiredForDone = false;
};
// Whether the form asks for a QR code and a photo whatever the result.
bool isEquipmentTopic(bool isTopicReport, const QString &task);
// The messages of the missing items, in order; empty when complete.
QStringList validationMessages(const ReportInput &input);
// The photo section of a checklist form is shown.
bool photoSectionShown(const std::optional<QString> &result, bool photoRequiredForDone);
// The form's draw: a uniform number in [0, 1) from the current random source.
double drawUniform();

// The two pictures side by side: white background, the shorter centred
// (rounded down), three black columns between. Throws "Failed to decode
// images" when either cannot be decoded.
QImage joinPictures(const QByteArray &first, const QByteArray &second);
QByteArray joinedPng(const QByteArray &first, const QByteArray &second);

// The caller of each post holds the running write of its report up to its
// local row.
// POST /taskhistory as JSON (HinhAnh null); status 200 or throws.
QCoro::Task<> postReport(const vx::RunningWrite &, vx::data::TaskHistoryModel report);
// POST /taskhistory as a multipart form with the file under "HinhAnh";
// returns the reply's "imageUrl". The reply must be JSON, then status 200.
QCoro::Task<std::optional<QString>> postReportWithPhoto(const vx::RunningWrite &,
    vx::data::TaskHistoryModel report, QByteArray photo, QString fileName);
// The multipart body (boundary given, for the exact form).
QByteArray reportFormBody(const QByteArray &boundary, const vx::data::TaskHistoryModel &report,
    const QByteArray &photo, const QString &fileName);

// A report stamped now: UID, Ngay (microseconds kept), Gio "HH:mm".
vx::data::TaskHistoryModel newReport();

} // namespace vx::supervision
