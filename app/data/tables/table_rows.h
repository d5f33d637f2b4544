#pragma once

// Downloaded rows on their way into a table: read from the reply by the
// record's rules (data/json_list.h), kept by column position in one compact
// buffer, bound straight to the prepared insert. The record's field list
// gives the column order once per table; no row is a map.
//
//   TableRows rows = tableRowsFromJson<KhoModel>(body, QStringLiteral("kho"));
//   co_await replaceTables({ std::move(rows) });   // one transaction, all or none

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/json_list.h"
#include "data/record.h"

namespace vx::sqlite {
class Database;
}

namespace vx::data {

class TableRows {
public:
    TableRows() = default;
    TableRows(QString table, QStringList columns);

    const QString &table() const { return m_table; }
    const QStringList &columns() const { return m_columns; }
    qsizetype rowCount() const { return m_rows; }

    // The next column's value of the row being built (as Statement::bind
    // binds it); endRow() closes the row, which must have one value per column.
    void add(const QVariant &value);
    // The next column's value: a text given as its UTF-8 bytes.
    void addText(std::string_view utf8);
    // The next column's value: a number, as add() stores a qint64 or a double.
    void addInteger(qint64 n);
    void addReal(double d);
    void endRow();
    // Forgets the values added since the last endRow(): a row whose reading
    // failed halfway leaves nothing behind.
    void dropRow();
    // Room for `bytes` of values, taken at once: a buffer that grew by copies
    // would hold two copies at its peak. Room never written is never touched,
    // so it costs no resident memory.
    void reserve(qsizetype bytes) { m_data.reserve(size_t(bytes)); }
    template <class M> void addRecord(const M &record)
    {
        for (const Field<M> &f : M::fields())
            if (f.writes())
                add(f.write(record));
        endRow();
    }

    // Before the insert the table is cleared; with a where clause only the
    // rows it selects are.
    void clearOnly(QString where, QVariantList args = {});
    // Not cleared at all: the rows are added (INSERT OR REPLACE).
    void clearNothing() { m_clear = Clear::Nothing; }
    // A plain INSERT instead of INSERT OR REPLACE: a row that clashes with a
    // key fails the whole store (and its transaction) instead of replacing.
    void insertPlain() { m_plainInsert = true; }

    // Clears and inserts on `db`, inside the caller's transaction; gives the
    // number of rows inserted. A column the table lacks throws vx::DbError
    // before anything is changed.
    qint64 store(sqlite::Database &db,
        const std::function<void(qsizetype)> &afterRows = {}, qsizetype every = 0) const;

    // How far a store in runs has got.
    struct RunPosition {
        qsizetype row = 0;
        qsizetype offset = 0; // into the value buffer
    };
    // Inserts the next `count` rows after `at` (fewer at the end) and moves
    // `at` past them, clearing nothing, inside the caller's transaction: for a
    // writer that lets the screen draw between runs. Gives the number of rows
    // inserted; a column the table lacks throws vx::DbError.
    qsizetype storeRun(sqlite::Database &db, RunPosition &at, qsizetype count) const;

private:
    QString insertSql(sqlite::Database &db) const;
    void insertRows(sqlite::Database &db, const QString &sql, RunPosition &at, qsizetype count,
        const std::function<void(qsizetype)> &afterRows, qsizetype every) const;

