#pragma once

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace vx::ui {

// A share list: a titled field whose button opens the multi-select dialog
// over the offered names, the chosen names as chips under it (a tap on a
// chip removes that name) and a clear button beside it. The selection may
// hold names that are not offered (defaults from the settings); they stay
// until removed.
class ShareChipField final : public QWidget {
    Q_OBJECT
public:
    ShareChipField(
        QString title, QString buttonText, QString clearToolTip, QWidget *parent = nullptr);

    void setOptions(QStringList options);
    QStringList options() const { return m_options; }
    void setSelection(QStringList selection);
    QStringList selection() const { return m_selection; }
    // The selection dialog's title (the field's title unless set).
    void setDialogTitle(QString title) { m_dialogTitle = std::move(title); }

    // Opens the dialog; a confirmed choice replaces the selection.
    QCoro::Task<> choose();

    QPushButton *chooseButton() const { return m_choose; }
    QToolButton *clearButton() const { return m_clear; }
    QToolButton *chip(const QString &name) const;

Q_SIGNALS:
    void selectionChanged(const QStringList &selection);

private:
    void rebuildChips();
    void change(QStringList selection);

    QString m_title;
    QString m_dialogTitle;
    QStringList m_options;
    QStringList m_selection;
    QPushButton *m_choose;
    QToolButton *m_clear;
    QWidget *m_chips;
    QList<QToolButton *> m_chipButtons;
};

} // namespace vx::ui
