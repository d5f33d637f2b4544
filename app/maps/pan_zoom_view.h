#pragma once

// A viewer that shows a scene under a pan-and-zoom transform. The scene
// paints and takes taps in its own coordinates; the viewer maps every
// press through the inverse of its transform.

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

class QPainter;
class QTimer;

namespace vx::maps {

class MapScene : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The viewer tells the scene how large it is shown at scale 1.
    virtual void setViewSize(QSizeF size) = 0;
    virtual void paint(QPainter &painter) = 0;
    // A tap at this point of the scene.
    virtual void tap(QPointF scenePoint) = 0;

Q_SIGNALS:
    void changed();
};

// The progress ring a scene paints where something is still being read: it
// turns (and the scene repaints) only while it runs.
class SceneRing final : public QObject {
    Q_OBJECT
public:
    explicit SceneRing(MapScene *scene);
    void setRunning(bool running);
    bool isRunning() const;
    // A ring of `diameter` pixels centred on `centre`.
    void paint(QPainter &painter, QPointF centre, double diameter = 28) const;

private:
    MapScene *m_scene;
    QTimer *m_timer;
    int m_angle = 0;
};

class PanZoomView final : public QWidget {
    Q_OBJECT
public:
    static constexpr double MinScale = 0.5;
    static constexpr double MaxScale = 5.0;

    explicit PanZoomView(QWidget *parent = nullptr);
    // A scene that dies with the view's siblings must not call back into a
    // view already half destroyed.
    ~PanZoomView() override;

    void setScene(MapScene *scene);
    MapScene *scene() const { return m_scene; }

    double scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    // Zooms around `anchor` (a point of the viewer), within the scale limits.
    void setScale(double scale, QPointF anchor);
    void setOffset(QPointF offset);
    void resetView();
    QTransform transform() const;
    QPointF toScene(QPointF viewPoint) const;
    QPointF toView(QPointF scenePoint) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    MapScene *m_scene = nullptr;
    double m_scale = 1.0;
    QPointF m_offset;
    QPointF m_pressAt;
    QPointF m_offsetAtPress;
    bool m_pressed = false;
    bool m_dragging = false;
};

} // namespace vx::maps
