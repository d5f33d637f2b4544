#pragma once

#include "hotel/forms/pt_form.h"

namespace vx::test {

// Records every opening of the picking slip's dialog and completes at once
// (or throws vx::Error with `failure` when set).
class FakePTFormDialogOpener final : public hotel::PTFormDialogOpener {
public:
    struct Opening {
        QList<hotel::PTFormItem> items;
        QString userName;
    };
    QCoro::Task<> open(QWidget *context, QList<hotel::PTFormItem> items, QString userName) override;

    QList<Opening> openings;
    QString failure;
};

} // namespace vx::test
