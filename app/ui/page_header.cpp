/*
 * Builds a page's title bar, draws its back arrow and decides when the arrow shows and what going
 * back does. A click runs goBack directly, while handleBack asks canGoBack first and reports
 * whether it acted. Both goBack and canGoBack look at m_backHandler before the navigator and must
 * keep the same conditions, or the arrow would show where it does nothing. Its visibility is
 * worked out again when a handler is set, the bar is shown or its parent changes.
 */
#include "ui/page_header.h"
#include "ui/corner_ribbon.h"
#include "ui/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace vx::ui {

PageHeader::PageHeader(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_back(new QToolButton(this))
    , m_title(plainLabel(title, this))
    , m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("pageHeader"));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setFixedHeight(kHeight);

    m_back->setObjectName(QStringLiteral("pageBack"));
    m_back->setToolTip(QStringLiteral("Quay lại"));
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(24, 24));
    m_back->setFixedSize(40, 40);
    m_back->setCursor(Qt::PointingHandCursor);
    // Hidden explicitly, so that showing the bar does not bring the arrow up with it;
    // updateBackVisibility turns it on.
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, &PageHeader::goBack);

    m_title->setObjectName(QStringLiteral("pageTitle"));
    QFont font = m_title->font();
    font.setPixelSize(20);
    font.setBold(true);
    m_title->setFont(font);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 12, 0);
    layout->setSpacing(8);
    layout->addWidget(m_back);
    layout->addWidget(m_title, 1);
    m_actions->setSpacing(4);
    layout->addLayout(m_actions);
    // A page shown under the main screen's corner ribbon keeps its actions clear of it.
    keepClearOfCornerRibbon(this, layout);
    applyColors();
}

void PageHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString PageHeader::title() const
{
    return m_title->text();
}

void PageHeader::setColors(const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    applyColors();
}

void PageHeader::applyColors()
{
    // Qt keeps the rules it worked out for a sheet until the widget is
    // polished; a sheet changed before the first show would keep painting the
    // old colours. Dropping the sheet first discards those rules.
    setStyleSheet(QString());
    // QColor::name() leaves out the alpha, so a translucent background is written with it: 1E88E5
    // at alpha 128 gives #801e88e5, opaque it gives #1e88e5.
    setStyleSheet(QStringLiteral("#pageHeader { background: %1; } #pageTitle { color: %2; }"
                                 " QToolButton { color: %2; border: none; }")
                      .arg(m_background.alpha() < 255 ? m_background.name(QColor::HexArgb)
                                                      : m_background.name(),
                          m_foreground.name()));
    // The arrow is drawn in the foreground colour so it shows on any background.
    QPixmap arrow(24, 24);
    arrow.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixmap is made into an icon.
        QPainter p(&arrow);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(m_foreground, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawLine(QPointF(5, 12), QPointF(20, 12));
        p.drawLine(QPointF(5, 12), QPointF(11, 6));
        p.drawLine(QPointF(5, 12), QPointF(11, 18));
    }
    m_back->setIcon(QIcon(arrow));
}

QToolButton *PageHeader::addAction(const QIcon &icon, const QString &toolTip)
{
    auto *button = new QToolButton(this);
    button->setIcon(icon);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    m_actions->addWidget(button);
    return button;
}

void PageHeader::addWidget(QWidget *widget)
{
    // Adding to the layout makes the bar the widget's parent, so the bar then owns it.
    m_actions->addWidget(widget);
}

void PageHeader::goBack()
{
    Q_EMIT backRequested();
    if (m_backHandler) {
        m_backHandler();
        return;
    }
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // A null route means the bar sits in no page of this navigator; the home route is never closed
    // from here.
    const RouteHandle route = navigator->routeOf(this);
    if (!route.isNull() && route != navigator->homeRoute())
        navigator->close(route);
}

void PageHeader::setBackHandler(std::function<void()> handler)
{
    m_backHandler = std::move(handler);
    // An empty handler brings the default action back, so the arrow may have to hide again.
    updateBackVisibility();
}

bool PageHeader::canGoBack() const
{
    if (m_backHandler)
        return true;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return false;
    const RouteHandle route = navigator->routeOf(this);
    return !route.isNull() && route != navigator->homeRoute();
}

bool PageHeader::handleBack()
{
    if (!canGoBack())
        return false;
    goBack();
    return true;
}

void PageHeader::updateBackVisibility()
{
    const bool show = canGoBack();
    // isVisibleTo tells whether the arrow would show along with the bar; isVisible would be false
    // for as long as the bar itself is not on screen.
    if (m_back->isVisibleTo(this) == show)
        return;
    m_back->setVisible(show);
    // Placed now, not at the next turn of the event loop: a bar drawn before
    // then had its title under the arrow.
    if (layout())
        layout()->activate();
}

bool PageHeader::event(QEvent *event)
{
    // ParentChange reaches the bar only when its own parent changes. A page moved into a navigator
    // with the bar already inside is caught when the bar is next shown.
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        updateBackVisibility();
    return QWidget::event(event);
}

PageHeader *addPageHeader(QWidget *page, const QString &title, QBoxLayout **body)
{
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *header = new PageHeader(title, page);
    outer->addWidget(header);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(content, 1);
    if (body)
        *body = content;
    return header;
}

PageHeader *pageHeaderOf(const QWidget *widget)
{
    // Starts at the widget itself and climbs, looking only at direct children, so the nearest
    // enclosing page wins over an outer one. Given a header, it finds that header through its
    // parent.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *header = w->findChild<PageHeader *>(QString(), Qt::FindDirectChildrenOnly))
            return header;
    }
    return nullptr;
}

} // namespace vx::ui
