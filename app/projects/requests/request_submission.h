#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/models/requests_models.h"

namespace vx::requests {

// What the creation wizard hands over for one new request.
struct WorkRequestEntries {
    QString requestId;
    QString username;
    QStringList inspectors; // account names, in the order they were ticked
    QString location;
    QString address;
    std::optional<QString> position;
    QString repetition = QStringLiteral("Một lần"); // or "Nhiều lần"
    QDateTime startDay;
    QDateTime endDay;
    QList<QDateTime> chosenDays; // ascending
    QString acceptanceMode = QStringLiteral("Tự động");
    QString description;
    int workerCount = 1;
    QString area;
    QString volume;
    QString requirement;
    QString startTime;
    QString endTime;
    QStringList machines;
    QStringList tools;
    QStringList chemicals;
    QString notes;
};

inline const QString OneTimeRepetition = QStringLiteral("Một lần");
inline const QString ManyTimesRepetition = QStringLiteral("Nhiều lần");

// "YC", the last six digits of the current epoch milliseconds and four random
// digits (clock and random source are the replaceable ones of core/clock.h).
QString generateRandomID();

// The days the jobs fall on: the start day alone for "Một lần", else the chosen days.
QList<QDateTime> scheduledDays(const WorkRequestEntries &entries);

// One job per scheduled day and worker slot, days first. The id is the
// request id, "_", day, month and year without leading zeros, "_", slot; a
// later day whose short form another day of the request already took (11/1
// and 1/11) writes its date as ddMMyyyy instead, so ids stay unique.
QList<BriskoCongViecModel> generateTaskRecords(const WorkRequestEntries &entries);

// The request row and body; the volume reads as a whole number (sign and
// surrounding blanks allowed), 100 when it does not.
BriskoYeuCauModel buildRequestRecord(const WorkRequestEntries &entries);

struct SubmissionOutcome {
    QStringList refusedJobIds; // jobs the backend answered with another status than 200
};

// Sends the request, then each job, then writes them all locally. Throws
// vx::Error with the failure's text (a refused request: "Lỗi khi gửi yêu
// cầu: " and the reply body); a refused job does not fail the submission.
QCoro::Task<SubmissionOutcome> submitWorkRequest(WorkRequestEntries entries);

} // namespace vx::requests
