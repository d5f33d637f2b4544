#include "core/number_entry.h"

#include <QLocale>
#include <cmath>

namespace vx::numentry {

QString faultText(Fault fault)
{
    switch (fault) {
    case Fault::NotANumber:
        return NotANumberText;
    case Fault::TooLarge:
        return TooLargeText;
    case Fault::None:
        break;
    }
    return {};
}

namespace {

bool entryIsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool pastLargest(const QString &number, double largest)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(number, &ok);
    // Whole numbers up to 2^53 convert exactly and larger ones round
    // monotonically, so the comparison holds at the very edge of the range.
    return ok && (!std::isfinite(v) || std::abs(v) > largest);
}

} // namespace

Fault typingFault(const QString &text, const Rule &rule)
{
    qsizetype start = 0;
    if (rule.sign && !text.isEmpty()
        && (text.front() == u'-' || (rule.form == Form::Whole && text.front() == u'+')))
        start = 1;
    bool point = false;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // One decimal point at most: "1.500.000" is money written with
        // grouping dots, no quantity. No form reads a ",".
        if (rule.form == Form::Decimal && c == u'.' && !point)
            point = true;
        else if (!entryIsDigit(c))
            return Fault::NotANumber;
    }
    // Digits with at most one point: the C locale reads them exactly as far
    // as the range goes.
    if (pastLargest(text.mid(start), rule.largest))
        return Fault::TooLarge;
    return Fault::None;
}

Fault enteredFault(const QString &text, const Rule &rule)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Fault::None;
    const Fault typed = typingFault(t, rule);
    if (typed != Fault::None)
        return typed;
    const bool read = rule.form == Form::Whole ? numtext::parseWholeNumber(t).has_value()
                                               : numtext::parseDecimal(t).has_value();
    return read ? Fault::None : Fault::NotANumber;
}

} // namespace vx::numentry
