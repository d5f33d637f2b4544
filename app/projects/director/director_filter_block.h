#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "projects/manager/manager_icons.h"

class DirectorScreen;
class QComboBox;
class QLabel;
class QHBoxLayout;

namespace vx::director {

// "Tỉ lệ giải quyết": solved ÷ issues × 100, whole, halves up, and "%"
// (counted in integers: 29 of 200 is 15%, not the 14 of 14.4999…).
QString resolutionPercentText(int solved, int issues);

// A bordered box with the day or "Chọn ngày" and a calendar mark; a tap
// with a day set opens the date picker (2020-01-01 to today).
class DirectorDateField final : public QFrame {
    Q_OBJECT
public:
    using ChangeAction = std::function<void(const QString &day)>;
    DirectorDateField(ChangeAction onChange, QWidget *parent = nullptr);
    void setDate(const std::optional<QString> &day);
    QString shownText() const;
    // What a tap does (the coroutine is detached).
    void tap();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ChangeAction m_onChange;
    std::optional<QString> m_day;
    QLabel *m_text;
};

// One overview card: the icon and the value in the card's colour, the title
// under them; a tap asks the screen for the figure's details.
class DirectorStatCard final : public QFrame {
    Q_OBJECT
public:
    DirectorStatCard(const QString &title, vx::manager::Glyph icon, const QColor &colour,
        QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString title() const { return m_title; }
    QString value() const;
    QColor colour() const { return m_colour; }

Q_SIGNALS:
    void tapped(const QString &title, const QColor &colour);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_title;
    QColor m_colour;
    QLabel *m_value;
};

// The filters (dates, department, topic) and the four overview cards of a
// director screen, bound to the screen's state: the analytics tab and the
// images tab each show one, and a change in either shows in both.
class DirectorFilterBlock final : public QWidget {
    Q_OBJECT
public:
    explicit DirectorFilterBlock(DirectorScreen *screen, QWidget *parent = nullptr);

    // Shows the screen's current filter values and figures.
    void refresh();

    DirectorDateField *startField() const { return m_start; }
    DirectorDateField *endField() const { return m_end; }
    QComboBox *departmentBox() const { return m_department; }
    QComboBox *topicBox() const { return m_topic; }
    QList<DirectorStatCard *> cards() const { return m_cards; }

private:
    DirectorDateField *buildDatePicker(DirectorDateField::ChangeAction onChange);
    DirectorStatCard *buildStatCard(
        const QString &title, vx::manager::Glyph icon, const QColor &colour);
    void fillBox(QComboBox *box, const QStringList &items, const QString &selected);

    QPointer<DirectorScreen> m_screen;
    DirectorDateField *m_start;
    DirectorDateField *m_end;
    QComboBox *m_department;
    QComboBox *m_topic;
    QList<DirectorStatCard *> m_cards;
};

} // namespace vx::director
