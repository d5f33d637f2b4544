#pragma once

#include <QString>
#include <QWidget>

class QBoxLayout;

namespace vx::ui {

// A diagonal band across the top right corner of its parent, with a short
// text on it. It lies over everything in that corner and lets every click
// through; rows that put buttons into the corner keep them out of its way
// with `keepClearOfCornerRibbon`.
class CornerRibbon final : public QWidget {
public:
    CornerRibbon(const QString &text, const QColor &colour, QWidget *parent = nullptr);

    // How far the band reaches into the corner: a point `dx` from the right
    // edge and `dy` from the top lies clear of it when dx + dy >= Reach.
    static constexpr int Reach = 59;

    QString text() const { return m_text; }

    // The ribbon lying over the top right corner of `widget`, or nullptr:
    // one shown by an ancestor whose top right corner `widget` shares.
    static CornerRibbon *over(const QWidget *widget);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_colour;
};

// Keeps the widgets on the right of `row` (a layout of `holder`, such as a
// page's header) out of the band of a corner ribbon wherever `holder` comes
// to lie under one: the row's right margin grows by what that takes, and goes
// back to its own where no ribbon lies over it.
void keepClearOfCornerRibbon(QWidget *holder, QBoxLayout *row);

} // namespace vx::ui
