#pragma once

#include <QIcon>
#include <QRegularExpression>
#include <QValidator>
#include <QWidget>

class QLineEdit;
class QTimer;

namespace vx::signin {

// Keeps only the characters that match `allowedCharacter` (a pattern for one
// character) and at most `maxLength` of them. Unlike a plain regular-expression
// validator it does not refuse a whole paste for one bad character: the bad
// ones are dropped and the rest goes in; of an over-long edit the characters
// just before the cursor (the ones that were just put in) are cut back.
class FilteringValidator final : public QValidator {
    Q_OBJECT
public:
    FilteringValidator(const QString &allowedCharacter, int maxLength, QObject *parent = nullptr);
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    QRegularExpression m_allowed;
    int m_maxLength;
};

inline constexpr auto UserNameCharacters = "[a-zA-Z0-9.@_-]";
inline constexpr auto PasswordCharacters = "[a-zA-Z0-9.@]";
inline constexpr int MaxFieldLength = 50;

void applyFilter(QLineEdit *field, const char *allowedCharacter, int maxLength = MaxFieldLength);

// Small icons drawn for the sign-in fields.
QIcon personIcon();
QIcon lockIcon();
QIcon keyboardHideIcon();

// A spinning circular progress indicator.
class BusyIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(QWidget *parent = nullptr, QColor colour = QColor(0x21, 0x96, 0xF3));
    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    QColor m_colour;
    int m_angle = 0;
};

// The sign-in video background behind `child`, which it takes.
QWidget *videoBackground(QWidget *child);

} // namespace vx::signin
