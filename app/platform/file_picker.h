#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// A picked picture's file. The user's own file is only pointed at; a copy the
// picker wrote for the answer (scaled, re-encoded, taken by the camera) is the
// program's and is removed when the last handle to it goes. Whoever needs the
// file keeps a handle: the form until it is sent or closed, the upload until
// it has read the file, so a started upload finishes after its screen closed.
class PickedImage final {
public:
    PickedImage() = default;
    // The user's own file.
    explicit PickedImage(QString path);
    // A file made for this answer, removed with the last handle.
    static PickedImage temporary(QString path);

    const QString &path() const;
    bool isTemporary() const;

private:
    struct File;
    std::shared_ptr<const File> m_file;
};

// Picking pictures and other files. Every answer is a local file, or nothing
// when the user cancelled.
class FilePicker : public Facility {
public:
    static constexpr auto Channel = channel::FilePicker;

    enum class ImageSource { PhotoLibrary, Camera };
    struct ImageRequest {
        ImageSource source = ImageSource::PhotoLibrary;
        bool preferFrontCamera = false;
        // Larger pictures are scaled down to fit; with a quality (0–100) the
        // answer is a JPEG copy. Without any of these the file comes unchanged.
        std::optional<int> maxWidth;
        std::optional<int> maxHeight;
        std::optional<int> quality;
    };

    virtual QCoro::Task<std::optional<PickedImage>> pickImage(ImageRequest request) = 0;
    // Any file; `nameFilters` as "Bảng tính (*.xlsx *.csv)".
    virtual QCoro::Task<std::optional<QString>> pickFile(QString caption, QStringList nameFilters)
        = 0;
};

} // namespace vx::platform
