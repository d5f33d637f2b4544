#pragma once

// Labels whose text does not fit the place they were given: a single line
// narrower than its text, or a wrapped text lower than its lines.

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace vx::test {

inline QStringList cutLabels(const QWidget *root)
{
    QStringList cut;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty())
            continue;
        const QSize hint = label->sizeHint();
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : hint.width() <= label->width() && hint.height() <= label->height();
        if (!fits)
            cut << QStringLiteral("\"%1\" %2x%3 in %4x%5")
                       .arg(label->text())
                       .arg(hint.width())
                       .arg(label->wordWrap() ? label->heightForWidth(label->width()) : hint.height())
                       .arg(label->width())
                       .arg(label->height());
    }
    return cut;
}

} // namespace vx::test
