#pragma once

// What the download benchmarks compare against: the list read by hand with
// simdjson On-Demand over the same body and bound column by column to a bare
// sqlite3 prepared statement in one transaction, no records, no maps. Each
// benchmark says how a key's value is bound (the same values the download
// stores), and checks that both leave the same rows.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <simdjson.h>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx::bench {

namespace od = simdjson::ondemand;

// How one key is bound: `bind(statement, index, value)`; the default binds
// the JSON kind as it is (texts as texts, numbers as numbers, null as NULL).
using AnchorBind = std::function<void(sqlite3_stmt *, int, od::value &)>;

inline void anchorBindPlain(sqlite3_stmt *st, int i, od::value &v)
{
    switch (v.type()) {
    case od::json_type::null:
        sqlite3_bind_null(st, i);
        break;
    case od::json_type::boolean:
        sqlite3_bind_int64(st, i, bool(v.get_bool()) ? 1 : 0);
        break;
    case od::json_type::number: {
        od::number n = v.get_number();
        if (n.is_double())
            sqlite3_bind_double(st, i, n.get_double());
        else
            sqlite3_bind_int64(st, i, n.get_int64());
        break;
    }
    case od::json_type::string: {
        const std::string_view s = v.get_string();
        sqlite3_bind_text64(st, i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    default: {
        const std::string_view raw = v.raw_json_token();
        sqlite3_bind_text64(st, i, raw.data(), raw.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

struct AnchorColumn {
    std::string key;    // in the JSON object
    std::string column; // in the table
    AnchorBind bind = anchorBindPlain;
};

// Replaces `table` by the objects of `body`; gives the number of rows.
inline long anchorDownload(sqlite3 *db, const QByteArray &body, const std::string &table,
    const std::vector<AnchorColumn> &columns)
{
    std::unordered_map<std::string_view, int> index;
    std::string names, marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        index.emplace(columns[i].key, int(i));
        names += (i ? ",\"" : "\"") + columns[i].column + "\"";
        marks += i ? ",?" : "?";
    }
    const simdjson::padded_string padded(body.constData(), size_t(body.size()));
    od::parser parser;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("DELETE FROM \"" + table + "\"").c_str(), nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    const std::string sql
        = "INSERT OR REPLACE INTO \"" + table + "\" (" + names + ") VALUES (" + marks + ")";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    long rows = 0;
    od::document doc = parser.iterate(padded);
    for (od::object object : doc.get_array()) {
        for (auto field : object) {
            const auto it = index.find(std::string_view(field.unescaped_key()));
            if (it == index.end())
                continue;
            od::value v = field.value();
            columns[size_t(it->second)].bind(st, it->second + 1, v);
        }
        if (sqlite3_step(st) != SQLITE_DONE)
            std::fprintf(stderr, "anchor insert: %s\n", sqlite3_errmsg(db));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        ++rows;
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return rows;
}

// A fingerprint of the table's rows (values with their storage kinds), to
// check that the anchor stores what the download stores.
inline std::string tableFingerprint(sqlite3 *db, const std::string &table, const QStringList &columns)
{
    std::string cols;
    for (const QString &c : columns)
        cols += (cols.empty() ? "" : ",") + ("quote(\"" + c.toStdString() + "\")");
    const std::string sql = "SELECT " + cols + " FROM \"" + table + "\" ORDER BY rowid";
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
    std::string out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const auto *t = sqlite3_column_text(st, i);
            out += t ? reinterpret_cast<const char *>(t) : "";
            out += '|';
        }
        out += '\n';
    }
    sqlite3_finalize(st);
    return out;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The date rule's written form of a day: "2024-05-01" -> "2024-05-01T00:00:00.000".
inline void anchorBindDay(sqlite3_stmt *st, int i, od::value &v)
{
    if (v.type() != od::json_type::string)
        return anchorBindPlain(st, i, v);
    std::string s(std::string_view(v.get_string()));
    if (s.size() == 10)
        s += "T00:00:00.000";
    sqlite3_bind_text64(st, i, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace vx::bench
