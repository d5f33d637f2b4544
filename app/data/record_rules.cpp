/*
 * Converts loosely typed QVariant values to typed record members and back, with its own reading
 * and writing of numbers and ISO dates. A rule's read function sorts a value with the tests in
 * namespace value, then converts or parses it; on a value it refuses, it either returns empty or
 * calls fail, which throws FormatError. Its write function turns an empty optional into a null
 * QVariant. DateTime keeps the microseconds below the millisecond in a separate number, so the
 * parsers split them off and toIso puts them back.
 */
#include "data/record_rules.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>

#include "core/errors.h"

namespace vx::data {

// ---------------------------------------------------------------- DateTime

namespace {

// Years that four digits hold: formatted by hand, which a downloaded list
// with a date per row does many thousand times (QDateTime::toString parses
// its pattern on every call). Other years take toString's own form.
bool fourDigitYear(int year)
{
    return year >= 1 && year <= 9999;
}

// `value` as `width` digits (it has no more), at `out`; gives the end.
char *digits(char *out, int value, int width)
{
    // Fills from the right, so digits(out, 7, 3) gives "007". The value must not be negative, and
    // digits beyond the width would be dropped.
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// 2024-05-01 at `out`, for a four-digit year; gives the end.
char *dayDigits(char *out, int year, int month, int day)
{
    out = digits(out, year, 4);
    *out++ = '-';
    out = digits(out, month, 2);
    *out++ = '-';
    return digits(out, day, 2);
}

} // namespace

// Gives an empty text for an invalid date. Milliseconds always appear and microseconds only when
// not zero: 123 ms with microsecond 456 gives ".123456", with 0 just ".123". "Z" marks UTC; a
// local time carries no mark, which is how parseIso tells them apart. The longest text built in
// the buffer has 27 characters.
QString DateTime::toIso() const
{
    if (!at.isValid())
        return {};
    int year = 0, month = 0, day = 0;
    at.date().getDate(&year, &month, &day);
    QString out;
    if (fourDigitYear(year) && microsecond >= 0 && microsecond <= 999) {
        const QTime time = at.time();
        char buf[40];
        char *end = dayDigits(buf, year, month, day);
        *end++ = 'T';
        end = digits(end, time.hour(), 2);
        *end++ = ':';
        end = digits(end, time.minute(), 2);
        *end++ = ':';
        end = digits(end, time.second(), 2);
        *end++ = '.';
        end = digits(end, time.msec(), 3);
        if (microsecond != 0)
            end = digits(end, microsecond, 3);
        if (isUtc())
            *end++ = 'Z';
        return QString::fromLatin1(buf, end - buf);
    }
    out = at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microsecond != 0)
        out += QStringLiteral("%1").arg(microsecond, 3, 10, QLatin1Char('0'));
    if (isUtc())
        out += QLatin1Char('Z');
    return out;
}

// The day is the one in the value's own zone, without conversion. Other years are cut from the ISO
// text before its "T"; for an invalid date that text is empty, and so is the result.
QString DateTime::toDay() const
{
    if (at.isValid()) {
        int year = 0, month = 0, day = 0;
        at.date().getDate(&year, &month, &day);
        if (fourDigitYear(year)) {
            char buf[16];
            return QString::fromLatin1(buf, dayDigits(buf, year, month, day) - buf);
        }
    }
    const QString iso = toIso();
    return iso.left(iso.indexOf(QLatin1Char('T')));
}

DateTime DateTime::localMidnight(QDate day) { return local(day, QTime(0, 0)); }

// microsecond is the part below the millisecond, 0 to 999, and adds to the milliseconds already in
// time.
DateTime DateTime::local(QDate day, QTime time, int microsecond)
{
    return {QDateTime(day, time, Qt::LocalTime), microsecond};
}

DateTime DateTime::utc(QDate day, QTime time, int microsecond)
{
    return {QDateTime(day, time, Qt::UTC), microsecond};
}

// ---------------------------------------------------------------- values

namespace value {

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

// A null QVariant can still carry the QString type, so rules that treat null apart test isNull
// before this.
bool isText(const QVariant &v) { return v.metaType().id() == QMetaType::QString; }

// Bool is not in the list, so true and false never pass as 1 and 0 in the number rules.
bool isInteger(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDecimal(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

bool isBool(const QVariant &v) { return v.metaType().id() == QMetaType::Bool; }

QString decimalText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Zero is handled apart to keep its sign.
    if (d == 0)
        return std::signbit(d) ? QStringLiteral("-0.0") : QStringLiteral("0.0");

    // Shortest round-trip digits, then laid out the way the backend's data
    // shows decimals: plain up to 21 integer digits, exponent beyond.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    bool negative = false;
    if (!sci.empty() && sci[0] == '-') {
        negative = true;
        sci.erase(0, 1);
    }
    const auto ePos = sci.find('e');
    std::string mantissa = sci.substr(0, ePos);
    const int exp = std::stoi(sci.substr(ePos + 1));
    std::string digits;
    for (char c : mantissa)
        if (c != '.')
            digits += c;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int k = int(digits.size());
    const int n = exp + 1; // value = 0.digits * 10^n

    std::string out;
    if (k <= n && n <= 21) {
        out = digits + std::string(size_t(n - k), '0') + ".0";
    } else if (0 < n && n <= 21) {
        out = digits.substr(0, size_t(n)) + "." + digits.substr(size_t(n));
    } else if (-6 < n && n <= 0) {
        out = "0." + std::string(size_t(-n), '0') + digits;
    } else {
        out = digits.substr(0, 1);
        if (k > 1)
            out += "." + digits.substr(1);
        out += "e";
        out += (n - 1 >= 0) ? "+" : "-";
        out += std::to_string(std::abs(n - 1));
    }
    if (negative)
        out.insert(0, "-");
    return QString::fromLatin1(out.c_str());
}

// Null becomes the word "null", so rules that want null to stay empty must test for it first.
// Lists and maps are written recursively, maps in key order: a list of 1, 2.0 and null gives "[1,
// 2.0, null]".
QString textForm(const QVariant &v)
{
    if (isNull(v))
        return QStringLiteral("null");
    if (isBool(v))
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (isInteger(v)) {
        // Read as unsigned, because a value above the signed 64-bit range would come out negative
        // through toLongLong.
        if (v.metaType().id() == QMetaType::ULongLong || v.metaType().id() == QMetaType::ULong)
            return QString::number(v.toULongLong());
        return QString::number(v.toLongLong());
    }
    if (isDecimal(v))
        return decimalText(v.toDouble());
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant &item : v.toList())
            parts << textForm(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case QMetaType::QVariantMap: {
        QStringList parts;
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + textForm(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    default:
        return v.toString();
    }
}

// Accepts blanks around the text, one sign and ASCII digits: " +0730 " gives 730. Empty text, a
// lone sign, "12.0", "+-5" and a number outside 64 bits give no value.
std::optional<qint64> parseWholeNumber(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))
        i = 1;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = (text[0] == QLatin1Char('+') ? text.mid(1) : text).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

// Reads with a point as the decimal mark whatever the locale, and only if the whole text is used
// up: "1e3" gives 1000, while "7,5" stops at the comma and gives no value.
std::optional<double> parseDecimal(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QByteArray latin = text.toLatin1();
    if (text.toString().toLatin1() != latin) // non-Latin-1 characters
        return std::nullopt;
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    // from_chars does not take a leading plus, so it is skipped here; a minus after it is refused,
    // or "+-1" would read as -1.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-')
            return std::nullopt;
    }
    const char *first = (*begin == '-') ? begin + 1 : begin;
    if (first == end || !((*first >= '0' && *first <= '9') || *first == '.'))
        return std::nullopt; // keeps "inf" and "nan" spelled otherwise out
    double d = 0;
    auto res = std::from_chars(begin, end, d, std::chars_format::general);
    // "NaN", "Infinity" and a number too large for a double are not numbers:
    // one of them in a day value would reach a workbook as a damaged cell.
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(d))
        return std::nullopt;
    return d;
}

namespace {

bool asciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Checks neither bounds nor characters, so digitsThere must have passed for the same span, or the
// span must have been scanned.
int digitsAt(QStringView text, qsizetype at, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        n = n * 10 + (text[at + i].unicode() - u'0');
    return n;
}

bool digitsThere(QStringView text, qsizetype at, int count)
{
    if (at + count > text.size())
        return false;
    for (int i = 0; i < count; ++i)
        if (!asciiDigit(text[at + i]))
            return false;
    return true;
}

// Splits the microseconds: 123456 becomes 123 ms in the QTime and 456 in DateTime. A day such as
// 30 February or an hour of 24 gives no value.
std::optional<DateTime> isoValue(const QDate &day, int hour, int minute, int second, int micros, bool utc)
{
    if (!day.isValid())
        return std::nullopt;
    const QTime time(hour, minute, second, micros / 1000);
    if (!time.isValid())
        return std::nullopt;
    if (utc)
        return DateTime::utc(day, time, micros % 1000);
    return DateTime::local(day, time, micros % 1000);
}

// The form the backend sends ("2024-05-01", then "T" or a blank and
// "07:30", ":15", ".123456", "Z" as far as given), read without the
// expression; false for any other text, which the expression then reads.
bool readCommonIso(QStringView text, std::optional<DateTime> &out)
{
    const qsizetype n = text.size();
    // The length test stands before the reads of positions 4 and 7, so a short text ends here
    // instead of being indexed past its end.
    if (!digitsThere(text, 0, 4) || n < 10 || text[4] != u'-' || !digitsThere(text, 5, 2) || text[7] != u'-'
        || !digitsThere(text, 8, 2))
        return false;
    const QDate day(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    int hour = 0, minute = 0, second = 0, micros = 0;
    bool utc = false;
    qsizetype i = 10;
    if (i < n) {
        if ((text[i] != u'T' && text[i] != u' ') || !digitsThere(text, i + 1, 2) || i + 3 >= n || text[i + 3] != u':'
            || !digitsThere(text, i + 4, 2))
            return false;
        hour = digitsAt(text, i + 1, 2);
        minute = digitsAt(text, i + 4, 2);
        i += 6;
        if (i < n && text[i] == u':') {
            if (!digitsThere(text, i + 1, 2))
                return false;
            second = digitsAt(text, i + 1, 2);
            i += 3;
            if (i < n && (text[i] == u'.' || text[i] == u',')) {
                const qsizetype first = ++i;
                while (i < n && asciiDigit(text[i]))
                    ++i;
                if (i == first)
                    return false;
                // Six digits at most, padded to six: microseconds.
                const qsizetype used = std::min<qsizetype>(i - first, 6);
                // ".5" uses one digit, so 5 is multiplied by ten five times to 500000. In
                // ".1234567" the seventh digit is cut, not rounded.
                micros = digitsAt(text, first, int(used));
                for (qsizetype k = used; k < 6; ++k)
                    micros *= 10;
            }
        }
        if (i + 1 == n && (text[i] == u'Z' || text[i] == u'z')) {
            utc = true;
            ++i;
        }
        // Anything left over, such as "+07:00", is for the expression to read.
        if (i != n)
            return false;
    }
    // True means the form was recognised, not that the date exists: for "2024-02-30" out is empty
    // and parseIso returns that without trying the expression.
    out = isoValue(day, hour, minute, second, micros, utc);
    return true;
}

} // namespace

// Tries the common form first and the expression for the rest: compact text such as "20240501",
// years of up to six digits, an hour without minutes, and offsets. A text without a zone is taken
// as local time; one with "Z" or an offset becomes UTC.
std::optional<DateTime> parseIso(QStringView text)
{
    std::optional<DateTime> common;
    if (readCommonIso(text, common))
        return common;
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
        R"((?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
        R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.capturedView(1).toInt();
    const QDate day(year, m.capturedView(2).toInt(), m.capturedView(3).toInt());
    if (!day.isValid())
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, ms = 0, us = 0;
    if (m.hasCaptured(4)) {
        hour = m.capturedView(4).toInt();
        minute = m.hasCaptured(5) ? m.capturedView(5).toInt() : 0;
        second = m.hasCaptured(6) ? m.capturedView(6).toInt() : 0;
        if (m.hasCaptured(7)) {
            QString frac = m.captured(7).left(6);
            frac = frac.leftJustified(6, QLatin1Char('0'));
            const int micros = frac.toInt();
            ms = micros / 1000;
            us = micros % 1000;
        }
    }
    const QTime time(hour, minute, second, ms);
    if (!time.isValid())
        return std::nullopt;
    if (!m.hasCaptured(8))
        return DateTime::local(day, time, us);
    QDateTime utc(day, time, Qt::UTC);
    if (m.hasCaptured(9)) {
        const int offH = m.capturedView(10).toInt();
        const int offM = m.hasCaptured(11) ? m.capturedView(11).toInt() : 0;
        if (offH > 23 || offM > 59)
            return std::nullopt;
        const int sign = m.capturedView(9) == u"-" ? -1 : 1;
        // A zone ahead of UTC is subtracted: "07:30+07:00" moves back 25200 seconds to 00:30 UTC,
        // which can also change the day.
        utc = utc.addSecs(-sign * (offH * 3600 + offM * 60));
        // Moved past the years written with six digits, the value would be
        // stored as a text this reader no longer reads.
        if (std::abs(utc.date().year()) > 999999)
            return std::nullopt;
    }
    // Offsets are whole minutes, so the microseconds stay as read.
    return DateTime{utc, us};
}

namespace {

bool byteDigits(std::string_view t, size_t at, size_t count, int &value)
{
    if (at + count > t.size())
        return false;
    int n = 0;
    for (size_t i = at; i < at + count; ++i) {
        // A character below '0' wraps round to a huge unsigned number, so the one test against 9
        // refuses both sides. value is left alone on failure.
        const unsigned d = unsigned(static_cast<unsigned char>(t[i])) - unsigned('0');
        if (d > 9)
            return false;
        n = n * 10 + int(d);
    }
    value = n;
    return true;
}

} // namespace

// Gives the text that parseIso followed by toIso would give, without building a DateTime, and
// returns its length, or 0 when it does not take the text. "2024-05-01 07:30Z" becomes
// "2024-05-01T07:30:00.000Z", 24 characters. out needs room for 27 and gets no terminating zero.
int commonUtcIsoText(std::string_view t, char *out)
{
    // As readCommonIso, on the bytes; only the forms that end in "Z".
    const size_t n = t.size();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micros = 0;
    if (n < 17 || !byteDigits(t, 0, 4, year) || t[4] != '-' || !byteDigits(t, 5, 2, month)
        || t[7] != '-' || !byteDigits(t, 8, 2, day) || (t[10] != 'T' && t[10] != ' ')
        || !byteDigits(t, 11, 2, hour) || t[13] != ':' || !byteDigits(t, 14, 2, minute))
        return 0;
    size_t i = 16;
    if (i < n && t[i] == ':') {
        if (!byteDigits(t, i + 1, 2, second))
            return 0;
        i += 3;
        if (i < n && (t[i] == '.' || t[i] == ',')) {
            const size_t first = ++i;
            while (i < n && t[i] >= '0' && t[i] <= '9')
                ++i;
            if (i == first)
                return 0;
            // Six digits at most, padded to six: microseconds.
            const size_t used = std::min<size_t>(i - first, 6);
            byteDigits(t, first, used, micros);
            for (size_t k = used; k < 6; ++k)
                micros *= 10;
        }
    }
    if (i + 1 != n || (t[i] != 'Z' && t[i] != 'z'))
        return 0;
    // Checked before the first write, so out is untouched whenever 0 is returned.
    if (!fourDigitYear(year) || !QDate::isValid(year, month, day)
        || !QTime::isValid(hour, minute, second, micros / 1000))
        return 0;
    char *end = dayDigits(out, year, month, day);
    *end++ = 'T';
    end = digits(end, hour, 2);
    *end++ = ':';
    end = digits(end, minute, 2);
    *end++ = ':';
    end = digits(end, second, 2);
    *end++ = '.';
    end = digits(end, micros / 1000, 3);
    if (micros % 1000 != 0)
        end = digits(end, micros % 1000, 3);
    *end++ = 'Z';
    return int(end - out);
}

} // namespace value

// ---------------------------------------------------------------- rules

namespace rules {
namespace {

// What kind of value the user is told a field got: in words, never the
// toolkit's type name (that goes to the detail, for the log).
QString kindInWords(const QVariant &v)
{
    if (value::isNull(v))
        return QStringLiteral("giá trị trống");
    if (value::isBool(v))
        return QStringLiteral("giá trị đúng/sai");
    if (value::isInteger(v))
        return QStringLiteral("số nguyên");
    if (value::isDecimal(v))
        return QStringLiteral("số thập phân");
    switch (v.metaType().id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return QStringLiteral("chữ");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QStringLiteral("ngày giờ");
    case QMetaType::QVariantList:
        return QStringLiteral("danh sách");
    case QMetaType::QVariantMap:
        return QStringLiteral("đối tượng");
    default:
        return QStringLiteral("giá trị khác");
    }
}

// Builds two texts, one for the user and one with the type name for the detail. The value is cut
// to 60 characters so that a long text does not flood the message. Being noreturn, it lets
// strictInt and strictDecimal end in this call without a return.
[[noreturn]] void fail(const QString &key, const QVariant &v, const char *expected)
{
    const QString shown = value::textForm(v).left(60);
    const QString got = value::isNull(v) ? kindInWords(v)
                                         : QStringLiteral("%1 (%2)").arg(kindInWords(v), shown);
    // The parts go into one arg call together, so a "%1" inside the value is not replaced in turn.
    throw vx::FormatError(
        QStringLiteral("Trường '%1': cần %2, nhận %3").arg(key, QString::fromUtf8(expected), got),
        QStringLiteral("field '%1': expected %2, got %3 (%4)")
            .arg(key, QString::fromUtf8(expected),
                QString::fromLatin1(v.typeName() ? v.typeName() : "null"), shown));
}

QVariant writeText(const QString &s) { return s; }
QVariant writeOptText(const std::optional<QString> &s) { return s ? QVariant(*s) : QVariant(); }
QVariant writeOptInt(const std::optional<qint64> &n) { return n ? QVariant(qlonglong(*n)) : QVariant(); }
QVariant writeOptDouble(const std::optional<double> &d) { return d ? QVariant(*d) : QVariant(); }
// An invalid date is written as null, not as the empty text toIso would give.
QVariant writeIso(const DateTime &d) { return d.isValid() ? QVariant(d.toIso()) : QVariant(); }
QVariant writeOptIso(const std::optional<DateTime> &d) { return d ? writeIso(*d) : QVariant(); }
QVariant writeOptDay(const std::optional<DateTime> &d)
{
    return d && d->isValid() ? QVariant(d->toDay()) : QVariant();
}

// Empty text fails too, since parseIso finds no date in it. Rules that allow null must filter it
// out before calling.
DateTime parseOrFail(const QVariant &v, const QString &key)
{
    if (!value::isText(v))
        fail(key, v, "ngày dạng chữ");
    auto parsed = value::parseIso(v.toString());
    if (!parsed)
        fail(key, v, "ngày dạng năm-tháng-ngày");
    return *parsed;
}

} // namespace

const Rule<QString> requiredText{
    [](const QVariant &v, const QString &key) -> QString {
        if (!value::isText(v))
            fail(key, v, "chữ");
        return v.toString();
    },
    writeText};

const Rule<std::optional<QString>> text{
    [](const QVariant &v, const QString &key) -> std::optional<QString> {
        if (value::isNull(v))
            return std::nullopt;
        if (!value::isText(v))
            fail(key, v, "chữ");
        return v.toString();
    },
    writeOptText};

const Rule<QString> filledStrictText{
    [](const QVariant &v, const QString &key) -> QString {
        if (value::isNull(v))
            return QStringLiteral("");
        if (!value::isText(v))
            fail(key, v, "chữ");
        return v.toString();
    },
    writeText};

// Never throws: 7 becomes "7", 7.0 becomes "7.0" and true becomes "true". Writing gives back that
// text, not the original number.
const Rule<std::optional<QString>> convertedText{
    [](const QVariant &v, const QString &) -> std::optional<QString> {
        if (value::isNull(v))
            return std::nullopt;
        return value::textForm(v);
    },
    writeOptText};

const Rule<QString> filledText{
    [](const QVariant &v, const QString &) -> QString {
        return value::isNull(v) ? QStringLiteral("") : value::textForm(v);
    },
    writeText};

// A number's decimal as parsing its text form would give it (the text is the
// shortest that reads back exactly), without making the text.
static std::optional<double> decimalOfNumber(const QVariant &v)
{
    // NaN and the infinities give no value here, so each calling rule decides whether that is an
    // error.
    if (value::isDecimal(v)) {
        const double d = v.toDouble();
        return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
    }
    if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong)
        return double(v.toULongLong());
    if (value::isInteger(v))
        return double(v.toLongLong());
    return std::nullopt;
}

// Never throws. 15 and "15" give 15; 15.0, "15.0" and "abc" give an empty value. An unsigned
// number above the signed range falls through to the text parser, which finds it out of range and
// returns empty as well.
const Rule<std::optional<qint64>> wholeFromText{
    [](const QVariant &v, const QString &) -> std::optional<qint64> {
        if (value::isNull(v))
            return std::nullopt;
        // What the text form would give, without making it: a whole number
        // reads as itself, a decimal's text always has a point or exponent.
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return v.toLongLong();
        if (v.typeId() == QMetaType::ULongLong && v.toULongLong() <= quint64(INT64_MAX))
            return qint64(v.toULongLong());
        if (value::isDecimal(v))
            return std::nullopt;
        return value::parseWholeNumber(value::textForm(v));
    },
    writeOptInt};

// Looks only at whole numbers and texts; a null, bool or decimal reaches the last line and becomes
// empty.
const Rule<std::optional<qint64>> lenientInt{
    [](const QVariant &v, const QString &) -> std::optional<qint64> {
        if (value::isInteger(v))
            return v.toLongLong();
        if (value::isText(v))
            return value::parseWholeNumber(v.toString());
        return std::nullopt;
    },
    writeOptInt};

// Text throws here, and a decimal loses its fraction towards zero: 7.9 gives 7 and -7.9 gives -7.
const Rule<std::optional<qint64>> strictInt{
    [](const QVariant &v, const QString &key) -> std::optional<qint64> {
        if (value::isNull(v))
            return std::nullopt;
        if (value::isInteger(v))
            return v.toLongLong();
        if (value::isDecimal(v)) {
            const double d = std::trunc(v.toDouble());
            // Past 64 bits the conversion is undefined: not a whole number.
            if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
                fail(key, v, "số nguyên trong phạm vi lưu được");
            return qint64(d);
        }
        fail(key, v, "số");
    },
    writeOptInt};

// Takes no decimals at all, so even 7.0 throws.
const Rule<std::optional<qint64>> exactInt{
    [](const QVariant &v, const QString &key) -> std::optional<qint64> {
        if (value::isNull(v))
            return std::nullopt;
        if (!value::isInteger(v))
            fail(key, v, "số nguyên");
        return v.toLongLong();
    },
    writeOptInt};

// Null is the one value that reads as empty; empty text, "abc", true and NaN throw.
const Rule<std::optional<double>> decimalFromText{
    [](const QVariant &v, const QString &key) -> std::optional<double> {
        if (value::isNull(v))
            return std::nullopt;
        if (auto quick = decimalOfNumber(v))
            return quick;
        auto d = value::parseDecimal(value::textForm(v));
        if (!d)
            fail(key, v, "số thập phân");
        return d;
    },
    writeOptDouble};

const Rule<std::optional<double>> lenientDecimalFromText{
    [](const QVariant &v, const QString &) -> std::optional<double> {
        if (value::isNull(v))
            return std::nullopt;
        if (auto quick = decimalOfNumber(v))
            return quick;
        return value::parseDecimal(value::textForm(v));
    },
    writeOptDouble};

// Never throws, and leaves types other than numbers and text empty instead of trying their text
// form.
const Rule<std::optional<double>> lenientDecimal{
    [](const QVariant &v, const QString &) -> std::optional<double> {
        if (value::isDecimal(v) || value::isInteger(v))
            return decimalOfNumber(v);
        if (value::isText(v))
            return value::parseDecimal(v.toString());
        return std::nullopt;
    },
    writeOptDouble};

// A number or text must hold a finite decimal or it throws, but null, bool and other types become
// empty without an error.
const Rule<std::optional<double>> flexibleDecimal{
    [](const QVariant &v, const QString &key) -> std::optional<double> {
        if (value::isDecimal(v) || value::isInteger(v)) {
            auto d = decimalOfNumber(v);
            if (!d)
                fail(key, v, "số thập phân");
            return d;
        }
        if (value::isText(v)) {
            auto d = value::parseDecimal(v.toString());
            if (!d)
                fail(key, v, "số thập phân");
            return d;
        }
        return std::nullopt;
    },
    writeOptDouble};

// Unlike the rules above, refuses text even if it holds a number: "7.5" throws.
const Rule<std::optional<double>> strictDecimal{
    [](const QVariant &v, const QString &key) -> std::optional<double> {
        if (value::isNull(v))
            return std::nullopt;
        if (value::isDecimal(v) || value::isInteger(v)) {
            auto d = decimalOfNumber(v);
            if (!d)
                fail(key, v, "số");
            return d;
        }
        fail(key, v, "số");
    },
    writeOptDouble};

// Writing normalises the text: "2024-05-01" is read as local midnight and written as
// "2024-05-01T00:00:00.000".
const Rule<std::optional<DateTime>> date{
    [](const QVariant &v, const QString &key) -> std::optional<DateTime> {
        if (value::isNull(v))
            return std::nullopt;
        return parseOrFail(v, key);
    },
    writeOptIso};

const Rule<DateTime> requiredDate{
    [](const QVariant &v, const QString &key) -> DateTime { return parseOrFail(v, key); },
    writeIso};

// Empty text and text that is no date become empty, so such a text is written back as null. A
// number still throws.
const Rule<std::optional<DateTime>> lenientDate{
    [](const QVariant &v, const QString &key) -> std::optional<DateTime> {
        if (value::isNull(v) || value::textForm(v).isEmpty())
            return std::nullopt;
        if (!value::isText(v))
            fail(key, v, "ngày dạng chữ");
        return value::parseIso(v.toString());
    },
    writeOptIso};

// Never throws, and reads numbers through their text form: 20240501 becomes "20240501", which
// parseIso takes as 1 May 2024.
const Rule<std::optional<DateTime>> convertedDate{
    [](const QVariant &v, const QString &) -> std::optional<DateTime> {
        if (value::isNull(v))
            return std::nullopt;
        return value::parseIso(value::textForm(v));
    },
    writeOptIso};

// Takes its read function from convertedDate, so it must stay below it. Only the day is written,
// in the value's own zone: "2024-05-01T01:00:00+07:00" is 18:00 UTC the day before and gives
// "2024-04-30".
const Rule<std::optional<DateTime>> convertedDay{convertedDate.read, writeOptDay};

// Only a numeric 1 counts as set; true, "1" and 2 all read as false. Written as 1 or 0.
const Rule<bool> flagOne{
    [](const QVariant &v, const QString &) -> bool {
        return (value::isInteger(v) || value::isDecimal(v)) && v.toDouble() == 1.0;
    },
    [](const bool &b) -> QVariant { return qlonglong(b ? 1 : 0); }};

// The text must match exactly, so "True" or " 1" is false, and so is the number 2. Null is false,
// and a bool is written, not a number.
const Rule<bool> flagLoose{
    [](const QVariant &v, const QString &) -> bool {
        if (value::isBool(v))
            return v.toBool();
        if (value::isInteger(v) || value::isDecimal(v))
            return v.toDouble() == 1.0;
        if (value::isText(v))
            return v.toString() == u"1" || v.toString() == u"true";
        return false;
    },
    [](const bool &b) -> QVariant { return b; }};

// --- added for the catalogue records

const Rule<std::optional<bool>> optionalFlagLoose{
    [](const QVariant &v, const QString &key) -> std::optional<bool> { return flagLoose.read(v, key); },
    [](const std::optional<bool> &b) -> QVariant { return b.value_or(false); }};

} // namespace rules

} // namespace vx::data
