/*
 * Implements the shared handle to a picked file: copies of a PickedImage share one File, whose
 * destructor removes the file if it was marked temporary.
 */
#include "platform/file_picker.h"

#include <QFile>

namespace vx::platform {

struct PickedImage::File {
    File(QString p, bool t) : path(std::move(p)), temporary(t) {}
    // A copied File would remove the same path a second time, or while another handle still needs
    // it.
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    QString path;
    bool temporary = false;

    ~File()
    {
        if (temporary)
            QFile::remove(path);
    }
};

PickedImage::PickedImage(QString path)
    : m_file(std::make_shared<const File>(std::move(path), false))
{
}

PickedImage PickedImage::temporary(QString path)
{
    PickedImage image;
    image.m_file = std::make_shared<const File>(std::move(path), true);
    return image;
}

const QString &PickedImage::path() const
{
    // The result is a reference, so an empty handle needs a string that outlives the call.
    static const QString none;
    return m_file ? m_file->path : none;
}

bool PickedImage::isTemporary() const { return m_file && m_file->temporary; }

} // namespace vx::platform
