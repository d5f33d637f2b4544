/*
 * Opens one SQLite connection on first use and runs inserts, updates, deletes, queries and batches
 * through it. An operation awaits database(), then passes the connection to helpers that build SQL
 * from quoted names and bound values. Writes of several rows open a Transaction, feed the rows to
 * an InsertRunner, which keeps its prepared statement while table, conflict mode and keys stay the
 * same, and end with commit(); an exception before that leaves nothing written. Two preference
 * flags carry state from one run to the next: one says the old file has been reset, the other that
 * the checklist still has to be seeded.
 */
#include "data/db_helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/errors.h"
#include "data/checklist.h"
#include "data/record_rules.h"
#include "data/schema.h"
#include "data/sqlite.h"
#include "data/stored_records.h"
#include "platform/paths.h"
#include "platform/preferences.h"
#include "platform/registry.h"

Q_LOGGING_CATEGORY(lcDb, "vx.db")

namespace vx::data {

using sqlite::Database;
using sqlite::Statement;
using sqlite::Transaction;
using sqlite::quoteIdentifier;

namespace {

void log(const QString &line) { qCInfo(lcDb).noquote() << line; }

// Where a failure came from; C++ exceptions carry no stack.
QString traceOf(const char *where) { return QStringLiteral("at DBHelper::") + QLatin1String(where); }

// The database file for this user's eyes only, whatever the umask: made
// empty with that mode before SQLite opens it (its journal and WAL files take
// the database's mode), and a file of an earlier run narrowed to it.
void makePrivateFile(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    // There is no O_TRUNC, so an existing database keeps its contents. The mode 0600 counts only
    // when this call creates the file, which is why the mode is looked at again below.
    const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw vx::DbError(QStringLiteral("Không tạo được tệp cơ sở dữ liệu ") + path,
            QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info { };
    // Both calls work on the open descriptor, so the mode read and the mode changed belong to the
    // same file. A file at 0644 is narrowed; one already at 0600 skips fchmod().
    const bool narrowed = ::fstat(fd, &info) == 0
        && ((info.st_mode & 07777) == 0600 || ::fchmod(fd, 0600) == 0);
    // close() may overwrite errno, so the cause is kept for the message first.
    const int error = errno;
    ::close(fd);
    if (!narrowed)
        throw vx::DbError(QStringLiteral("Không đặt được quyền tệp cơ sở dữ liệu ") + path,
            QString::fromLocal8Bit(std::strerror(error)));
}

QString listText(const QStringList &items) { return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'); }

QString rowText(const std::vector<std::pair<QString, QVariant>> &row)
{
    QStringList parts;
    for (const auto &[k, v] : row)
        parts << k + QStringLiteral(": ") + value::textForm(v);
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// The table's own spelling of every key, or an error before any SQL exists.
void checkColumns(Database &db, const QString &table, const ColumnMap &values)
{
    // An empty column list is taken to mean that the table does not exist. Keys are looked up in
    // lower case, so UID and uid find the same column.
    const auto &columns = db.columnsOf(table);
    if (columns.isEmpty())
        throw vx::DbError(QStringLiteral("no such table: ") + table);
    for (const auto &entry : values)
        if (!columns.contains(entry.first.toLower()))
            throw vx::DbError(QStringLiteral("table %1 has no column named %2").arg(table, entry.first));
}

// For keys a and b under Replace this gives INSERT OR REPLACE INTO t (a,b) VALUES (?,?), with the
// names quoted. The markers follow the order of the map, and InsertRunner::run() binds in that
// same order.
QString insertSql(const QString &table, const ColumnMap &values, Conflict conflict)
{
    QString sql = conflict == Conflict::Replace ? QStringLiteral("INSERT OR REPLACE INTO ")
                                                : QStringLiteral("INSERT INTO ");
    sql += quoteIdentifier(table);
    // SQLite does not accept an empty column list, so a row without values needs this form.
    if (values.isEmpty())
        return sql + QStringLiteral(" DEFAULT VALUES");
    QString names, marks;
    for (const auto &entry : values) {
        if (!names.isEmpty()) {
            names += QLatin1Char(',');
            marks += QLatin1Char(',');
        }
        names += quoteIdentifier(entry.first);
        marks += QLatin1Char('?');
    }
    return sql + QStringLiteral(" (") + names + QStringLiteral(") VALUES (") + marks + QLatin1Char(')');
}

qint64 updateRows(Database &db, const QString &table, const ColumnMap &values,
                  const std::optional<QString> &where, const QVariantList &whereArgs)
{
    // An UPDATE with nothing after SET is not valid SQL, so it is refused with a message that
    // names the table.
    if (values.isEmpty())
        throw vx::DbError(QStringLiteral("Không có cột nào để cập nhật trong ") + table);
    checkColumns(db, table, values);
    QString sql = QStringLiteral("UPDATE ") + quoteIdentifier(table) + QStringLiteral(" SET ");
    QVariantList args;
    bool first = true;
    for (const auto &entry : values) {
        if (!first)
            sql += QStringLiteral(", ");
        first = false;
        sql += quoteIdentifier(entry.first) + QStringLiteral(" = ?");
        args << entry.second;
    }
    // Without a clause, or with an empty one, every row of the table is updated. The clause enters
    // the SQL as text; only its arguments are bound.
    if (where && !where->isEmpty())
        sql += QStringLiteral(" WHERE ") + *where;
    // Positional markers count from left to right, so the SET values must come first. With two
    // columns and the clause UID = ?, the uid is the third argument.
    args += whereArgs;
    return db.execute(sql, args);
}

// No clause, or an empty one, deletes every row; clearTable() and the two replace operations pass
// nullopt for exactly that.
qint64 deleteFrom(Database &db, const QString &table, const std::optional<QString> &where,
                  const QVariantList &whereArgs)
{
    QString sql = QStringLiteral("DELETE FROM ") + quoteIdentifier(table);
    if (where && !where->isEmpty())
        sql += QStringLiteral(" WHERE ") + *where;
    return db.execute(sql, whereArgs);
}

} // namespace

qint64 InsertRunner::run(const QString &table, const ColumnMap &values, Conflict conflict)
{
    // The statement is kept only while table, conflict mode and key list all match the row before.
    // The same keys in another order count as a change, because values are bound by position.
    if (!m_statement || table != m_table || conflict != m_conflict || !sameKeys(values)) {
        // This throws before any member is changed, so after a refused row the old statement still
        // matches m_table, m_conflict and m_keys.
        checkColumns(m_db, table, values);
        m_statement = m_db.cached(insertSql(table, values, conflict));
        m_table = table;
        m_conflict = conflict;
        m_keys.clear();
        for (const auto &entry : values)
            m_keys.push_back(entry.first);
    }
    Statement &st = *m_statement;
    // Markers are numbered from 1, as SQLite counts its parameters.
    int i = 1;
    for (const auto &entry : values)
        st.bind(i++, entry.second);
    try {
        st.run();
    } catch (...) {
        // The statement outlives this call, and SQLite refuses to bind one that is still in the
        // middle of a run. replaceTableSkippingBadRows() goes on with the same runner after a
        // failed row, so the statement has to be ready again.
        st.reset();
        throw;
    }
    st.rewind(); // every marker is bound again by the next row
    // Read straight after the insert, before another one on this connection can change it.
    return m_db.lastInsertRowId();
}

bool InsertRunner::sameKeys(const ColumnMap &values) const
{
    // Equal counts also keep the index into m_keys within range in the loop below.
    if (values.size() != m_keys.size())
        return false;
    // Runs for every row: keys shared with the previous row (the records'
    // literals) compare by address, the others by their bytes.
    size_t i = 0;
    for (const auto &entry : values) {
        const QString &key = m_keys[i++];
        // memcmp() reads as many characters as the remembered key has, so the lengths must agree
        // before it is called.
        if (entry.first.size() != key.size())
            return false;
        if (entry.first.constData() != key.constData()
            && std::memcmp(entry.first.constData(), key.constData(),
                           size_t(key.size()) * sizeof(QChar)) != 0)
            return false;
    }
    return true;
}

qint64 insertRow(Database &db, const QString &table, const ColumnMap &values, Conflict conflict)
{
    // This runner lives for one call, so its remembered keys help no later row; a statement used
    // again by a later call comes from the connection's cache.
    return InsertRunner(db).run(table, values, conflict);
}

// ---------------------------------------------------------------- Batch

void Batch::insert(const QString &table, ColumnMap values, Conflict conflict)
{
    // The row is only queued. Its columns are checked when runBatch() reaches it, so an unknown
    // name fails in commitBatch(), not here.
    m_ops.push_back({Op::Insert, table, std::move(values), std::nullopt, {}, conflict});
}

void Batch::rawExecute(const QString &sql, QVariantList args)
{
    // The SQL travels in the table field, where runBatch() picks it up. The conflict value is a
    // filler: only inserts read it.
    m_ops.push_back({Op::Raw, sql, {}, std::nullopt, std::move(args), Conflict::Replace});
}

void Batch::update(const QString &table, ColumnMap values, std::optional<QString> where, QVariantList whereArgs)
{
    m_ops.push_back({Op::Update, table, std::move(values), std::move(where), std::move(whereArgs), Conflict::Replace});
}

void Batch::deleteRows(const QString &table, std::optional<QString> where, QVariantList whereArgs)
{
    m_ops.push_back({Op::Delete, table, {}, std::move(where), std::move(whereArgs), Conflict::Replace});
}

// ---------------------------------------------------------------- DBHelper

DBHelper &DBHelper::instance()
{
    // Constructing the helper opens nothing; that waits for the first call to database().
    static DBHelper helper;
    return helper;
}

// This destroys the connection, so pointers obtained earlier from database() or openConnection()
// must not be used afterwards.
void DBHelper::releaseConnectionForTests() { m_db.reset(); }

QCoro::Task<Database *> DBHelper::database()
{
    // Once the connection is open, callers return here without touching the lock.
    if (m_db)
        co_return m_db.get();
    // One opening at a time: a call made while it runs (the creation waits
    // for its workbook) waits for it and takes its connection; after a failed
    // opening the next caller tries again itself.
    const auto opening = co_await m_opening.lock(QStringLiteral("open"));
    // Tested again because the answer from before the wait may be out of date once the lock is
    // held.
    if (!m_db)
        co_await initDatabase();
    co_return m_db.get();
}

// Works on a local connection and sets m_db last, so a failure at any step leaves m_db null and
// the next call starts over. Steps called from here must use the Database they are handed:
// database() would wait for the very opening they are part of.
QCoro::Task<> DBHelper::initDatabase()
{
    try {
        const QString dir = platform::Registry::get<platform::Paths>().databaseDir();
        const QString path = QDir(dir).filePath(QString::fromLatin1(FileName));
        auto &prefs = platform::Registry::get<platform::Preferences>();

        // Anything but a stored true, such as a flag that was never written, starts the reset.
        if (prefs.getBool(QString::fromLatin1(ResetFlag)) != true) {
            log(QStringLiteral("Forcing database reset for version 30..."));
            try {
                // The file and the companions SQLite may leave beside it: a
                // stale journal or WAL would otherwise be applied to the new file.
                for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
                    const QString file = path + QLatin1String(suffix);
                    if (QFileInfo::exists(file) && !QFile::remove(file))
                        throw vx::Error(QStringLiteral("Không xoá được ") + file);
                }
                // Written only after the files are gone, so a removal that fails leaves the flag
                // unset and a later opening tries again.
                if (!prefs.setBool(QString::fromLatin1(ResetFlag), true))
                    throw vx::Error(QStringLiteral("Không ghi được cờ ") + QLatin1String(ResetFlag));
                log(QStringLiteral("Database reset successful"));
            } catch (const std::exception &e) {
                // A failed reset does not stop the opening, which goes on with whatever file is
                // left.
                log(QStringLiteral("Error during database reset: ") + vx::errorDetail(e));
            }
        }

        // open() with O_CREAT makes a file but not its directories, so this has to come before
        // makePrivateFile(). A directory that already exists counts as success.
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw vx::DbError(QStringLiteral("Không tạo được thư mục ") + QFileInfo(path).absolutePath());

        makePrivateFile(path);
        auto db = Database::open(path);
        // Carried out of the block so that the pending flag is written only after the creation has
        // been committed; a creation that is undone leaves no flag behind.
        bool checklistRefused = false;
        {
            // Creating the tables and storing the version belong to one transaction. A failure
            // part of the way leaves the stored version at 0, so the next opening creates
            // everything again.
            Transaction tx(*db, Transaction::Mode::Exclusive);
            // SQLite reports 0 for a database that was never given a version, such as the empty
            // file made above. So 0 creates the tables and stores 30, while 30 changes nothing.
            const int stored = db->userVersion();
            if (stored == 0)
                checklistRefused = !(co_await onCreate(*db));
            // A smaller version would be upgraded here; version 30 has no steps.
            if (stored != Version)
                db->setUserVersion(Version);
            tx.commit();
        }
        const QString pending = QString::fromLatin1(ChecklistPendingFlag);
        // A workbook refused a moment ago is not tried twice in one opening; the other branch
        // serves a flag left by an earlier one.
        if (checklistRefused) {
            if (!prefs.setBool(pending, true))
                log(QStringLiteral("Không ghi được cờ ") + pending);
        } else if (prefs.getBool(pending) == true) {
            co_await seedPendingChecklist(*db);
        }
        onOpen(*db);
        m_db = std::move(db);
    } catch (const std::exception &e) {
        log(QStringLiteral("Error initializing database: ") + vx::errorDetail(e));
        log(QStringLiteral("Stack trace: ") + traceOf("_initDatabase"));
        throw;
    }
}

namespace {

// The checklist seeded from its workbook; false, logged, the table left
// empty, when the workbook cannot be read (the reader refuses it, or it has no
// sheet): a file from outside must not keep the database from opening. A
// workbook that reads but cannot be stored fails as before.
QCoro::Task<bool> seedChecklist(Database &db)
{
    // Only FormatError turns into false. Any other exception passes through: during creation it
    // undoes the tables and fails the opening, while seedPendingChecklist() logs it and lets the
    // database open.
    try {
        co_await ChecklistInitializer::initializeChecklistTable(db);
        co_return true;
    } catch (const vx::FormatError &e) {
        log(QStringLiteral("Error seeding checklist: ") + vx::errorDetail(e));
    }
    // The whole workbook is read before its first row is written; emptied
    // all the same, so that a refusal never leaves part of it.
    db.exec(QStringLiteral("DELETE FROM checklist"));
    co_return false;
}

} // namespace

// Runs inside the transaction of initDatabase() and leaves the commit to it.
QCoro::Task<bool> DBHelper::onCreate(Database &db)
{
    log(QStringLiteral("Creating database tables..."));
    const auto &tables = schemaTables();
    bool seeded = true;
    for (int i = 0; i < int(tables.size()); ++i) {
        db.exec(QString::fromUtf8(tables[i].createSql));
        // The position in schemaTables() decides when to seed, not the table's name. Adding or
        // moving tables there means checking ChecklistSeedAfter, since the checklist table must
        // exist by this point.
        if (i == ChecklistSeedAfter)
            seeded = co_await seedChecklist(db);
    }
    log(QStringLiteral("Database tables created successfully"));
    co_return seeded;
}

// A checklist whose workbook could not be read when the database was
// created: seeded now, all rows or none (the seeding does nothing when the
// table has rows by now). Whatever fails is logged and leaves it for the next
// opening; the database opens either way.
QCoro::Task<> DBHelper::seedPendingChecklist(Database &db)
{
    try {
        bool seeded = false;
        {
            Transaction tx(db, Transaction::Mode::Exclusive);
            seeded = co_await seedChecklist(db);
            // A refused workbook is committed too: the table is then empty, and the test of seeded
            // below keeps the flag for the next opening.
            tx.commit();
        }
        const QString pending = QString::fromLatin1(ChecklistPendingFlag);
        // The flag goes only after the commit. Should the program end between the two, the next
        // opening finds the rows in place and the seeding does nothing.
        if (seeded && !platform::Registry::get<platform::Preferences>().remove(pending))
            log(QStringLiteral("Không xoá được cờ ") + pending);
    } catch (const std::exception &e) {
        log(QStringLiteral("Error seeding checklist: ") + vx::errorDetail(e));
    }
}

// Called before m_db is set, so a query that throws here fails the whole opening.
void DBHelper::onOpen(Database &db)
{
    log(QStringLiteral("Database opened successfully"));
    QStringList names;
    for (const auto &row : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        names << row.value(QStringLiteral("name")).toString();
    log(QStringLiteral("Available tables: ") + listText(names));
}

// The coroutine keeps table as a reference across its wait, so the caller's string must live until
// the task is done; awaiting the call in the same expression ensures that. The values are taken by
// value and belong to the coroutine.
QCoro::Task<qint64> DBHelper::insert(const QString &table, ColumnMap values, Conflict conflict)
{
    Database *db = co_await database();
    co_return insertRow(*db, table, values, conflict);
}

// Here the map is a reference as well and is read only after the wait, so it must outlive the task
// too. The columns are written in sorted key order.
QCoro::Task<qint64> DBHelper::insert(const QString &table, const QVariantMap &values, Conflict conflict)
{
    Database *db = co_await database();
    co_return insertRow(*db, table, ColumnMap::fromVariantMap(values), conflict);
}

QCoro::Task<qint64> DBHelper::update(const QString &table, ColumnMap values, std::optional<QString> where,
                                     QVariantList whereArgs)
{
    Database *db = co_await database();
    co_return updateRows(*db, table, values, where, whereArgs);
}

QCoro::Task<qint64> DBHelper::deleteRows(const QString &table, std::optional<QString> where,
                                         QVariantList whereArgs)
{
    Database *db = co_await database();
    co_return deleteFrom(*db, table, where, whereArgs);
}

// Logs the request, prepares and binds the SELECT, then lets the read callback step through the
// rows in the form it wants. The parameters are taken by value, so they stay valid across the
// wait. The statement ends with the try block, so the callback must take out what it needs and
// keep no reference to it.
QCoro::Task<> queryTableWith(QString table, std::optional<QString> where,
    std::optional<QVariantList> whereArgs, std::function<void(Statement &)> read)
{
    log(QStringLiteral("Executing query on table: ") + table);
    log(QStringLiteral("Where clause: ") + (where ? *where : QStringLiteral("null")));
    log(QStringLiteral("Where args: ") + (whereArgs ? value::textForm(QVariant(*whereArgs)) : QStringLiteral("null")));
    try {
        Database *db = co_await DBHelper::instance().database();
        QString sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(table);
        if (where && !where->isEmpty())
            sql += QStringLiteral(" WHERE ") + *where;
        Statement st(db->handle(), sql);
        // Absent arguments are bound as an empty list, which suits a clause without markers.
        st.bindAll(whereArgs.value_or(QVariantList{}));
        read(st);
    } catch (const std::exception &e) {
        log(QStringLiteral("Error executing query:"));
        log(QStringLiteral("Table: ") + table);
        log(QStringLiteral("Error: ") + vx::errorDetail(e));
        log(QStringLiteral("Stack trace: ") + traceOf("query"));
        throw;
    }
}

QCoro::Task<QList<QVariantMap>> DBHelper::query(const QString &table, std::optional<QString> where,
                                                std::optional<QVariantList> whereArgs)
{
    QList<QVariantMap> rows;
    // The reference to rows stays valid because this coroutine's frame lives on while it awaits
    // queryTableWith().
    const std::function<void(Statement &)> read = [&rows](Statement &st) { rows = sqlite::allRows(st); };
    const QString name = table;
    co_await queryTableWith(name, where, whereArgs, read);
    co_return rows;
}

QCoro::Task<QList<QVariantMap>> DBHelper::rawQuery(const QString &sql, QVariantList args)
{
    Database *db = co_await database();
    co_return db->query(sql, args);
}

QCoro::Task<> DBHelper::clearTable(const QString &table)
{
    Database *db = co_await database();
    deleteFrom(*db, table, std::nullopt, {});
}

QCoro::Task<Batch> DBHelper::startBatch()
{
    // Opens the database early, so that a failed opening shows before any statement is collected.
    // The Batch itself holds no connection.
    co_await database();
    co_return Batch{};
}

void DBHelper::runBatch(Database &db, const std::vector<Batch::Op> &ops)
{
    // One runner serves the whole batch, so two inserts with the same table, mode and keys share a
    // statement even when an update or delete stands between them. The first operation that throws
    // ends the loop, and the caller's transaction undoes those before it.
    InsertRunner inserts(db);
    for (const Batch::Op &op : ops) {
        switch (op.kind) {
        case Batch::Op::Insert:
            inserts.run(op.table, op.values, op.conflict);
            break;
        case Batch::Op::Raw:
            db.execute(op.table, op.args);
            break;
        case Batch::Op::Update:
            updateRows(db, op.table, op.values, op.where, op.args);
            break;
        case Batch::Op::Delete:
            deleteFrom(db, op.table, op.where, op.args);
            break;
        }
    }
}

QCoro::Task<> DBHelper::commitBatch(Batch batch)
{
    Database *db = co_await database();
    // Between here and the commit nothing is awaited, so no other coroutine on this thread can
    // slip its own statements into the transaction. Keep it that way when adding steps.
    Transaction tx(*db);
    runBatch(*db, batch.m_ops);
    tx.commit();
}

QCoro::Task<> DBHelper::transactionalBatchInsert(const QString &table, QList<ColumnMap> rows)
{
    Database *db = co_await database();
    // Opened after the wait for the connection, so the transaction is never held while this
    // coroutine is suspended.
    Transaction tx(*db);
    InsertRunner inserts(*db);
    // Read only: a non-const walk would detach, copying every row the caller still shares.
    for (const ColumnMap &row : std::as_const(rows))
        inserts.run(table, row, Conflict::Replace);
    tx.commit();
}

QCoro::Task<> DBHelper::databaseBatchInsert(const QString &table, QList<ColumnMap> rows, bool logCount)
{
    Batch batch;
    batch.m_ops.reserve(size_t(rows.size()));
    const qsizetype count = rows.size();
    // The walk is non-const so that each row can be moved into the batch. A list the caller still
    // shares is copied first, and the caller's rows stay as they were.
    for (ColumnMap &row : rows)
        batch.insert(table, std::move(row));
    co_await commitBatch(std::move(batch));
    // Reached only when the commit succeeded, since a failure leaves the coroutine by exception.
    if (logCount)
        log(QStringLiteral("Batch inserted %1 %2 records").arg(count).arg(table));
}

QCoro::Task<> DBHelper::replaceTable(const QString &table, QList<ColumnMap> rows)
{
    Database *db = co_await database();
    Transaction tx(*db);
    // Deleting inside the same transaction is what brings the old rows back when a later row
    // fails. Of two new rows with an equal key, the later one stays.
    deleteFrom(*db, table, std::nullopt, {});
    InsertRunner inserts(*db);
    for (const ColumnMap &row : std::as_const(rows))
        inserts.run(table, row, Conflict::Replace);
    tx.commit();
}

QCoro::Task<int> DBHelper::replaceTableSkippingBadRows(const QString &table, QList<ColumnMap> rows)
{
    Database *db = co_await database();
    Transaction tx(*db);
    deleteFrom(*db, table, std::nullopt, {});
    InsertRunner inserts(*db);
    int skipped = 0;
    for (const ColumnMap &row : std::as_const(rows)) {
        // With three rows of which the second is bad, the second is rolled back to its savepoint
        // and counted, the third still goes in, and the commit keeps the first and third. A row
        // with an unknown column also ends up among those skipped, because checkColumns() throws
        // DbError.
        db->exec(QStringLiteral("SAVEPOINT vx_row"));
        try {
            inserts.run(table, row, Conflict::Replace);
        } catch (const vx::DbError &e) {
            // Throws in turn when the failure ended the whole transaction.
            db->exec(QStringLiteral("ROLLBACK TO vx_row"));
            log(QStringLiteral("Error inserting individual record: ") + vx::errorDetail(e));
            ++skipped;
        }
        // ROLLBACK TO undoes the row but leaves the savepoint open, so the release is needed after
        // a bad row as well as a good one; otherwise one savepoint would pile up for each bad row.
        db->exec(QStringLiteral("RELEASE vx_row"));
    }
    tx.commit();
    co_return skipped;
}

QCoro::Task<> DBHelper::checkDatabaseStatus()
{
    try {
        Database *db = co_await database();
        const auto found = db->query(QStringLiteral("SELECT * FROM sqlite_master WHERE type = ? AND name = ?"),
                                     {QStringLiteral("table"), QStringLiteral("taskhistory")});
        log(QStringLiteral("Task history table exists: ") +
            (found.isEmpty() ? QStringLiteral("false") : QStringLiteral("true")));
        // Runs whether or not the table was found above; if it is missing, the error lands in the
        // handler below and is logged.
        const auto rows = db->query(QStringLiteral("SELECT * FROM taskhistory LIMIT 1"));
        log(QStringLiteral("Test query successful, found %1 records").arg(rows.size()));
    } catch (const std::exception &e) {
        log(QStringLiteral("Database status check failed: ") + vx::errorDetail(e));
    }
}

QCoro::Task<> DBHelper::checkDatabaseTables()
{
    struct Probe {
        const char *table, *title, *label;
    };
    static const Probe probes[] = {
        {"lohang", "LOHANG", "LoHang"},
        {"dshang", "DSHANG", "DSHang"},
        {"khuvuckhochitiet", "KHUVUCKHOCHITIET", "KhuVucKhoChiTiet"},
    };
    // One try covers both loops, so the first probe that fails ends the remaining ones.
    try {
        Database *db = co_await database();
        for (const Probe &p : probes) {
            log(QString());
            log(QStringLiteral("=== CHECKING %1 TABLE ===").arg(QLatin1String(p.title)));
            const auto columns = db->query(QStringLiteral("PRAGMA table_info(%1)").arg(QLatin1String(p.table)));
            log(QStringLiteral("%1 table columns:").arg(QLatin1String(p.label)));
            for (const auto &c : columns)
                log(c.value(QStringLiteral("name")).toString() + QStringLiteral(" (") +
                    c.value(QStringLiteral("type")).toString() + QLatin1Char(')'));
        }
        log(QString());
        log(QStringLiteral("=== SAMPLE DATA FROM TABLES ==="));
        for (const Probe &p : probes) {
            // Stepped by hand because orderedRow() gives a list of pairs, where the QVariantMap
            // rows of query() would sort the columns by name.
            Statement st(db->handle(), QStringLiteral("SELECT * FROM %1 LIMIT 2").arg(QLatin1String(p.table)));
            std::vector<std::vector<std::pair<QString, QVariant>>> rows;
            while (st.step())
                rows.push_back(st.orderedRow());
            log(QStringLiteral("%1 sample (%2 records):").arg(QLatin1String(p.label)).arg(rows.size()));
            for (const auto &row : rows)
                log(rowText(row));
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("Error checking database tables: ") + vx::errorDetail(e));
        log(QStringLiteral("Stack trace: ") + traceOf("checkDatabaseTables"));
    }
}

} // namespace vx::data
