#pragma once

// A list download into one local table, the form every module's download
// takes: fetch the list, convert every object with the record's reader, then
// replace the table's rows in one transaction. Nothing is written before
// every object has been read, so on any failure the table keeps its old rows.
//
//   const qint64 n = co_await vx::data::downloadIntoTable<KhoModel>(
//       url, QStringLiteral("kho"), [&](vx::data::DownloadStep s) { status->setText(stepText(s));
//       });

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <exception>
#include <functional>

#include "data/db_helper.h"
#include "data/tables/download_rows.h"

namespace vx::data {

enum class DownloadStep {
    Fetching, // waiting for the backend
    Saving, // converting the objects and replacing the rows
};

using DownloadProgress = std::function<void(DownloadStep)>;

// The Vietnamese line a screen shows for a step.
QString downloadStepText(DownloadStep step);

// The Vietnamese line a screen shows for a failed download (a network
// failure, a status, a list that does not read, a database failure).
QString downloadFailureText(const std::exception_ptr &error);

// GETs `url` with the authenticated client and gives its JSON array. A status
// outside 200–299 throws HttpError, a body that is not a JSON array throws
// FormatError, no answer throws NetworkError.
QCoro::Task<QVariantList> fetchJsonList(QUrl url);

// Downloads the list at `url` into `table`, each object read by record M;
// gives the number of rows stored.
template <class M>
QCoro::Task<qint64> downloadIntoTable(QUrl url, QString table, DownloadProgress progress = {})
{
    if (progress)
        progress(DownloadStep::Fetching);
    const QVariantList objects = co_await fetchJsonList(std::move(url));
    if (progress)
        progress(DownloadStep::Saving);
    const QList<ColumnMap> rows = downloadedRows<M>(objects);
    co_await DBHelper::instance().replaceTable(table, rows);
    co_return qint64(rows.size());
}

} // namespace vx::data
