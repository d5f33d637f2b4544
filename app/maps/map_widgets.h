#pragma once

// Small widgets of the site-map screens.

#include <QColor>
#include <QIcon>
#include <QWidget>

class QLabel;
class QLayout;
class QProgressBar;

namespace vx::maps {

// A row that reports a left click anywhere on it.
class ClickableRow final : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(class QMouseEvent *event) override;
    void paintEvent(class QPaintEvent *event) override;
};

// A filled circle.
class ColorDot final : public QWidget {
    Q_OBJECT
public:
    ColorDot(QColor color, int diameter, QWidget *parent = nullptr);
    QColor color() const { return m_color; }

protected:
    void paintEvent(class QPaintEvent *event) override;

private:
    QColor m_color;
};

QLabel *centredText(const QString &text, QWidget *parent);
// An indeterminate progress bar (the busy indicator).
QProgressBar *busyBar(QWidget *parent);
// Deletes every item of the layout, nested layouts and widgets included.
void clearLayout(QLayout *layout);
// The sync icon, or a progress ring while busy.
QIcon syncIcon(bool busy);
// A one-glyph icon drawn in `color`.
QIcon glyphIcon(const QString &glyph, const QColor &color, int size = 20);

} // namespace vx::maps
