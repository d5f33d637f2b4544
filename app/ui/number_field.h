#pragma once

#include <QValidator>

#include "core/number_entry.h"

class QLabel;
class QLineEdit;

namespace vx::ui {

// The input guard of a number field: a keystroke or a paste that would put a
// character no number of the rule's form has, or a number past its range,
// into the field is not taken (the text stays as it was) and `refused` tells
// why, in the words the screens show ("Vui lòng nhập số hợp lệ", "Giá trị
// quá lớn"). Each screen shows the message its own way. Texts put in by the
// program (setText) are not examined: the screen's checks see those, and
// such a text that is no number can still be shortened key by key.
class NumberFieldGuard final : public QValidator {
    Q_OBJECT
public:
    NumberFieldGuard(const numentry::Rule &rule, QLineEdit *field);

    State validate(QString &input, int &pos) const override;
    const numentry::Rule &rule() const { return m_rule; }

Q_SIGNALS:
    void refused(const QString &message);

private:
    numentry::Rule m_rule;
    // The field's text as it stands before the edit being examined.
    QString m_held;
    // The reason of the last text refused, until its refusal is told.
    mutable numentry::Fault m_refusal = numentry::Fault::None;
};

// Installs a guard of `rule` on `field` (the field owns it) and returns it.
NumberFieldGuard *guardNumberField(QLineEdit *field, const numentry::Rule &rule);

// The same, its refusals told in `message` (the field's own line under it),
// shown until the field takes its next edit; the form's other words there
// stay.
NumberFieldGuard *guardNumberField(
    QLineEdit *field, const numentry::Rule &rule, QLabel *message);

// The same, its refusals told in the message bar over the field's screen
// (for a form with no line of its own under each field).
NumberFieldGuard *guardNumberFieldInMessageBar(QLineEdit *field, const numentry::Rule &rule);

} // namespace vx::ui
