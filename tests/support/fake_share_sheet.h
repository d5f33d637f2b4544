#pragma once

#include <QList>
#include <QStringList>
#include <functional>

#include "platform/share_sheet.h"

namespace vx::test {

// Records every share (files, text, subject and type) and returns at once, or throws
// vx::Error with `failure` when set; `onShare` runs while the share is open.
class FakeShareSheet final : public platform::ShareSheet {
public:
    struct Share {
        QStringList files;
        QString text;
        QString subject;
        QString mimeType;
    };
    using ShareSheet::share;
    QCoro::Task<> share(QStringList files, QString text, QString subject, QString mimeType) override;

    QList<Share> shares;
    QString failure;
    std::function<void()> onShare;
};

} // namespace vx::test
