#pragma once

#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <functional>
#include <memory>

#include "platform/file_picker.h"
#include "projects/planning/work_report_backend.h"
#include "ui/barrier_dialog.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QWidget;

namespace vx::ui {
class BottomSheet;
class RemoteImageView;
class ShareChipField;
} // namespace vx::ui

namespace vx::planning {

inline const QColor WorkReportGreen { 0x38, 0x8E, 0x3C };
inline const QColor WorkReportRed { 0xD3, 0x2F, 0x2F };
// A message bar of the work-report screen: red for a failure, green otherwise.
void workReportNotify(const QWidget *from, const QString &text, bool error);

// "Tạo báo cáo": writes the screen's draft (project, topic, share list, photo,
// twelve boxes), which outlives the dialog until a send succeeds. Only its
// close button or a successful send closes it. The appointment is new at
// every opening: off, for tomorrow, without content.
class WorkReportDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    // `onSent` runs once the report (and the appointment asked for) went out,
    // after the draft was emptied and the dialog closed.
    WorkReportDialog(std::shared_ptr<WorkReportDraft> draft, QStringList savedUsers,
        std::function<void()> onSent, QWidget *parent = nullptr);

    // "Gửi": true when everything asked for was sent.
    QCoro::Task<bool> _submitReport();
    // The sheet "Chọn từ thư viện" / "Chụp ảnh mới".
    vx::ui::BottomSheet *_showImagePickerOptions();
    // True when a picture was chosen (it becomes the photo).
    QCoro::Task<bool> _pickImage(vx::platform::FilePicker::ImageSource source);
    void removePhoto();
    void setAppointment(bool on);
    // The date box's tap: today to 1 January 2030.
    QCoro::Task<> pickDay();

    QDateTime appointmentDate() const { return m_day; }
    bool reportStored() const { return m_reportStored; }
    bool isSending() const { return m_draft->sending; }

    QPlainTextEdit *box(int index) const { return m_boxes.at(index); }
    QWidget *boxRow(int index) const { return m_boxRows.at(index); }
    QLabel *descriptionError() const { return m_descriptionError; }
    QLabel *contentError() const { return m_contentError; }
    QPlainTextEdit *contentEdit() const { return m_content; }
    QCheckBox *appointmentSwitch() const { return m_switch; }
    QWidget *appointmentBox() const { return m_appointmentBox; }
    QToolButton *dayButton() const { return m_dayButton; }
    vx::ui::ShareChipField *shareField() const { return m_share; }
    QWidget *photoBox() const { return m_photoBox; }
    vx::ui::RemoteImageView *photoView() const { return m_photo; }
    QToolButton *removePhotoButton() const { return m_removePhoto; }
    QPushButton *pickPhotoButton() const { return m_pickPhoto; }
    QPushButton *sendButton() const { return m_send; }
    QToolButton *closeButton() const { return m_close; }

private:
    void redraw();
    void closeDialog();
    void finishSent();
    // The stored report's values as the form carries them, less its id and
    // time, and the photo: what an edit after a stored report changes.
    WorkReportFields sentContent() const;

    std::shared_ptr<WorkReportDraft> m_draft;
    std::function<void()> m_onSent;
    QDateTime m_day;
    // A report the backend took while its appointment was refused: the next
    // "Gửi" sends the same appointment alone, with the same id, unless the
    // report was changed since; then the changed report goes out again first.
    bool m_reportStored = false;
    WorkReportFields m_storedContent;
    QString m_reportGio;
    QString m_appointmentUid;
    QString m_shownPhoto;

    QToolButton *m_close;
    QPushButton *m_send;
    QWidget *m_photoBox;
    vx::ui::RemoteImageView *m_photo;
    QToolButton *m_removePhoto;
    QPushButton *m_pickPhoto;
    vx::ui::ShareChipField *m_share;
    QList<QPlainTextEdit *> m_boxes;
    QList<QWidget *> m_boxRows;
    QLabel *m_descriptionError;
    QCheckBox *m_switch;
    QWidget *m_appointmentBox;
    QToolButton *m_dayButton;
    QPlainTextEdit *m_content;
    QLabel *m_contentError;
};

} // namespace vx::planning
