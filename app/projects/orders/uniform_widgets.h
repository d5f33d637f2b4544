#pragma once

// Small widgets the uniform-order screens share.

#include <QColor>
#include <QFrame>
#include <QString>
#include <optional>

class QLabel;
class QPushButton;

namespace vx::uniforms {

// A card that reports a left click released inside it.
class TapFrame final : public QFrame {
    Q_OBJECT
public:
    using QFrame::QFrame;

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// A label with a pixel font size, bold or not, in a colour or the default.
QLabel *uniformLabel(const QString &text, QWidget *parent, int pixelSize = 14, bool bold = false,
    std::optional<QColor> colour = std::nullopt);

// A save button's busy state: disabled, a small white ring in place of the
// text; `text` comes back when it is no longer busy.
void setButtonBusy(QPushButton *button, bool busy, const QString &text);

// A snack bar on the navigator of `from` (or the root one).
void uniformNotice(
    const QWidget *from, const QString &text, std::optional<QColor> background = std::nullopt);

inline const QColor NoticeGreen { 0x43, 0xA0, 0x47 };
inline const QColor NoticeRed { 0xE5, 0x39, 0x35 };

} // namespace vx::uniforms

#include <QCoroTask>
#include <QDate>

class QComboBox;

namespace vx::uniforms {

// The receive-date picker over `over`: the window of today's month (worked
// out at each call), opening on the chosen day or today. None when dismissed.
QCoro::Task<std::optional<QDate>> pickReceiveDate(QWidget *over, std::optional<QDate> chosen);

// The field that shows the receive date ("Chọn ngày" while none is chosen).
QPushButton *receiveDateField(QWidget *parent);
void showReceiveDate(QPushButton *field, std::optional<QDate> day);

// The kind drop-down: the two kinds, `current` chosen when it is one of
// them, else nothing.
QComboBox *kindDropdown(QWidget *parent, const QString &current = {});

} // namespace vx::uniforms
