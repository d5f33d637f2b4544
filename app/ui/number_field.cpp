#include "ui/number_field.h"

#include <QLabel>
#include <QLineEdit>

#include "ui/question_dialog.h"

namespace vx::ui {

NumberFieldGuard::NumberFieldGuard(const numentry::Rule &rule, QLineEdit *field)
    : QValidator(field)
    , m_rule(rule)
    , m_held(field->text())
{
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { m_held = text; });
    // The field undoes a refused edit and then says so, once per edit.
    connect(field, &QLineEdit::inputRejected, this, [this] {
        const numentry::Fault fault = std::exchange(m_refusal, numentry::Fault::None);
        if (fault != numentry::Fault::None)
            Q_EMIT refused(numentry::faultText(fault));
    });
}

QValidator::State NumberFieldGuard::validate(QString &input, int &pos) const
{
    const numentry::Fault fault = numentry::typingFault(input, m_rule);
    if (fault == numentry::Fault::None)
        return Acceptable;
    // A text the program put in that is no number (a stored "abc") can be
    // taken apart key by key: only what it gains is examined.
    if (input.size() < m_held.size() && numentry::typingFault(m_held, m_rule) != numentry::Fault::None)
        return Acceptable;
    // A number copied from a text comes with the blanks around it: the field
    // takes the number alone, as a confirmed text is read.
    const QString trimmed = input.trimmed();
    if (trimmed.size() != input.size()
        && numentry::typingFault(trimmed, m_rule) == numentry::Fault::None) {
        qsizetype leading = 0;
        while (leading < input.size() && input.at(leading).isSpace())
            ++leading;
        pos = int(qBound(qsizetype(0), pos - leading, trimmed.size()));
        input = trimmed;
        return Acceptable;
    }
    m_refusal = fault;
    return Invalid;
}

NumberFieldGuard *guardNumberField(QLineEdit *field, const numentry::Rule &rule)
{
    auto *guard = new NumberFieldGuard(rule, field);
    field->setValidator(guard);
    return guard;
}

NumberFieldGuard *guardNumberField(
    QLineEdit *field, const numentry::Rule &rule, QLabel *message)
{
    NumberFieldGuard *guard = guardNumberField(field, rule);
    QObject::connect(guard, &NumberFieldGuard::refused, message, [message](const QString &text) {
        message->setText(text);
        message->show();
    });
    QObject::connect(field, &QLineEdit::textEdited, message, [message] {
        if (message->text() == numentry::NotANumberText
            || message->text() == numentry::TooLargeText)
            message->hide();
    });
    return guard;
}

NumberFieldGuard *guardNumberFieldInMessageBar(QLineEdit *field, const numentry::Rule &rule)
{
    NumberFieldGuard *guard = guardNumberField(field, rule);
    QObject::connect(guard, &NumberFieldGuard::refused, field,
        [field](const QString &text) { showScreenSnack(field, text, SnackTone::Plain); });
    return guard;
}

} // namespace vx::ui
