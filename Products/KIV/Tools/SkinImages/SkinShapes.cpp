/*
 * Draws the basic vector shapes, such as shadows, panels, chevrons, signs and arrows, from which
 * larger pictures can be put together. The painting functions build their geometry from a centre
 * or box and a size, then set pen and brush between save and restore, so the caller's painter
 * settings survive. Coordinates follow Qt: y grows downwards, while angles grow counter-clockwise
 * from three o'clock, which is why sines appear negated. Along, RoundPen and PointerPath only
 * compute and paint nothing.
 */
#include "SkinImages/SkinShapes.h"

#include "SkinImages/SkinStyle.h"

#include <QPainter>
#include <QtMath>

#include <cmath>
#include <numbers>

namespace {

// The point `length` along `direction` from the centre, and the one `side` across it.
QPointF Along(QPointF centre, SkinShapes::Direction direction, qreal length, qreal side)
{
    // Up and down put the side offset on x, left and right on y. From (10, 10) with length 3 and
    // side 1, Up gives (11, 7) and Right gives (13, 11). The side keeps its sign when the
    // direction is reversed, so opposite directions are mirror images.
    switch (direction)
    {
    case SkinShapes::Direction::Up:
        return centre + QPointF(side, -length);
    case SkinShapes::Direction::Down:
        return centre + QPointF(side, length);
    case SkinShapes::Direction::Left:
        return centre + QPointF(-length, side);
    // Leaves the switch for the final return, so the function returns a point on every path.
    case SkinShapes::Direction::Right:
        break;
    }
    return centre + QPointF(length, side);
}

} // namespace

