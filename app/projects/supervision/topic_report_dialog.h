#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "ui/barrier_dialog.h"

class QLineEdit;
class TaskReportSheet;

// Reports of a project that belong to no scheduled task, by topic: each
// topic, or a free subject, opens the report form in topic mode.
class TopicReportDialog final : public vx::ui::BarrierDialog {
    Q_OBJECT
public:
    struct Topic {
        QString name;
        QString id;
    };
    // The seven topics, in the order shown.
    static const QList<Topic> &topics();
    // The text the details field starts with for a topic name.
    static QString templateFor(const std::optional<QString> &name);

    TopicReportDialog(QString boPhan, QString nguoiDung, QWidget *parent = nullptr);

    QString boPhan() const { return m_boPhan; }
    QString nguoiDung() const { return m_nguoiDung; }
    void setContent(const QString &text);

    // A tap on the topic at `index`.
    TaskReportSheet *openTopic(int index);
    // "Tạo báo cáo": the free subject under "Khác"; nothing when it is empty.
    TaskReportSheet *createFreeReport();
    TaskReportSheet *showTaskReportSheet(
        std::optional<QString> name, std::optional<QString> id, QString category);

private:
    QString m_boPhan;
    QString m_nguoiDung;
    QLineEdit *m_content = nullptr;
};
