#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

#include "data/checklist.h"
#include "platform/file_picker.h"
#include "ui/barrier_dialog.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vx::ui {
class BusyRing;
}

// The form of one report on a checklist task, a free task or a topic: the
// result, the state found, a solution, one or two photos and, for topics, a
// code. Sent to /taskhistory (JSON, or a form with the photo), then stored
// in taskhistory; on success it closes itself and the dialog under it.
class TaskReportSheet final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    TaskReportSheet(ChecklistModel task, QString viTri, QString boPhan, QString nguoiDung,
        std::optional<QString> phanLoai, bool isTopicReport, QString initialNote,
        QWidget *parent = nullptr);
    ~TaskReportSheet() override;

    const ChecklistModel &task() const { return m_task; }
    std::optional<QString> phanLoai() const { return m_phanLoai; }
    bool isTopicReport() const { return m_isTopicReport; }
    bool photoRequiredForDone() const { return m_photoRequiredForDone; }
    std::optional<QString> selectedResult() const { return m_selectedResult; }
    std::optional<QString> firstImage() const { return pathOf(m_firstImage); }
    std::optional<QString> secondImage() const { return pathOf(m_secondImage); }
    std::optional<QByteArray> combinedImageBytes() const { return m_combinedImageBytes; }
    bool hasCombinedImage() const { return m_hasCombinedImage; }
    bool isSubmitting() const { return m_isSubmitting; }
    bool photoSectionVisible() const;
    QString details() const;
    QString solution() const;
    QString qrCode() const;
    // The folder the last joined picture was written to for its upload.
    QString lastUploadFolder() const { return m_lastUploadFolder; }

    void selectResult(const QString &value);
    void setDetails(const QString &text);
    void setSolution(const QString &text);
    void setQrCode(const QString &text);

    QCoro::Task<> captureImage();
    QCoro::Task<> captureSecondImage();
    QCoro::Task<> combineImages();
    void startScanning();
    bool validateSubmission();
    QCoro::Task<> submitReport();

Q_SIGNALS:
    void imagesChanged();
    void submitFinished(bool ok);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void fitToWindow();
    void updateResultButtons();
    QCoro::Task<std::optional<vx::platform::PickedImage>> takePicture();
    static std::optional<QString> pathOf(const std::optional<vx::platform::PickedImage> &image)
    {
        return image ? std::optional<QString>(image->path()) : std::nullopt;
    }
    void snack(const QString &text, bool error);

    ChecklistModel m_task;
    QString m_viTri;
    QString m_boPhan;
    QString m_nguoiDung;
    std::optional<QString> m_phanLoai;
    bool m_isTopicReport = false;

    std::optional<QString> m_selectedResult;
    // The photos' files go with the sheet (or a photo taken again).
    std::optional<vx::platform::PickedImage> m_firstImage;
    std::optional<vx::platform::PickedImage> m_secondImage;
    std::optional<QByteArray> m_combinedImageBytes;
    bool m_hasCombinedImage = false;
    bool m_isSubmitting = false;
    bool m_photoRequiredForDone = false;
    bool m_wide = false;
    QString m_lastUploadFolder;

    QList<QPushButton *> m_resultButtons;
    QPlainTextEdit *m_details = nullptr;
    QWidget *m_solutionBox = nullptr;
    QPlainTextEdit *m_solution = nullptr;
    QLineEdit *m_qr = nullptr;
    QWidget *m_photoBox = nullptr;
    QVBoxLayout *m_photoLayout = nullptr;
    QPushButton *m_send = nullptr;
    vx::ui::BusyRing *m_sendRing = nullptr;
};
