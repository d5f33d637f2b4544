#pragma once

#include <QString>

#include "core/number_text.h"

// What a number field can hold, as it is typed: the characters of its form
// and the range its number may have. The backend reads numbers as doubles,
// so no field holds a number past the last whole number a double keeps
// exactly (numtext::kLargestNumber): a larger price would be sent, stored
// and summed as another number.
namespace vx::numentry {

enum class Form {
    Whole, // digits: a price, an amount of dong
    Decimal, // digits with one ".": a quantity
};

struct Rule {
    Form form = Form::Whole;
    // A leading "-" may be typed (a whole form also takes "+").
    bool sign = false;
    double largest = numtext::kLargestNumber;
};

enum class Fault {
    None,
    NotANumber, // a character no number of the form has
    TooLarge, // a number past the rule's largest magnitude
};

inline const QString NotANumberText = QStringLiteral("Vui lòng nhập số hợp lệ");
inline const QString TooLargeText = QStringLiteral("Giá trị quá lớn");

// The message of a fault; empty for none.
QString faultText(Fault fault);

// The fault of a field's text as it would stand after a keystroke or a
// paste. The empty text and texts on their way to a number ("-", "1.") have
// none: what such a text means when it is confirmed is the form's own rule.
// A second point ("1.500.000") and a "," ("0,5") are no number of the
// decimal form: it reads neither.
Fault typingFault(const QString &text, const Rule &rule);

// The fault of a field's text when it is confirmed (saved, sent), its
// blanks trimmed: none for the empty text (each form has its own rule for
// an empty field), TooLarge past the range, NotANumber for anything
// numtext::parseWholeNumber (Whole) or numtext::parseDecimal (Decimal)
// does not read, a lone sign included.
Fault enteredFault(const QString &text, const Rule &rule);

} // namespace vx::numentry
