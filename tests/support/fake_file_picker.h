#pragma once

#include <QList>
#include <QString>

#include "platform/file_picker.h"

namespace vx::test {

// Answers every pick with `path` (the fixture floor plan unless changed),
// or with nothing when `cancel` is set; records the requests.
class FakeFilePicker final : public platform::FilePicker {
public:
    static QString fixturePng();

    QCoro::Task<std::optional<QString>> pickImage(ImageRequest request) override;
    QCoro::Task<std::optional<QString>> pickFile(QString caption, QStringList nameFilters) override;

    QString path = fixturePng();
    bool cancel = false;
    QList<ImageRequest> imageRequests;
    int fileRequests = 0;
};

} // namespace vx::test
