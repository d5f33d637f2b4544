/*
 * Moves a table's scroll bar with four buttons, each of which works out an end value and hands it
 * to one animated scroll. Steps are counted from the bar's value at the moment of the click, even
 * in the middle of a running scroll. The bar is held by plain pointer and not owned, so it must
 * stay alive as long as the buttons can be clicked.
 */
#include "ui/scroll_nav_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>

namespace vx::ui {

ScrollNavBar::ScrollNavBar(QScrollBar *target, int step, QWidget *parent)
    : QWidget(parent)
    , m_target(target)
    , m_step(step)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_first = new QPushButton(
        style()->standardIcon(QStyle::SP_MediaSkipBackward), QStringLiteral("Đầu bảng"));
    m_left = new QPushButton(style()->standardIcon(QStyle::SP_ArrowLeft), QStringLiteral("Trái"));
    m_right = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), QStringLiteral("Phải"));
    m_last = new QPushButton(
        style()->standardIcon(QStyle::SP_MediaSkipForward), QStringLiteral("Cuối bảng"));
    // Adding a button to the row also makes this widget its parent.
    row->addWidget(m_first);
    row->addStretch(1);
    row->addWidget(m_left);
    row->addWidget(m_right);
    row->addStretch(1);
    row->addWidget(m_last);
    connect(m_first, &QPushButton::clicked, this, [this] { scrollTo(firstTarget()); });
    connect(m_left, &QPushButton::clicked, this, [this] {
        if (m_target)
            scrollTo(leftTarget(m_target->value(), m_step));
    });
    // The end is clamped: from 900 with step 300 and maximum 1000 the bar goes to 1000, not 1200.
    connect(m_right, &QPushButton::clicked, this, [this] {
        if (m_target)
            scrollTo(rightTarget(m_target->value(), m_step, m_target->maximum()));
    });
    connect(m_last, &QPushButton::clicked, this, [this] {
        if (m_target)
            scrollTo(m_target->maximum());
    });
}

void ScrollNavBar::scrollTo(int target)
{
    if (!m_target || !m_target->isVisible())
        return;
    // The bar is the animation's parent, so the animation can't outlive it; otherwise it deletes
    // itself when it stops.
    auto *anim = new QPropertyAnimation(m_target, "value", m_target);
    anim->setDuration(300);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    anim->setStartValue(m_target->value());
    anim->setEndValue(target);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace vx::ui
