#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPushButton;
class QToolButton;

namespace vx::ui {

// Names as a flow of painted chips that wraps at the width, each chip with
// its painted remove mark; no widget is made per chip. A tap on a chip asks
// for its removal, and so do Space, Enter, Delete and Backspace on the
// current chip (the arrow keys, Home and End move it). The second click of a
// double click asks nothing more.
class ChipFlow final : public QWidget {
    Q_OBJECT
public:
    explicit ChipFlow(QWidget *parent = nullptr);

    void setNames(QStringList names);
    const QStringList &names() const { return m_names; }
    void setTextColor(const QColor &color);
    // Where chip `index` is painted, in this widget's coordinates.
    QRect chipRect(int index) const;
    int chipAt(const QPoint &at) const;
    int current() const { return m_current; }
    void setCurrent(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int Spacing = 6;

Q_SIGNALS:
    void removeRequested(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The chips' rectangles at `width`, and the height they take.
    int place(int width, QList<QRect> *rects) const;
    void ensurePlaced() const;
    void relayout();
    QFont chipFont() const;
    int chipHeight() const;

    QStringList m_names;
    QList<int> m_textWidths;
    mutable QList<QRect> m_rects;
    mutable int m_placedWidth = -1;
    mutable int m_height = 0;
    int m_current = -1;
    int m_pressed = -1;
    int m_hovered = -1;
    QColor m_text;
};

class ShareChipField;

// One painted chip of a share field, found by its name: a click on it does
// what a tap on the chip does.
class ShareChip {
public:
    ShareChip() = default;
    ShareChip(const ShareChipField *field, int index)
        : m_field(const_cast<ShareChipField *>(field))
        , m_index(index)
    {
    }
    explicit operator bool() const { return m_field && m_index >= 0; }
    const ShareChip *operator->() const { return this; }
    void click() const;
    QString name() const;
    // In the chip flow's coordinates.
    QRect rect() const;

private:
    QPointer<ShareChipField> m_field;
    int m_index = -1;
};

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
    ChipFlow *chips() const { return m_chips; }
    // The chip of `name` (false when none shows it).
    ShareChip chip(const QString &name) const;

Q_SIGNALS:
    void selectionChanged(const QStringList &selection);

private:
    friend class ShareChip;
    void removeAt(int index);
    void change(QStringList selection);

    QString m_title;
    QString m_dialogTitle;
    QStringList m_options;
    QStringList m_selection;
    QPushButton *m_choose;
    QToolButton *m_clear;
    ChipFlow *m_chips;
};

} // namespace vx::ui
