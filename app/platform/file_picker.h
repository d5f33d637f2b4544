#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/channels.h"
#include "platform/facility.h"

namespace vx::platform {

// Picking pictures and other files. Every answer is a local file's path, or
// nothing when the user cancelled.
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

    virtual QCoro::Task<std::optional<QString>> pickImage(ImageRequest request) = 0;
    // Any file; `nameFilters` as "Bảng tính (*.xlsx *.csv)".
    virtual QCoro::Task<std::optional<QString>> pickFile(QString caption, QStringList nameFilters)
        = 0;
};

} // namespace vx::platform
