#pragma once

#include <QLayout>
#include <QList>

namespace vx::ui {

// Children left to right at their preferred widths, wrapping onto new lines
// when the width runs out. With `evenly`, the free width of each line is
// shared out equally before, between and after its items.
class FlowLayout final : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8, bool evenly = false);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

    // The number of lines at `width` (for tests and callers that size around it).
    int lineCount(int width) const;

private:
    int arrange(const QRect &rect, bool apply, int *lines = nullptr) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
    bool m_evenly;
};

} // namespace vx::ui
