#pragma once

// How the local records read a value from a row or a downloaded JSON object,
// and how they write it back. A rule pairs one reading (QVariant -> field)
// with one writing (field -> QVariant); records name a rule per field (see
// data/record.h). Absent keys and nulls are the same thing to every rule.
// A rule that "fails" throws vx::FormatError naming the key.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>
#include <string_view>

namespace vx::data {

// A moment as the records keep it: QDateTime carries milliseconds, the
// microseconds below them travel beside it. Local or UTC (never an offset:
// a parsed offset is turned into UTC).
struct DateTime {
    QDateTime at;
    int microsecond = 0; // 0..999, below the millisecond

    bool isValid() const { return at.isValid(); }
    bool isUtc() const { return at.timeSpec() == Qt::UTC; }
    // 2024-05-01T07:30:00.000, then three more digits when microsecond != 0,
    // then "Z" for a UTC value.
    QString toIso() const;
    // 2024-05-01: the ISO text cut at its "T".
    QString toDay() const;

    static DateTime localMidnight(QDate day);
    static DateTime local(QDate day, QTime time, int microsecond = 0);
    static DateTime utc(QDate day, QTime time, int microsecond = 0);

    bool operator==(const DateTime &other) const
    {
        return at == other.at && isUtc() == other.isUtc() && microsecond == other.microsecond;
    }
};

namespace value {

bool isNull(const QVariant &v);     // absent or null
bool isText(const QVariant &v);
bool isInteger(const QVariant &v);  // any whole-number kind, not bool
bool isDecimal(const QVariant &v);  // double or float
bool isBool(const QVariant &v);

// The text form of a value as the backend's data shows it: a decimal keeps
// its point ("12.0", "0.1", "1e+21"), a whole number has none ("12"),
// null is "null", a bool "true"/"false".
QString textForm(const QVariant &v);
QString decimalText(double d);

// A whole number in text: surrounding blanks and one sign allowed, decimal
// digits only; nothing else ("12.0", "1,000", "") gives nullopt.
std::optional<qint64> parseWholeNumber(QStringView text);
// A decimal number in text: surrounding blanks, an optional sign, digits, a
// fraction and an exponent. Any other text ("", "NaN", "Infinity", "inf",
// "1,5") and a value past a double's range give nullopt: the result is
// always finite.
std::optional<double> parseDecimal(QStringView text);
// ISO-8601: a date alone; or a date and a time joined by "T" or a blank,
// minutes and seconds optional, fractions of a second (more than six digits
// are cut), then "Z" or an offset (hours up to 23), which make the value UTC.
// Date-only and zone-less values are local. Anything else gives nullopt, and
// so does an offset that moves the value past year 999999 either way (its
// text would not read back).
std::optional<DateTime> parseIso(QStringView text);
// The text a date rule stores for `text` (UTF-8) when it is the backend's
// common UTC form ("2024-05-30T17:30:00.000Z": the date, "T" or a blank, the
// time with its seconds and fraction as far as given, then "Z"): what
// DateTime::toIso writes for parseIso's value, read and written without a
// QDateTime. Writes at most 32 bytes at `out` and gives their number; 0 for
// any other text (local, with an offset, not a valid date), which takes the
// full rule.
int commonUtcIsoText(std::string_view text, char *out);

} // namespace value

template<class T>
struct Rule {
    T (*read)(const QVariant &value, const QString &key);
    QVariant (*write)(const T &value);
};

// The rules; names say what reading does. Unless told otherwise a field
// writes back unchanged (null when empty), dates as DateTime::toIso.
namespace rules {

// --- text
// Must be a present text; anything else fails.
extern const Rule<QString> requiredText;
// Text or null; a present non-text value fails.
extern const Rule<std::optional<QString>> text;
// Text or null becomes "" (never empty field); a present non-text value fails.
extern const Rule<QString> filledStrictText;
// Null stays null; any other value becomes its text form (12 -> "12", 5.0 -> "5.0").
extern const Rule<std::optional<QString>> convertedText;
// As convertedText, but null gives "".
extern const Rule<QString> filledText;

// --- whole numbers
// The value's text form parsed leniently: 12 and "12" give 12; 12.0, 12.5,
// "12.0" and "abc" give an empty field. Never fails.
extern const Rule<std::optional<qint64>> wholeFromText;
// A whole number stays; a text is parsed leniently; anything else (a decimal
// such as 12.0, a bool) gives an empty field. Never fails.
extern const Rule<std::optional<qint64>> lenientInt;
// A whole number stays; a decimal is truncated toward zero; any other present
// value (a text too) fails.
extern const Rule<std::optional<qint64>> strictInt;
// Must be a whole number or null; anything else fails.
extern const Rule<std::optional<qint64>> exactInt;

// --- decimals
// The value's text form parsed as a decimal; fails when it is not one ("" too).
extern const Rule<std::optional<double>> decimalFromText;
// The value's text form parsed as a decimal; empty when it is not one.
extern const Rule<std::optional<double>> lenientDecimalFromText;
// A decimal stays, a whole number is widened, a text is parsed (empty when it
// is not a number); anything else gives an empty field. Never fails.
extern const Rule<std::optional<double>> lenientDecimal;
// A decimal stays, a whole number is widened, a text is parsed strictly
// (fails when it is not a number); anything else gives an empty field.
extern const Rule<std::optional<double>> flexibleDecimal;
// A decimal stays, a whole number is widened; any other present value fails.
extern const Rule<std::optional<double>> strictDecimal;

// --- dates (written as DateTime::toIso unless the name ends in Day)
// Text parsed as ISO-8601; a present non-text or unparseable value fails.
extern const Rule<std::optional<DateTime>> date;
// As date, but null fails too.
extern const Rule<DateTime> requiredDate;
// Null or a value with empty text form gives empty; a non-text fails; a text
// that does not parse gives empty.
extern const Rule<std::optional<DateTime>> lenientDate;
// Null stays null; the text form of any value is parsed; empty when it does not parse.
extern const Rule<std::optional<DateTime>> convertedDate;
// As convertedDate, written as the day only (2024-05-01).
extern const Rule<std::optional<DateTime>> convertedDay;

// --- flags
// True exactly when the value is the number 1 (1 or 1.0); written as 1 or 0.
extern const Rule<bool> flagOne;
// True for the number 1, the text "1", the bool true or the text "true";
// written as a bool.
extern const Rule<bool> flagLoose;

// --- added for the catalogue records
// Read as flagLoose, so reading always sets it; a value that other code left
// empty is written as false, like a false one.
extern const Rule<std::optional<bool>> optionalFlagLoose;

} // namespace rules

} // namespace vx::data
