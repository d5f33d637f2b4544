#pragma once

#include <QWidget>

class QLabel;

namespace vx::ui {

// Covers its parent with a black layer at 30 % opacity holding a centred
// white card: a progress ring, a gap of 16 and a text ("Đang xử lý..."
// unless told otherwise). It follows the parent's size; show() and hide()
// turn it on and off.
class BusyOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget *parent, const QString &text = QStringLiteral("Đang xử lý..."));
    QString text() const;
    void setText(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_text;
};

} // namespace vx::ui
