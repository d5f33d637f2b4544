#pragma once

#include "projects/orders/order_detail_screen.h"

// The ordering side's screen of one supply order.
class ProjectOrderDetail final : public vx::orders::OrderDetailScreen {
    Q_OBJECT
public:
    explicit ProjectOrderDetail(QString orderID, QWidget *parent = nullptr)
        : vx::orders::OrderDetailScreen(std::move(orderID), Side::Ordering, parent)
    {
        setObjectName(QStringLiteral("ProjectOrderDetail"));
    }
};
