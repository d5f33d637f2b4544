/*
 * Reads one project's monthly allowance rows from the local database, turns typed money into whole
 * numbers, and sends edited rows both back to the table and to the backend. Rows travel as maps
 * keyed by column name, so the load, save and upload steps must agree on those names. Saving and
 * uploading are independent calls: neither triggers the other, and they report failure
 * differently, since database errors leave as exceptions while standard exceptions during the
 * upload end up in its result. The remaining functions hold no state and only convert or compare
 * values.
 */
#include "projects/payroll/payroll_allowance.h"

#include <QLocale>
#include <QLoggingCategory>
#include <nlohmann/json.hpp>

#include "core/backend_url.h"
#include "core/errors.h"
#include "data/column_map.h"
#include "data/db_helper.h"
#include "data/record_rules.h"
#include "data/table_lock.h"
#include "projects/payroll/payroll_download.h"

Q_LOGGING_CATEGORY(lcPayrollAllowance, "vx.payroll.allowance")

namespace vx::payroll {

namespace {

// Keeps ASCII digits and every minus sign, wherever it stands. Grouping dots vanish, but so does a
// decimal separator: "1,5" becomes "15".
QString allowanceKeepMoneyChars(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            out.append(c);
    return out;
}

bool allowanceIsNumber(const QVariant &v)
{
    return vx::data::value::isInteger(v) || vx::data::value::isDecimal(v);
}

} // namespace

// Regroups the whole text on each edit, so "1500000" becomes "1.500.000". The previous text plays
// no part in the result.
QString CurrencyInputFormatter::formatEditUpdate(const QString &oldText, const QString &newText)
{
    Q_UNUSED(oldText);
    if (newText.isEmpty())
        return newText;
    QString digits = allowanceKeepMoneyChars(newText);
    // Extra minus signs are dropped only when the first kept character is one: "-1-500" becomes
    // "-1500", while "12-3" stays as it is and fails the conversion below.
    if (digits.startsWith(QLatin1Char('-'))) {
        QString rest = digits.mid(1);
        rest.remove(QLatin1Char('-'));
        digits = QLatin1Char('-') + rest;
    }
    if (digits.isEmpty())
        return digits;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    // A lone "-" lands here and must survive, or a negative amount could not be typed from the
    // left. Numbers beyond 64 bits also come back ungrouped.
    if (!ok)
        return digits;
    const QLocale vi(QLocale::Vietnamese, QLocale::Vietnam);
    QString text = vi.toString(n);
    // Whatever the locale data says, the pattern groups with "." and has no
    // other separators.
    text.replace(vi.groupSeparator(), QStringLiteral("."));
    return text;
}

std::optional<qint64> parseAllowanceMoney(const QString &typed)
{
    const QString digits = allowanceKeepMoneyChars(typed);
    if (digits.isEmpty() || digits == QLatin1String("-"))
        return 0;
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// Compares by type as well as by value. Two nulls are equal, but null never equals 0, and a number
// never equals a text that looks the same.
bool allowanceValuesEqual(const QVariant &current, const QVariant &next)
{
    const bool currentNull = vx::data::value::isNull(current);
    const bool nextNull = vx::data::value::isNull(next);
    if (currentNull || nextNull)
        return currentNull && nextNull;
    if (allowanceIsNumber(current) && vx::data::value::isInteger(next))
        return vx::data::value::textForm(current) == vx::data::value::textForm(next);
    if (vx::data::value::isText(current) && vx::data::value::isText(next))
        return current.toString() == next.toString();
    // An integer next value has already returned above, so next is a decimal here. The type check
    // then makes a stored integer 5 differ from a decimal 5.0.
    if (allowanceIsNumber(current) && allowanceIsNumber(next))
        return current.toDouble() == next.toDouble()
            && vx::data::value::isDecimal(current) == vx::data::value::isDecimal(next);
    return false;
}

// Null counts as zero, and so does text that cannot be parsed as a decimal, so a bad stored value
// does not raise an error here.
AllowanceSign allowanceSignOf(const QVariant &stored)
{
    if (vx::data::value::isNull(stored))
        return AllowanceSign::Zero;
    double d = 0;
    if (allowanceIsNumber(stored)) {
        d = stored.toDouble();
    } else {
        d = vx::data::value::parseDecimal(vx::data::value::textForm(stored)).value_or(0);
    }
    return d > 0 ? AllowanceSign::Positive : d < 0 ? AllowanceSign::Negative : AllowanceSign::Zero;
}

QStringList allowanceMonthList(const QDate &today)
{
    // Counting back from the first of the month keeps the day valid in every month. For 2024-03-31
    // the list runs from "2024-03" down to "2023-04", newest first.
    const QDate first(today.year(), today.month(), 1);
    QStringList months;
    for (int i = 0; i < 12; ++i)
        months << first.addMonths(-i).toString(QStringLiteral("yyyy-MM"));
    return months;
}

// Sends a fixed set of columns, so other columns in a row never leave the app. The ordered JSON
// type keeps the keys in the listed order; an empty list gives "[]".
QByteArray allowanceUploadBody(const QList<QVariantMap> &rows)
{
    static const char *const keys[] = { "UID", "GiaiDoan", "MaNV", "BoPhan", "MaBP",
        "PhanLoaiDacBiet", "TruyLinh", "TruyThu" };
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const QVariantMap &row : rows) {
        nlohmann::ordered_json obj = nlohmann::ordered_json::object();
        for (const char *key : keys)
            obj[key] = vx::data::toOrderedJson(row.value(QLatin1String(key)));
        array.push_back(std::move(obj));
    }
    return QByteArray::fromStdString(array.dump());
}

QCoro::Task<bool> payrollTableExists()
{
    const QString sql = QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type='table' AND name='ChamCongCNThang'");
    const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql);
    co_return !rows.isEmpty();
}

