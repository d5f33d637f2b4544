#pragma once

#include "projects/orders/order_detail_screen.h"

// The approving side's screen of one supply order.
class ProjectOrderDetail2 final : public vx::orders::OrderDetailScreen {
    Q_OBJECT
public:
    explicit ProjectOrderDetail2(QString orderID, QWidget *parent = nullptr)
        : vx::orders::OrderDetailScreen(std::move(orderID), Side::Approving, parent)
    {
        setObjectName(QStringLiteral("ProjectOrderDetail2"));
    }
};
