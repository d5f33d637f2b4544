/*
 * Builds the read-only view of a record from plain widgets: a caption above a value, a titled
 * column of such pairs, and a coloured state pill. The number builder turns its value into text
 * and goes through the text builder, so both share one look. Items start without a parent,
 * detailSection takes them over through its layout, and the section it returns has no parent
 * either until the caller places it.
 */
#include "ui/detail_section.h"
#include "ui/plain_label.h"

#include <QVBoxLayout>

namespace vx::ui {

QWidget *detailItem(const QString &label, const std::optional<QString> &value)
{
    // An empty string counts as absent, the same as no value at all.
    if (!value || value->isEmpty())
        return nullptr;
    auto *item = new QWidget;
    item->setObjectName(QStringLiteral("detailItem"));
    auto *column = new QVBoxLayout(item);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    auto *caption = plainLabel(label, item);
    caption->setObjectName(QStringLiteral("detailLabel"));
    caption->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    auto *text = plainLabel(*value, item);
    text->setObjectName(QStringLiteral("detailValue"));
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setStyleSheet(QStringLiteral("color: #212121; font-size: 14px;"));
    column->addWidget(caption);
    column->addWidget(text);
    return item;
}

QWidget *detailItem(const QString &label, const std::optional<qint64> &value)
{
    if (!value)
        return nullptr;
    // The text of a number is never empty, so 0 arrives as "0" and passes the check in the other
    // overload.
    return detailItem(label, std::optional<QString>(QString::number(*value)));
}

QWidget *detailSection(const QString &title, const QList<QWidget *> &items)
{
    QList<QWidget *> present;
    // Nulls are dropped before the section is made, so a list of nothing but nulls leaves no lone
    // heading.
    for (QWidget *item : items)
        if (item)
            present << item;
    if (present.isEmpty())
        return nullptr;
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("detailSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(2);
    auto *heading = plainLabel(title, section);
    heading->setObjectName(QStringLiteral("detailSectionTitle"));
    heading->setStyleSheet(QStringLiteral("color: #1976D2; font-size: 16px; font-weight: bold;"));
    column->addWidget(heading);
    // The layout already belongs to the section, so adding an item makes the section its parent,
    // which deletes it later.
    for (QWidget *item : present)
        column->addWidget(item);
    return section;
}

QColor tintOf(const QColor &colour, double strength)
{
    // The strength replaces the alpha the colour had instead of scaling it: 0.2 gives an alpha()
    // of 51 out of 255.
    QColor tint = colour;
    tint.setAlphaF(float(strength));
    return tint;
}

StatusChip::StatusChip(const QString &text, const QColor &colour, QWidget *parent)
    : QLabel(parent)
{
    // The style sheet in setStatus selects by this name; change both together.
    setObjectName(QStringLiteral("statusChip"));
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setStatus(text, colour);
}

void StatusChip::setStatus(const QString &text, const QColor &colour)
{
    m_colour = colour;
    setText(text);
    const QColor tint = tintOf(colour);
    // The text gets the opaque #rrggbb name and the fill the separate channels: #1976D2 becomes
    // rgba(25, 118, 210, 51).
    setStyleSheet(QStringLiteral("QLabel#statusChip { color: %1; background: rgba(%2, %3, %4, %5); "
                                 "border-radius: 10px; padding: 3px 10px; font-size: 12px; "
                                 "font-weight: bold; }")
                      .arg(colour.name())
                      .arg(tint.red())
                      .arg(tint.green())
                      .arg(tint.blue())
                      .arg(tint.alpha()));
}

} // namespace vx::ui
