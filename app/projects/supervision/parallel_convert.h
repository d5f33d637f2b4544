#pragma once

// A large downloaded list, decoded and converted on worker threads in
// chunks, so the user-interface thread only waits. Every object is still
// converted before any table is touched; the first object that does not
// read (in list order) fails the whole list.

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <optional>

#include "core/errors.h"
#include "data/tables/downloaded_list.h"
#include "projects/supervision/supervision_support.h"

namespace vx::supervision {

struct ConvertedRows {
    QList<vx::data::ColumnMap> rows;
    qsizetype count = 0;
    std::optional<QString> error; // the first failure, in list order
    QString problem; // which object failed
};

namespace detail {

struct Parsed {
    QJsonArray array;
    std::optional<QString> error;
};

inline Parsed parseList(const QByteArray &body)
{
    QJsonParseError parseError {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return { {},
            QStringLiteral("FormatException: %1 (offset %2)")
                .arg(parseError.errorString())
                .arg(parseError.offset) };
    if (!doc.isArray())
        return { {}, QStringLiteral("TypeError: the reply is not a JSON list") };
    return { doc.array(), std::nullopt };
}

template <class M> ConvertedRows convertRange(QJsonArray array, qsizetype from, qsizetype to)
{
    ConvertedRows out;
    out.rows.reserve(to - from);
    for (qsizetype i = from; i < to; ++i) {
        const QJsonValue value = array.at(i);
        try {
            if (!value.isObject())
                throw vx::FormatError(
                    QStringLiteral("Phần tử %1 của danh sách tải về không phải đối tượng JSON")
                        .arg(i));
            out.rows.append(vx::data::writeRecord(M::fromMap(value.toObject().toVariantMap())));
        } catch (const vx::Error &e) {
            out.error = e.message();
            const QJsonValue uid = value.toObject().value(QStringLiteral("UID"));
            out.problem = uid.isString()
                ? QStringLiteral("element %1, UID %2").arg(i).arg(uid.toString())
                : QStringLiteral("element %1").arg(i);
            return out;
        }
    }
    return out;
}

} // namespace detail

// The reply's objects as M reads and writes them; `error` set when the body
// is not a JSON list or an object does not read.
template <class M> QCoro::Task<ConvertedRows> convertDownloadedRows(QByteArray body)
{
    QFuture<detail::Parsed> parsing = QtConcurrent::run([body] { return detail::parseList(body); });
    detail::Parsed parsed = co_await parsing;
    if (parsed.error)
        co_return ConvertedRows { {}, 0, parsed.error, {} };
    const qsizetype n = parsed.array.size();
    const qsizetype chunks
        = std::clamp<qsizetype>(n / 1000, 1, std::max(1, QThread::idealThreadCount()));
    QList<QFuture<ConvertedRows>> parts;
    for (qsizetype c = 0; c < chunks; ++c) {
        const qsizetype from = n * c / chunks, to = n * (c + 1) / chunks;
        parts.append(QtConcurrent::run(
            [array = parsed.array, from, to] { return detail::convertRange<M>(array, from, to); }));
    }
    ConvertedRows all;
    all.count = n;
    all.rows.reserve(n);
    for (QFuture<ConvertedRows> &part : parts) {
        ConvertedRows piece = co_await part;
        if (piece.error && !all.error) {
            all.error = piece.error;
            all.problem = piece.problem;
        }
        if (!all.error)
            all.rows.append(std::move(piece.rows));
    }
    if (all.error)
        all.rows.clear();
    co_return all;
}

} // namespace vx::supervision
