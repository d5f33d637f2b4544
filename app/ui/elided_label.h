#pragma once

#include <QString>
#include <QWidget>

namespace vx::ui {

// Plain text wrapped on at most `maxLines` lines, the last one cut with an
// ellipsis when the text goes on.
class ElidedLabel final : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text, int maxLines = 2, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Left by default; each line is placed by the horizontal part.
    void setAlignment(Qt::Alignment alignment);
    void setText(const QString &text);
    // The lines as drawn at `width`.
    QStringList lines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    int m_maxLines;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

} // namespace vx::ui
