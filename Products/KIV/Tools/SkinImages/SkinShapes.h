#pragma once

#include "SkinImages/SkinRegion.h"

#include <QColor>
#include <QPen>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

class QPainter;

// Drawing pieces shared by every generated picture: panels, soft shadows and
// the small glyphs, all as antialiased paths.
class SkinShapes
{
public:
    enum class Direction
    {
        Up,
        Down,
        Left,
        Right
    };

    // A button's fill, outline and glyph colour in one of its four states.
    struct StateColours
    {
        QColor fill;
        QColor border;
        QColor ink;
    };
    static StateColours ColoursFor(SkinState state);
    // A solid pen with round caps and joins, the pen of every glyph line.
    static QPen RoundPen(const QColor& colour, qreal width);

    // A blurred shadow of a rounded rectangle, strongest under its middle.
    static void SoftShadow(QPainter& painter, const QRectF& rect, qreal radius, qreal blur, QPointF offset,
                           int alpha);
    // A rounded rectangle with a one-pixel outline lying on whole pixels; an
    // invalid border colour draws the fill alone.
    static void Panel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                      const QColor& border);

    static void Chevron(QPainter& painter, QPointF centre, qreal size, Direction direction,
                        const QColor& colour, qreal width);
    static void Triangle(QPainter& painter, QPointF centre, qreal size, Direction direction,
                         const QColor& colour);
    static void CheckMark(QPainter& painter, const QRectF& box, const QColor& colour, qreal width);
    static void Cross(QPainter& painter, QPointF centre, qreal size, const QColor& colour, qreal width);
    static void Plus(QPainter& painter, QPointF centre, qreal size, const QColor& colour, qreal width);
    static void Minus(QPainter& painter, QPointF centre, qreal size, const QColor& colour, qreal width);
    // An exclamation mark, an "i" and a question mark of the given height.
    static void Exclamation(QPainter& painter, QPointF centre, qreal height, const QColor& colour);
    static void Information(QPainter& painter, QPointF centre, qreal height, const QColor& colour);
    static void Question(QPainter& painter, QPointF centre, qreal height, const QColor& colour);
    // An open circle of `sweep` degrees from `start`, with an arrow head at its end.
    static void CircularArrow(QPainter& painter, QPointF centre, qreal radius, qreal start, qreal sweep,
                              const QColor& colour, qreal width);
    // The program's pointer: tip at (0, 0), dark body with a light rim.
    static QPainterPath PointerPath(qreal scale);
    // A brick seen from the front: a body with two studs on top, filling `box`;
    // an invalid fill colour draws the outline alone.
    static void Brick(QPainter& painter, const QRectF& box, const QColor& ink, const QColor& fill, qreal width);
    // An open eye `width` wide; `struck` draws a line through it.
    static void Eye(QPainter& painter, QPointF centre, qreal width, const QColor& colour, qreal lineWidth,
                    bool struck);
    // A drop of paint `height` high, its point up.
    static void Drop(QPainter& painter, QPointF centre, qreal height, const QColor& colour);
    // A five-pointed star of the given outer radius.
    static void Star(QPainter& painter, QPointF centre, qreal radius, const QColor& colour);
};
