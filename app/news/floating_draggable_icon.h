#pragma once

#include <QPointer>
#include <QWidget>

// The floating assistant icon. The one shown is reachable through global(),
// so other screens can reach its state.
class FloatingDraggableIcon final : public QWidget {
    Q_OBJECT
public:
    explicit FloatingDraggableIcon(QWidget *parent = nullptr);
    ~FloatingDraggableIcon() override;

    static FloatingDraggableIcon *global();

private:
    static QPointer<FloatingDraggableIcon> &globalSlot();
};
