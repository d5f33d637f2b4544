#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/file_picker.h"

namespace vx::test {

// Answers every pick with the next of `queue`, then with `path` (the fixture
// floor plan unless changed); with nothing when `cancel` is set; throws
// vx::Error with `error` when that is set. Records the requests. With
// `copies` a picture comes as the real picker's scaled or camera pictures
// do: a new temporary copy of that file, removed with its last handle, its
// path added to `copied`.
class FakeFilePicker final : public platform::FilePicker {
public:
    static QString fixturePng();

    QCoro::Task<std::optional<platform::PickedImage>> pickImage(ImageRequest request) override;
    QCoro::Task<std::optional<QString>> pickFile(QString caption, QStringList nameFilters) override;

    QString path = fixturePng();
    bool cancel = false;
    QStringList queue;
    QString error;
    bool copies = false;
    QStringList copied;
    QList<ImageRequest> imageRequests;
    int fileRequests = 0;
};

} // namespace vx::test
