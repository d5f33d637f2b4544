#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

#include "projects/payroll/payroll_generator.h"

namespace vx::payroll {

// Groups the digits of a money field while it is typed: vi_VN "#,###"
// (1.500.000, -1.500.000). Texts that are no whole number stay as typed.
class CurrencyInputFormatter {
public:
    // The text to show for the proposed text; the cursor goes to its end.
    static QString formatEditUpdate(const QString &oldText, const QString &newText);
};

// A typed money text as a whole number: grouping dots and other characters
// dropped, the empty text (and a lone "-") 0; nothing when the rest is no
// whole number ("12-3").
std::optional<qint64> parseAllowanceMoney(const QString &typed);

// Whether a field's new value equals the stored one: a stored number and a
// new whole number compare by their text forms; otherwise the values
// themselves, so a missing value differs from 0 and from the empty text.
bool allowanceValuesEqual(const QVariant &current, const QVariant &next);

// The colour a money value is shown in: green above 0, red below, black for 0
// or a missing value.
enum class AllowanceSign { Zero, Positive, Negative };
AllowanceSign allowanceSignOf(const QVariant &stored);

// The 12 month keys from `today`'s month backwards, newest first.
QStringList allowanceMonthList(const QDate &today);

// The upload body: one object per row with UID, GiaiDoan, MaNV, BoPhan, MaBP,
// PhanLoaiDacBiet, TruyLinh, TruyThu, in this order.
QByteArray allowanceUploadBody(const QList<QVariantMap> &rows);

// The payroll table exists locally.
QCoro::Task<bool> payrollTableExists();
// The rows of one project and month ("yyyy-MM"), ordered by worker code.
QCoro::Task<QList<QVariantMap>> loadAllowanceRows(QString project, QString month);
// The name of each code from staffbio, "???" for a code without a profile.
// Throws for a profile without a name.
QCoro::Task<QHash<QString, QString>> loadPayrollStaffNames(QStringList codes);
// Writes the three fields of each row and NgayCapNhat (`today`, "yyyy-MM-dd")
// in one transaction.
QCoro::Task<> saveAllowanceRows(QList<QVariantMap> rows, QDate today);
// POST /chamcongcnthangsua with the upload body and fresh client-token headers.
QCoro::Task<PayrollUploadResult> uploadAllowanceRows(
    const vx::RunningWrite &, QList<QVariantMap> rows);

} // namespace vx::payroll
