#pragma once

// A large downloaded list read into its table's rows on a worker thread, so
// the user-interface thread only waits. Every object is still read before any
// table is touched; the first record that does not read (in list order)
// fails the whole list, and an element that is no record is left out.

#include <optional>

#include "core/errors.h"
#include "core/off_thread.h"
#include "data/tables/table_download.h"
#include "data/tables/table_rows.h"
#include "projects/supervision/supervision_support.h"

namespace vx::supervision {

struct ConvertedRows {
    vx::data::TableRows rows;
    qsizetype count = 0;
    std::optional<QString> error; // the first failure, in list order
    QString problem; // which object failed
};

// Which object of a list failed: its place, and its UID when it has a text one.
inline QString elementProblem(qsizetype index, const QVariant &uid)
{
    return uid.typeId() == QMetaType::QString
        ? QStringLiteral("element %1, UID %2").arg(index).arg(uid.toString())
        : QStringLiteral("element %1").arg(index);
}

namespace detail {

template <class M> ConvertedRows convertList(const QByteArray &body, const QString &table)
{
    ConvertedRows out;
    out.rows = vx::data::TableRows(table, vx::data::columnNames<M>());
    // The rows are smaller than the reply: it has the keys and the syntax.
    out.rows.reserve(body.size());
    vx::data::ListOptions options;
    options.extraKeys = QStringList { QStringLiteral("UID") };
    const vx::data::RecordRowReader<M> reader(options);
    const int uidSlot = reader.keys().slotOf(QStringLiteral("UID"));
    // A notice or an empty object in the list is no time sheet: left out.
    const auto usable = vx::data::UsableElement::of<M>(reader.keys(), { QStringLiteral("UID") });
    try {
        vx::data::forEachUsableElement(
            body, reader.keys(), usable,
            [&](qsizetype i, const vx::data::json::ObjectView &object) {
                try {
                    reader.addRow(out.rows, object);
                } catch (const vx::Error &) {
                    out.problem = elementProblem(i, object.value(uidSlot));
                    throw;
                }
            },
            table);
    } catch (const vx::Error &e) {
        out.error = e.message();
        out.rows = {};
        return out;
    }
    out.count = out.rows.rowCount();
    return out;
}

} // namespace detail

// The reply's objects as M reads and writes them, as the rows of `table`;
// `error` set when the body is not a JSON list or an object does not read.
// Read on the program's own workers (core/off_thread.h).
template <class M> QCoro::Task<ConvertedRows> convertDownloadedRows(QByteArray body, QString table)
{
    auto convert = [body = std::move(body), table = std::move(table)] {
        return detail::convertList<M>(body, table);
    };
    QCoro::Task<ConvertedRows> converting = vx::runOffThread(std::move(convert));
    ConvertedRows converted = co_await std::move(converting);
    co_return converted;
}

} // namespace vx::supervision
