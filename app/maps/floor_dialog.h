#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "data/models/maps_models.h"
#include "platform/file_picker.h"
#include "ui/barrier_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vx::ui {
class RemoteImageView;
}

namespace vx::maps {

// Bounds of the floor dialogs, from the map record: the map's length and
// height (100 when absent) and the offset bound min(length, height, cap).
struct FloorLimits {
    double maxLength = 100.0;
    double maxHeight = 100.0;
    double offsetBound = 50.0;

    static constexpr double AddCap = 50.0;
    static constexpr double EditCap = 1550.0;
    static FloorLimits of(const std::optional<data::MapListModel> &map, double cap);
};

// A finite decimal number, surrounding blanks allowed; NaN, the infinities
// and numbers out of range are none.
std::optional<double> parseFieldNumber(const QString &text);
// The message under a field, or the empty text when it passes.
QString checkFloorSize(const QString &text, double maximum);
QString checkFloorOffset(const QString &text, double bound);

// What a confirmed floor dialog hands back.
struct FloorInput {
    QString name;
    double length = 0, height = 0, offsetX = 0, offsetY = 0;
    // A local file to upload; the input holds it until the upload has read it.
    std::optional<platform::PickedImage> pickedImage;
    bool keepCurrentImage = false; // edit: the floor's image stays
};

// "Thêm tầng mới" (no floor) or "Sửa tầng" (the floor to change).
class FloorDialog final : public ui::BarrierDialog {
    Q_OBJECT
public:
    FloorDialog(
        FloorLimits limits, std::optional<data::MapFloorModel> floor, QWidget *parent = nullptr);

    bool isEdit() const { return m_floor.has_value(); }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *lengthField() const { return m_length; }
    QLineEdit *heightField() const { return m_height; }
    QLineEdit *offsetXField() const { return m_offsetX; }
    QLineEdit *offsetYField() const { return m_offsetY; }
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *removeImageButton() const { return m_removeImage; }
    QString errorOf(const QLineEdit *field) const;
    QString hintText() const;
    std::optional<QString> pickedImage() const
    {
        return m_picked ? std::optional<QString>(m_picked->path()) : std::nullopt;
    }

    // Opens the photo picker; a picked picture replaces the box's content.
    QCoro::Task<> pickImage();
    // Runs the field checks; on success emits confirmed and closes.
    bool tryConfirm();

Q_SIGNALS:
    void confirmed(vx::maps::FloorInput input);

private:
    QLineEdit *numberField(const QString &label, const QString &text);
    void showImageBox();

    FloorLimits m_limits;
    std::optional<data::MapFloorModel> m_floor;
    std::optional<platform::PickedImage> m_picked;
    bool m_keepCurrent = false;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_length = nullptr;
    QLineEdit *m_height = nullptr;
    QLineEdit *m_offsetX = nullptr;
    QLineEdit *m_offsetY = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_removeImage = nullptr;
    QWidget *m_imageBox = nullptr;
    ui::RemoteImageView *m_imageView = nullptr;
    QLabel *m_imageHint = nullptr;
    QLabel *m_offsetLine = nullptr;
    QLabel *m_lengthHint = nullptr;
    QLabel *m_heightHint = nullptr;
};

} // namespace vx::maps