QPen SkinShapes::RoundPen(const QColor& colour, qreal width)
{
    // Round caps reach half the pen width past the end points, so shapes drawn with this pen are
    // slightly larger than their nominal size.
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

SkinShapes::StateColours SkinShapes::ColoursFor(SkinState state)
{
    // The braces fill StateColours by position, in the order seen in the Up case: surface, border,
    // ink. Up leaves the switch and uses the last return.
    switch (state)
    {
    case SkinState::Over:
        return {SkinStyle::AccentTint(), SkinStyle::Accent(), SkinStyle::AccentDark()};
    case SkinState::Down:
        return {SkinStyle::AccentPressed(), SkinStyle::AccentDark(), SkinStyle::AccentDark()};
    case SkinState::Disabled:
        return {SkinStyle::DisabledFill(), SkinStyle::BorderLight(), SkinStyle::DisabledInk()};
    case SkinState::Up:
        break;
    }
    return {SkinStyle::Surface(), SkinStyle::Border(), SkinStyle::Ink()};
}

void SkinShapes::SoftShadow(QPainter& painter, const QRectF& rect, qreal radius, qreal blur, QPointF offset,
                            int alpha)
{
    // About two layers per pixel of blur, so a blur of 4 gives 8. At least one layer is kept, as a
    // blur of 0 would otherwise lead to a division by zero below.
    const int layers = qMax(1, qCeil(blur * 2));
    QColor colour = SkinStyle::Shadow();
    // Each layer gets an equal share of the opacity. Where they all overlap, the shares add up to
    // nearly alpha; towards the edge fewer layers overlap and the shadow fades.
    colour.setAlphaF(alpha / 255.0 / layers);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (int layer = layers; layer >= 1; --layer)
    {
        // Runs from half the blur outside the rectangle to almost half inside it. With a blur of 4
        // and 8 layers, grow goes from 2 down to -1.5 in steps of 0.5.
        const qreal grow = blur * layer / layers - blur / 2;
        const QRectF shape = rect.translated(offset).adjusted(-grow, -grow, grow, grow);
        // The corner radius follows the growth, and the limit at 0 matters when an inner layer
        // shrinks by more than the radius.
        painter.drawRoundedRect(shape, qMax<qreal>(0.0, radius + grow), qMax<qreal>(0.0, radius + grow));
    }
    painter.restore();
}

void SkinShapes::Panel(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill,
                       const QColor& border)
{
    painter.save();
    // An invalid QColor is how a caller asks for a panel without a border.
    painter.setPen(border.isValid() ? QPen(border, 1.0) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    // A one-pixel pen is centred on its path. Moving the path in by half a pixel keeps the line
    // inside the rectangle and on whole pixels: a left edge at 0 is drawn from 0 to 1.
    const QRectF aligned = border.isValid() ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect;
    painter.drawRoundedRect(aligned, radius, radius);
    painter.restore();
}

void SkinShapes::Chevron(QPainter& painter, QPointF centre, qreal size, Direction direction,
                         const QColor& colour, qreal width)
{
    const qreal half = size / 2;
    QPainterPath path;
    // For a size of 8 the arms start 2 behind the centre and 4 to either side, and the tip lies 2
    // ahead. The chevron is thus half as deep as it is wide.
    path.moveTo(Along(centre, direction, -half / 2, -half));
    path.lineTo(Along(centre, direction, half / 2, 0));
    path.lineTo(Along(centre, direction, -half / 2, half));
    painter.save();
    painter.setPen(RoundPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void SkinShapes::Triangle(QPainter& painter, QPointF centre, qreal size, Direction direction,
                          const QColor& colour)
{
    const qreal half = size / 2;
    QPainterPath path;
    // Deeper than the chevron: 0.6 of the size from base to tip.
    path.moveTo(Along(centre, direction, -half * 0.6, -half));
    path.lineTo(Along(centre, direction, half * 0.6, 0));
    path.lineTo(Along(centre, direction, -half * 0.6, half));
    path.closeSubpath();
    painter.save();
    // The thin round-joined outline in the fill colour softens the corners and adds half a pixel
    // all round.
    painter.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(colour);
    painter.drawPath(path);
    painter.restore();
}

void SkinShapes::CheckMark(QPainter& painter, const QRectF& box, const QColor& colour, qreal width)
{
    QPainterPath path;
    // In a box of 10 by 10 the stroke goes from (0, 5.5) down to (3.8, 10) and up to (10, 0). The
    // pen's width comes on top, so the box needs a margin.
    path.moveTo(box.left(), box.top() + box.height() * 0.55);
    path.lineTo(box.left() + box.width() * 0.38, box.bottom());
    path.lineTo(box.right(), box.top());
    painter.save();
    painter.setPen(RoundPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void SkinShapes::Cross(QPainter& painter, QPointF centre, qreal size, const QColor& colour, qreal width)
{
    // The size is the side of the square whose diagonals are drawn, so each stroke is about 1.4
    // times as long.
    const qreal half = size / 2;
    painter.save();
    painter.setPen(RoundPen(colour, width));
    painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
    painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
    painter.restore();
}

void SkinShapes::Plus(QPainter& painter, QPointF centre, qreal size, const QColor& colour, qreal width)
{
    const qreal half = size / 2;
    painter.save();
    painter.setPen(RoundPen(colour, width));
    painter.drawLine(centre + QPointF(-half, 0), centre + QPointF(half, 0));
    painter.drawLine(centre + QPointF(0, -half), centre + QPointF(0, half));
    painter.restore();
}

void SkinShapes::Minus(QPainter& painter, QPointF centre, qreal size, const QColor& colour, qreal width)
{
    const qreal half = size / 2;
    painter.save();
    painter.setPen(RoundPen(colour, width));
    painter.drawLine(centre + QPointF(-half, 0), centre + QPointF(half, 0));
    painter.restore();
}

void SkinShapes::Exclamation(QPainter& painter, QPointF centre, qreal height, const QColor& colour)
{
    // Everything scales with the height. At 50 the line is 8 wide and runs from 4 to 31 below the
    // top, and the dot is centred at 45.2.
    const qreal width = height * 0.16;
    const qreal top = centre.y() - height / 2;
    painter.save();
    painter.setPen(RoundPen(colour, width));
    painter.drawLine(QPointF(centre.x(), top + width / 2), QPointF(centre.x(), top + height * 0.62));
    // Without this the wide pen would also outline the dot and make it much larger.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(centre.x(), top + height - width * 0.6), width * 0.62, width * 0.62);
    painter.restore();
}

void SkinShapes::Information(QPainter& painter, QPointF centre, qreal height, const QColor& colour)
{
    const qreal width = height * 0.16;
    const qreal top = centre.y() - height / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The exclamation mark turned over: the dot is at the top and the bar ends half a pen width
    // above the bottom, so that its round cap just reaches it.
    painter.drawEllipse(QPointF(centre.x(), top + width * 0.6), width * 0.62, width * 0.62);
    painter.setPen(RoundPen(colour, width));
    painter.drawLine(QPointF(centre.x(), top + height * 0.38), QPointF(centre.x(), top + height - width / 2));
    painter.restore();
}

void SkinShapes::Question(QPainter& painter, QPointF centre, qreal height, const QColor& colour)
{
    const qreal width = height * 0.15;
    const qreal top = centre.y() - height / 2;
    const qreal bowl = height * 0.27;
    QPainterPath path;
    const QRectF arc(centre.x() - bowl, top + width / 2, bowl * 2, bowl * 2);
    // Moves to the start of the arc first; arcTo alone would draw a line to it from the path's
    // origin.
    path.arcMoveTo(arc, 160);
    // A negative sweep runs clockwise: from 160 degrees at the upper left, over the top, to -65
    // degrees at the lower right. The curve that follows leads back to the middle and forms the
    // stem.
    path.arcTo(arc, 160, -225);
    path.quadTo(QPointF(centre.x(), top + height * 0.52), QPointF(centre.x(), top + height * 0.66));
    painter.save();
    painter.setPen(RoundPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(centre.x(), top + height - width * 0.6), width * 0.62, width * 0.62);
    painter.restore();
}

void SkinShapes::CircularArrow(QPainter& painter, QPointF centre, qreal radius, qreal start, qreal sweep,
                               const QColor& colour, qreal width)
{
    const QRectF circle(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    QPainterPath arc;
    arc.arcMoveTo(circle, start);
    arc.arcTo(circle, start, sweep);
    painter.save();
    // A flat cap ends the line exactly where the head's base lies, without a round end showing
    // beside it.
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arc);

    // The head points along the circle at the arc's end.
    const qreal end = qDegreesToRadians(start + sweep);
    // The sine is negated because y grows downwards: an end angle of 90 degrees puts the point
    // straight above the centre.
    const QPointF tip = centre + QPointF(std::cos(end), -std::sin(end)) * radius;
    const qreal turn = sweep >= 0 ? 1.0 : -1.0;
    // The tangent at the arc's end in the direction of travel. At 0 degrees a positive sweep gives
    // (0, -1), straight up, and a negative one straight down.
    const QPointF along(-std::sin(end) * turn, -std::cos(end) * turn);
    const QPointF outward(std::cos(end), -std::sin(end));
    const qreal head = width * 1.6;
    QPainterPath arrow;
    // Despite its name, tip is the middle of the head's base. The point itself lies 1.6 * 1.2 =
    // 1.92 line widths further on, and the base is 3.2 line widths across.
    arrow.moveTo(tip + along * head * 1.2);
    arrow.lineTo(tip + outward * head);
    arrow.lineTo(tip - outward * head);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(arrow);
    painter.restore();
}

QPainterPath SkinShapes::PointerPath(qreal scale)
{
    // The arrow's point is at the origin, so the caller places it by translating the path. At
    // scale 1 it reaches 11.5 to the right and 18.5 down.
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(0, 16 * scale);
    path.lineTo(4 * scale, 12.5 * scale);
    path.lineTo(6.8 * scale, 18.5 * scale);
    path.lineTo(9.2 * scale, 17.4 * scale);
    path.lineTo(6.5 * scale, 11.6 * scale);
    path.lineTo(11.5 * scale, 11.6 * scale);
    path.closeSubpath();
    return path;
}

void SkinShapes::Brick(QPainter& painter, const QRectF& box, const QColor& ink, const QColor& fill, qreal width)
{
    const qreal studHeight = box.height() * 0.22;
    const qreal studWidth = box.width() * 0.24;
    const QRectF body(box.left(), box.top() + studHeight, box.width(), box.height() - studHeight);
    QPainterPath outline;
    outline.addRoundedRect(body, 1.2, 1.2);
    // The fractions are the studs' centres. In a box 100 wide, with studs 24 wide, they cover 15
    // to 39 and 61 to 85.
    for (const qreal fraction : {0.27, 0.73})
    {
        const qreal x = box.left() + box.width() * fraction - studWidth / 2;
        QPainterPath stud;
        // One pixel taller than the visible stud, so that it overlaps the body and the union
        // becomes a single outline.
        stud.addRoundedRect(QRectF(x, box.top(), studWidth, studHeight + 1), 0.8, 0.8);
        outline = outline.united(stud);
    }
    painter.save();
    painter.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // An invalid fill colour leaves only the outline, and what lies behind stays visible.
    painter.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawPath(outline.simplified());
    painter.restore();
}

void SkinShapes::Eye(QPainter& painter, QPointF centre, qreal width, const QColor& colour, qreal lineWidth,
                     bool struck)
{
    const qreal half = width / 2;
    QPainterPath lids;
    lids.moveTo(centre + QPointF(-half, 0));
    // A quadratic curve rises only half as far as its control point. For a width of 20 the control
    // point is 10.5 above the centre and the lid peaks at 5.25.
    lids.quadTo(centre + QPointF(0, -half * 1.05), centre + QPointF(half, 0));
    lids.quadTo(centre + QPointF(0, half * 1.05), centre + QPointF(-half, 0));
    painter.save();
    painter.setPen(RoundPen(colour, lineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(lids);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, half * 0.3, half * 0.3);
    if (struck)
    {
        // Sets the pen again, since drawing the pupil switched it off.
        painter.setPen(RoundPen(colour, lineWidth));
        painter.drawLine(centre + QPointF(-half * 0.8, half * 0.8), centre + QPointF(half * 0.8, -half * 0.8));
    }
    painter.restore();
}

void SkinShapes::Star(QPainter& painter, QPointF centre, qreal radius, const QColor& colour)
{
    QPainterPath star;
    for (int i = 0; i < 10; ++i)
    {
        // Even steps are the five points and odd ones the notches between them, at 45 percent of
        // the radius.
        const qreal reach = i % 2 == 0 ? radius : radius * 0.45;
        // Starts at 90 degrees, so one point faces straight up, and advances 36 degrees each step.
        const qreal angle = std::numbers::pi / 2 + i * std::numbers::pi / 5;
        const QPointF point = centre + QPointF(std::cos(angle), -std::sin(angle)) * reach;
        if (i == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(star);
    painter.restore();
}

void SkinShapes::Drop(QPainter& painter, QPointF centre, qreal height, const QColor& colour)
{
    // The shape is laid out from 4 units above the centre to 3.5 below, 7.5 in total. A height of
    // 15 makes a unit 2, with the tip 8 above and the bottom 7 below.
    const qreal unit = height / 7.5;
    QPainterPath drop;
    drop.moveTo(centre + QPointF(0, -4) * unit);
    drop.cubicTo(centre + QPointF(3.5, 0) * unit, centre + QPointF(3, 3.5) * unit, centre + QPointF(0, 3.5) * unit);
    drop.cubicTo(centre + QPointF(-3, 3.5) * unit, centre + QPointF(-3.5, 0) * unit, centre + QPointF(0, -4) * unit);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(drop);
    painter.restore();
}