// The month must be in "yyyy-MM" form, as allowanceMonthList produces it, because it is compared
// as text. Rows whose GiaiDoan SQLite cannot read as a date yield NULL and are left out.
QCoro::Task<QList<QVariantMap>> loadAllowanceRows(QString project, QString month)
{
    const QString sql = QStringLiteral("SELECT * FROM ChamCongCNThang WHERE BoPhan = ? AND "
                                       "strftime('%Y-%m', GiaiDoan) = ? ORDER BY MaNV");
    QVariantList args { project, month };
    QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql, args);
    qCInfo(lcPayrollAllowance).noquote() << "Query returned" << rows.size() << "rows";
    co_return rows;
}

QCoro::Task<QHash<QString, QString>> loadPayrollStaffNames(QStringList codes)
{
    QHash<QString, QString> names;
    // Without codes there is nothing to look up, so the database is not queried.
    if (codes.isEmpty())
        co_return names;
    QStringList marks;
    QVariantList args;
    for (const QString &c : codes) {
        marks << QStringLiteral("?");
        args << c;
    }
    const QString sql = QStringLiteral("SELECT MaNV, Ho_ten FROM staffbio WHERE MaNV IN (")
        + marks.join(QLatin1Char(',')) + QStringLiteral(")");
    const QList<QVariantMap> rows = co_await vx::data::DBHelper::instance().rawQuery(sql, args);
    QHash<QString, QString> found;
    for (const QVariantMap &r : rows) {
        const QVariant name = r.value(QStringLiteral("Ho_ten"));
        if (vx::data::value::isNull(name))
            throw vx::FormatError(QStringLiteral("Ho_ten is missing for ")
                + vx::data::value::textForm(r.value(QStringLiteral("MaNV"))));
        found.insert(vx::data::value::textForm(r.value(QStringLiteral("MaNV"))),
            vx::data::value::textForm(name));
    }
    for (const QString &c : codes)
        names.insert(c, found.value(c, QStringLiteral("???")));
    co_return names;
}

QCoro::Task<> saveAllowanceRows(QList<QVariantMap> rows, QDate today)
{
    auto &db = vx::data::DBHelper::instance();
    // Taken before the batch starts and held by the coroutine frame until after the commit, so the
    // lock covers the whole write.
    const vx::data::TableLock lock
        = co_await vx::data::lockTable(QStringLiteral("chamcongcnthang"));
    vx::data::Batch batch = co_await db.startBatch();
    const QString changed = today.toString(QStringLiteral("yyyy-MM-dd"));
    for (const QVariantMap &row : rows) {
        vx::data::ColumnMap values {
            { "TruyLinh", row.value(QStringLiteral("TruyLinh")) },
            { "TruyThu", row.value(QStringLiteral("TruyThu")) },
            { "PhanLoaiDacBiet", row.value(QStringLiteral("PhanLoaiDacBiet")) },
            { "NgayCapNhat", changed },
        };
        // Rows are matched by UID alone and only updated; a UID absent from the table inserts
        // nothing.
        batch.update(QStringLiteral("ChamCongCNThang"), std::move(values), QStringLiteral("UID = ?"),
            QVariantList { row.value(QStringLiteral("UID")) });
    }
    co_await db.commitBatch(std::move(batch));
}

// The unnamed argument is never read; it obliges the caller to have a running write at hand.
QCoro::Task<PayrollUploadResult> uploadAllowanceRows(
    const vx::RunningWrite &, QList<QVariantMap> rows)
{
    PayrollUploadResult r;
    // Set before the token headers are fetched, so sent stays true even when the request fails
    // before leaving.
    r.sent = true;
    try {
        vx::http::Request req;
        req.method = "POST";
        req.url = vx::backendUrl("/chamcongcnthangsua");
        req.headers = co_await clientTokenHeaders();
        req.body = allowanceUploadBody(rows);
        req.timeout = vx::http::NoTimeout;
        const vx::http::Response res = co_await vx::http::send(std::move(req));
        r.status = res.status;
        // Only 200 counts as success; any other code, even 201, is reported as an error with the
        // code as its text.
        if (res.status != 200) {
            r.ok = false;
            r.error = QString::number(res.status);
            qCWarning(lcPayrollAllowance).noquote()
                << QString(QStringLiteral("Server sync error: %1 - %2").arg(res.status).arg(res.text()));
        }
    } catch (const std::exception &e) {
        // A failed upload comes back as a result, not an exception, so callers must check ok.
        r.ok = false;
        r.error = QString::fromUtf8(e.what());
        qCWarning(lcPayrollAllowance).noquote()
            << QString(QStringLiteral("Error syncing with server: ") + r.error);
    }
    co_return r;
}

} // namespace vx::payroll
