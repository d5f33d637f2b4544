#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "platform/file_picker.h"
#include "platform/linux/desktop_facilities.h"

namespace vx::platform {

// QFileDialog over the main window. A camera request takes a photo through
// Qt Multimedia when the machine lists a camera, else opens the picture dialog.
class DialogFilePicker final : public FilePicker {
public:
    explicit DialogFilePicker(QWidget *window)
        : m_window(window)
    {
    }

    QCoro::Task<std::optional<PickedImage>> pickImage(ImageRequest request) override;
    QCoro::Task<std::optional<QString>> pickFile(QString caption, QStringList nameFilters) override;

    // The picture at `path` within the request's limits: the user's file
    // when no change is asked for, else a new JPEG file in the temporary
    // folder, removed with its last handle.
    static PickedImage fitToRequest(const QString &path, const ImageRequest &request);
    // A picture within the request's limits as a new JPEG file in the
    // temporary folder, removed with its last handle.
    static PickedImage writeFitted(QImage image, const ImageRequest &request);
    static QString startFolder() { return chooserStartFolder(); }

    // The camera dialog ("Chụp ảnh"), which pickImage opens where a camera
    // is listed; modal over the topmost dialog. Throws vx::Error when the
    // camera fails.
    QCoro::Task<std::optional<PickedImage>> takePhoto(ImageRequest request);

private:
    QCoro::Task<std::optional<QString>> run(QString caption, QStringList nameFilters);
    QPointer<QWidget> m_window;
};

} // namespace vx::platform

// The module's entry (platform/linux/facility_module.h): the picker over `window`.
extern "C" Q_DECL_EXPORT void vx_create_file_picker(
    QWidget *window, std::shared_ptr<vx::platform::Facility> *facility);
