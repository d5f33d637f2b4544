#include "ui/number_field.h"

#include <QLineEdit>

namespace vx::ui {

NumberFieldGuard::NumberFieldGuard(const numentry::Rule &rule, QLineEdit *field)
    : QValidator(field)
    , m_rule(rule)
{
    // The field undoes a refused edit and then says so, once per edit.
    connect(field, &QLineEdit::inputRejected, this, [this] {
        const numentry::Fault fault = std::exchange(m_refusal, numentry::Fault::None);
        if (fault != numentry::Fault::None)
            Q_EMIT refused(numentry::faultText(fault));
    });
}

QValidator::State NumberFieldGuard::validate(QString &input, int &) const
{
    const numentry::Fault fault = numentry::typingFault(input, m_rule);
    if (fault == numentry::Fault::None)
        return Acceptable;
    m_refusal = fault;
    return Invalid;
}

NumberFieldGuard *guardNumberField(QLineEdit *field, const numentry::Rule &rule)
{
    auto *guard = new NumberFieldGuard(rule, field);
    field->setValidator(guard);
    return guard;
}

} // namespace vx::ui
