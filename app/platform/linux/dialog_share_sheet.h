#pragma once

#include <QPointer>

#include "platform/share_sheet.h"

class QWidget;

namespace vx::platform {

// A dialog over the window: the subject as its title line when given, the
// text, then the files, each with "save a copy", "open", "open its folder"
// and "copy the path"; closing it ends the share. A given type names the
// files' kind beside their names and limits "save a copy" to that kind.
class DialogShareSheet final : public ShareSheet {
public:
    explicit DialogShareSheet(QWidget *window);
    using ShareSheet::share;
    QCoro::Task<> share(QStringList files, QString text, QString subject, QString mimeType) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace vx::platform
