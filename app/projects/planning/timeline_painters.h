#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;

// The drawn parts of the day timeline: the hour scale of its header, the
// grid behind each lane and the star mark of a report with a photo. Each
// paints from its one value and the size it is given; the geometry is in
// plain functions so it can be checked without a screen.
namespace vx::planning {

class TimeScalePainter {
public:
    explicit TimeScalePainter(double zoom)
        : m_zoom(zoom)
    {
    }

    int stepHours() const { return m_zoom > 2.0 ? 1 : 2; }
    double fontPixelSize() const { return std::min(m_zoom * 10.0, 14.0); }
    // 0, step, ..., 24.
    QList<int> hours() const;
    static QString label(int hour); // "08:00"
    static double hourX(int hour, double width) { return hour / 24.0 * width; }
    // Where a label of `labelWidth` is drawn: centred on its hour, top at h - 30.
    static QPointF labelTopLeft(int hour, QSizeF size, double labelWidth);

    void paint(QPainter &painter, QSizeF size) const;

private:
    double m_zoom;
};

class GridPainter {
public:
    explicit GridPainter(double zoom)
        : m_zoom(zoom)
    {
    }

    // The 25 hour boundaries, both edges included.
    static QList<double> hourLines(double width);
    // The 24 half-hour lines, only above zoom 1.5.
    QList<double> halfHourLines(double width) const;

    void paint(QPainter &painter, QSizeF size) const;

private:
    double m_zoom;
};

class StarPainter {
public:
    explicit StarPainter(QColor fill)
        : m_fill(std::move(fill))
    {
    }

    // The ten corners, outer and inner in turn, from the top tip clockwise.
    static QList<QPointF> points(QSizeF size);
    static QPainterPath path(QSizeF size);

    void paint(QPainter &painter, QSizeF size) const;

private:
    QColor m_fill;
};

} // namespace vx::planning