    enum class Clear { All, Where, Nothing };
    QString m_table;
    QStringList m_columns;
    std::vector<char> m_data;
    qsizetype m_rows = 0;
    qsizetype m_rowStart = 0; // where the row being built begins in m_data
    int m_inRow = 0;
    Clear m_clear = Clear::All;
    bool m_plainInsert = false;
    QString m_where;
    QVariantList m_whereArgs;
};

// Replaces each table's rows by its TableRows in one transaction: on any
// failure every table keeps its old rows. `afterRows(n)` hears every `every`
// rows written (for a status line).
QCoro::Task<qint64> replaceTables(std::vector<TableRows> tables,
    std::function<void(qsizetype)> afterRows = {}, qsizetype every = 0);

// ---------------------------------------------------------------- records

struct ListOptions {
    // Whole-number keys whose whole decimals (1500000.0) read as whole numbers.
    QStringList wholeDecimalKeys;
    // Other keys the caller reads from the view beside the record's own.
    QStringList extraKeys;
    // Called after each run of objects read, with the number read so far.
    std::function<void(qsizetype)> progress;
    // Elements that are not objects go here instead of failing the list
    // (json::readObjects); a list that skips them passes one that does nothing.
    json::NonObject nonObject;
};

// The keys record M reads, each with its slot: planned once per read.
template <class M> struct RecordPlan {
    json::KeyPlan keys;
    std::vector<int> slots; // per field, -1 for a field fromMap does not read

    explicit RecordPlan(const ListOptions &options = {})
    {
        for (const Field<M> &f : M::fields())
            slots.push_back(f.reads() ? keys.add(f.key(), f.caseTolerant()) : -1);
        for (const QString &k : options.extraKeys)
            keys.add(k);
        keys.readWholeDecimalsAsWhole(options.wholeDecimalKeys);
    }

    // As M::fromMap on the object: fields in declaration order, the first
    // failing rule throws vx::FormatError.
    M read(const json::ObjectView &object) const
    {
        M record {};
        const Fields<M> &fields = M::fields();
        for (size_t i = 0; i < fields.size(); ++i)
            if (slots[i] >= 0)
                fields[i].readValue(record, object.value(slots[i]));
        return record;
    }
};

// Calls `f(index, record, object)` for every object of the list, read by M.
template <class M, class F>
void forEachRecord(const QByteArray &body, F &&f, const ListOptions &options = {})
{
    const RecordPlan<M> plan(options);
    json::readObjects(
        body, plan.keys,
        [&](qsizetype i, const json::ObjectView &object) { f(i, plan.read(object), object); },
        options.progress, options.nonObject);
}

// Every object of the list read by M (vx::FormatError at the first that does not read).
template <class M> QList<M> recordsFromJson(const QByteArray &body, const ListOptions &options = {})
{
    QList<M> out;
    forEachRecord<M>(
        body, [&](qsizetype, M &&r, const json::ObjectView &) { out.append(std::move(r)); },
        options);
    return out;
}

// Reads objects of a list into the rows of M's table: each field's value goes
// from the reply to its column as read and written by its rule, with no record
// in between; a text that a plain text rule stores unchanged goes as the
// reply's bytes. The fields are read in order and the first failing rule
// throws vx::FormatError, as M::fromMap does.
template <class M> class RecordRowReader {
public:
    explicit RecordRowReader(const ListOptions &options = {})
        : m_plan(options)
        , m_lastDates(M::fields().size())
    {
        const Fields<M> &fields = M::fields();
        for (size_t i = 0; i < fields.size(); ++i) {
            if (m_plan.slots[i] < 0 || !fields[i].writes())
                continue;
            if (fields[i].storesTextUnchanged() || fields[i].storesIsoDate())
                m_plan.keys.keepTextRaw(m_plan.slots[i]);
            if (fields[i].numberStore() != NumberStore::None)
                m_plan.keys.keepNumberRaw(m_plan.slots[i]);
        }
    }

    const json::KeyPlan &keys() const { return m_plan.keys; }

    // Adds the object's row to `rows`; when a rule fails, no part of the row
    // stays behind.
    void addRow(TableRows &rows, const json::ObjectView &object) const
    {
        try {
            writeRow(rows, object);
        } catch (...) {
            rows.dropRow();
            throw;
        }
    }

private:
    void writeRow(TableRows &rows, const json::ObjectView &object) const
    {
        const Fields<M> &fields = M::fields();
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field<M> &f = fields[i];
            const int slot = m_plan.slots[i];
            if (slot < 0) {
                if (f.writes())
                    rows.add(f.write(m_blank));
            } else if (!f.writes()) {
                f.convert(object.value(slot)); // read for its failure only
            } else if (const json::RawText &raw = object.rawText(slot);
                       raw.present && f.storesTextUnchanged()) {
                rows.addText(raw.bytes);
            } else if (raw.present && f.storesIsoDate()) {
                addDate(rows, i, raw.bytes, object);
            } else if (addRawNumber(rows, f.numberStore(), object.rawNumber(slot))) {
                // stored as read
            } else if (const QVariant &v = object.value(slot); !addNumber(rows, f.numberStore(), v)) {
                rows.add(f.convert(v));
            }
        }
        rows.endRow();
    }

    // A text date as its rule stores it: the common UTC form written straight
    // from its bytes; any other text through the rule, whose text is kept for
    // the next row with the same bytes (a list's period dates repeat).
    void addDate(
        TableRows &rows, size_t field, std::string_view bytes, const json::ObjectView &object) const
    {
        char iso[32];
        if (const int n = value::commonUtcIsoText(bytes, iso)) {
            rows.addText(std::string_view(iso, size_t(n)));
            return;
        }
        LastDate &last = m_lastDates[field];
        if (last.known && last.text == bytes) {
            rows.addText(last.stored);
            return;
        }
        const std::string text(bytes); // value() below may drop the raw bytes
        const QVariant v = M::fields()[field].convert(object.value(m_plan.slots[field]));
        rows.add(v);
        last.known = v.metaType().id() == QMetaType::QString;
        if (last.known) {
            last.text = text;
            last.stored = v.toString().toStdString();
        }
    }

    // As addNumber, for a number the reader kept as read.
    static bool addRawNumber(TableRows &rows, NumberStore store, const json::RawNumber &n)
    {
        if (store == NumberStore::Whole && n.kind == json::RawNumber::Whole) {
            rows.addInteger(n.whole);
            return true;
        }
        if (store == NumberStore::Decimal && n.kind != json::RawNumber::None) {
            rows.addReal(n.kind == json::RawNumber::Whole ? double(n.whole) : n.decimal);
            return true;
        }
        return false;
    }

    // A number that its rule would store as it is, added without the rule.
    static bool addNumber(TableRows &rows, NumberStore store, const QVariant &v)
    {
        const int type = v.metaType().id();
        if (store == NumberStore::Whole && type == QMetaType::LongLong) {
            rows.addInteger(v.toLongLong());
            return true;
        }
        if (store == NumberStore::Decimal && (type == QMetaType::Double || type == QMetaType::LongLong)) {
            rows.addReal(v.toDouble());
            return true;
        }
        return false;
    }

    struct LastDate {
        bool known = false;
        std::string text; // the reply's bytes
        std::string stored; // the row's text for them
    };

    RecordPlan<M> m_plan;
    mutable std::vector<LastDate> m_lastDates; // per field
    const M m_blank {};
};

// Every object of the list read by M and written by its fields, as the rows
// of `table` (RecordRowReader); the first object that does not read throws.
template <class M>
TableRows tableRowsFromJson(const QByteArray &body, QString table, const ListOptions &options = {})
{
    TableRows rows(std::move(table), columnNames<M>());
    // The rows are smaller than the reply: it has the keys and the syntax.
    rows.reserve(body.size());
    const RecordRowReader<M> reader(options);
    json::readObjects(
        body, reader.keys(),
        [&](qsizetype, const json::ObjectView &object) { reader.addRow(rows, object); },
        options.progress, options.nonObject);
    return rows;
}

} // namespace vx::data
