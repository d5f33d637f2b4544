/*
 * Builds the busy page and the error page of a stacked widget and hands back the parts its caller
 * has to drive: which page shows, the error text and the retry click are all left to that caller.
 */
#include "contracts/hd_state_views.h"
#include "ui/plain_label.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ui/busy_ring.h"

namespace vx::contracts {

// The pages and their children belong to Qt's parent chain under `body`, so the returned pointers
// are borrowed and die with it.
StateViews addStateViews(QStackedWidget *body, const StateViewNames &names)
{
    StateViews views;
    views.busy = new QWidget(body);
    auto *busy = new QVBoxLayout(views.busy);
    // Equal stretches above and below centre the ring vertically.
    busy->addStretch(1);
    busy->addWidget(new vx::ui::BusyRing(32, views.busy), 0, Qt::AlignCenter);
    busy->addStretch(1);
    body->addWidget(views.busy);

    views.error = new QWidget(body);
    views.error->setObjectName(names.errorView);
    auto *errors = new QVBoxLayout(views.error);
    errors->addStretch(1);
    auto *icon = vx::ui::plainLabel(QStringLiteral("⚠"), views.error);
    icon->setStyleSheet(QStringLiteral("font-size: 48px; color: #D32F2F;"));
    errors->addWidget(icon, 0, Qt::AlignCenter);
    views.errorText = vx::ui::plainLabel({}, views.error);
    views.errorText->setObjectName(names.errorText);
    views.errorText->setWordWrap(true);
    views.errorText->setAlignment(Qt::AlignCenter);
    if (!names.errorTextStyle.isEmpty())
        views.errorText->setStyleSheet(names.errorTextStyle);
    errors->addWidget(views.errorText);
    views.retry = new QPushButton(QStringLiteral("Thử lại"), views.error);
    views.retry->setObjectName(names.retry);
    errors->addWidget(views.retry, 0, Qt::AlignCenter);
    errors->addStretch(1);
    body->addWidget(views.error);
    return views;
}

} // namespace vx::contracts
