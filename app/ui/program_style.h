#pragma once

#include <QProxyStyle>

namespace vx::ui {

// The program's style: Fusion, with scroll bars whose handle is darker than
// their track. Fusion's own handle is the lightest part of the bar (white on
// a grey track), which reads the wrong way round.
class ProgramStyle final : public QProxyStyle {
public:
    ProgramStyle();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
        QPainter *painter, const QWidget *widget = nullptr) const override;
};

} // namespace vx::ui
