#pragma once

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

namespace vx::ui {

// Read-only details of a record: items of a grey label above the value,
// grouped under bold blue headings. An item without a value and a section
// without items are left out (the builders return nullptr), so callers can
// pass every field.
QWidget *detailItem(const QString &label, const std::optional<QString> &value);
// A number is always shown, 0 included; only an absent one is left out.
QWidget *detailItem(const QString &label, const std::optional<qint64> &value);
// Null items are skipped; nullptr when none remains. Takes the items.
QWidget *detailSection(const QString &title, const QList<QWidget *> &items);

// The colour at 20 % strength: the fill behind a chip's text.
QColor tintOf(const QColor &colour, double strength = 0.2);

// A state word in its colour on a rounded tint of it.
class StatusChip final : public QLabel {
    Q_OBJECT
public:
    StatusChip(const QString &text, const QColor &colour, QWidget *parent = nullptr);
    void setStatus(const QString &text, const QColor &colour);
    QColor colour() const { return m_colour; }

private:
    QColor m_colour;
};

} // namespace vx::ui
