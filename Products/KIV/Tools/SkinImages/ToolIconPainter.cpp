/*
 * Paints the icon of a tool or document button for a given look, state and size. Draw first turns
 * the state into three colour fields, ink, accent and background, which the later steps read. It
 * then paints the panel at the real button size and, under a scale, the glyph in coordinates of a
 * 32-unit square. Glyphs are layered from back to front, and where a mark needs a gap round it,
 * Halo clears the lines below before the mark is drawn.
 */
#include "SkinImages/ToolIconPainter.h"

#include "SkinImages/SkinShapes.h"
#include "SkinImages/SkinStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

namespace {

// A filled arrow head with its tip at `tip`, pointing along `direction` (unit length).
QPainterPath ArrowHead(QPointF tip, QPointF direction, qreal length)
{
    // The direction turned by a quarter, used to spread the two back corners. For tip (16, 21.5),
    // direction (0, 1) and length 7.5 the corners are (11.5, 14) and (20.5, 14), so a head is 1.2
    // times as wide as it is long. A direction longer than 1 would enlarge it.
    const QPointF across(-direction.y(), direction.x());
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(tip - direction * length + across * length * 0.6);
    head.lineTo(tip - direction * length - across * length * 0.6);
    head.closeSubpath();
    return head;
}

// The straight lines through the points, closed back to the first when asked.
QPainterPath PathThrough(std::initializer_list<QPointF> points, bool closed)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(points));
    // Closing gives the first corner a proper join instead of two line caps. Qt fills an open path
    // as if it were closed, so callers that leave it open also set NoBrush.
    if (closed)
        path.closeSubpath();
    return path;
}

} // namespace

bool ToolIconPainter::Draws(SkinLook look)
{
    // Relies on the enum keeping these looks in one unbroken run. A look inserted between the two
    // ends counts as drawn here, yet stays without a glyph until DrawGlyph gets a case for it.
    return look >= SkinLook::ToolSingleSelection && look <= SkinLook::DocumentRedo;
}

void ToolIconPainter::Draw(SkinLook look, SkinState state, QSizeF size)
{
    // There is no default, so a state added to the enum without a case here would be painted in
    // the colours left by the previous call.
    switch (state)
    {
    case SkinState::Over:
        ink = SkinStyle::AccentDark();
        accent = SkinStyle::Accent();
        background = SkinStyle::AccentTint();
        break;
    case SkinState::Down:
        ink = SkinStyle::Surface();
        accent = SkinStyle::Surface();
        background = SkinStyle::Accent();
        break;
    case SkinState::Disabled:
        ink = SkinStyle::DisabledInk();
        accent = SkinStyle::DisabledInk();
        // An invalid colour means no panel: DrawBackground returns at once, and Halo erases
        // instead of painting.
        background = QColor();
        break;
    case SkinState::Up:
        ink = SkinStyle::Ink();
        accent = SkinStyle::Accent();
        background = QColor();
        break;
    }
    // Painted before the scale is set, so the outline stays one pixel wide and the corner radius
    // stays 7 at every button size. A 64-pixel button doubles only the glyph.
    DrawBackground(state, size);
    painter.save();
    // The glyphs are drawn on a 32-pixel button.
    painter.scale(size.width() / 32.0, size.height() / 32.0);
    DrawGlyph(look);
    painter.restore();
}

void ToolIconPainter::DrawBackground(SkinState state, QSizeF size)
{
    if (!background.isValid())
        return;
    const QRectF body(0, 0, size.width(), size.height());
    const QColor edge = state == SkinState::Down ? SkinStyle::AccentDark() : SkinStyle::AccentPressed();
    SkinShapes::Panel(painter, body, 7, background, edge);
}

void ToolIconPainter::Halo(const QPainterPath& path, qreal width)
{
    painter.save();
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The stroke straddles the path, so only half of `width` lies outside it: 1.5 leaves a margin
    // of 0.75. Uniting it with the path adds the inside, so the whole area is covered and not just
    // a ring.
    const QPainterPath rim = stroker.createStroke(path).united(path);
    painter.setPen(Qt::NoPen);
    if (background.isValid())
        painter.setBrush(background);
    else
    {
        // With no panel to match, the pixels are wiped to transparent. The brush only supplies the
        // shape and its black never shows; the restore below brings back normal painting.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setBrush(Qt::black);
    }
    painter.drawPath(rim);
    painter.restore();
}

void ToolIconPainter::DrawGlyph(SkinLook look)
{
    switch (look)
    {
    case SkinLook::ToolSingleSelection:
        Pointer(QPointF(11, 6), 1.15);
        return;
    case SkinLook::ToolMultipleSelection:
    case SkinLook::ToolConnectedSelection:
    case SkinLook::ToolSameColourSelection:
    case SkinLook::ToolSameShapeSelection:
    case SkinLook::ToolSameColourAndShapeSelection:
        // These five share a smaller pointer at the upper left, which frees the lower right for
        // the mark that tells them apart.
        Pointer(QPointF(5, 3), 0.9);
        SelectionMark(look, QPointF(22.5, 22.5));
        return;
    case SkinLook::ToolHinge:
        Hinge();
        return;
    case SkinLook::ToolHingeAlign:
        HingeAlign();
        return;
    case SkinLook::ToolStringPull:
        StringPull();
        return;
    case SkinLook::ToolClickPull:
        ClickPull();
        return;
    case SkinLook::ToolClone:
        Clone();
        return;
    case SkinLook::ToolColourPicker:
        ColourPicker();
        return;
    case SkinLook::ToolPaintBucket:
        PaintBucket();
        return;
    case SkinLook::ToolDelete:
        Delete();
        return;
    case SkinLook::ToolMaterial:
        Material();
        return;
    case SkinLook::ToolDecoration:
        Decoration();
        return;
    case SkinLook::ToolHide:
        SkinShapes::Eye(painter, QPointF(16, 16), 20, ink, 1.8, true);
        return;
    case SkinLook::ToolMove:
        Move();
        return;
    case SkinLook::DocumentNew:
        NewDocument();
        return;
    case SkinLook::DocumentOpen:
        OpenDocument();
        return;
    case SkinLook::DocumentSave:
        SaveDocument();
        return;
    case SkinLook::DocumentUndo:
        UndoArrow(false);
        return;
    case SkinLook::DocumentRedo:
        UndoArrow(true);
        return;
    default:
        return;
    }
}

void ToolIconPainter::Pointer(QPointF tip, qreal scale)
{
    // The path has its tip at (0, 0) and is scaled before it is moved, so the tip lands exactly on
    // `tip` at any scale.
    QPainterPath pointer = SkinShapes::PointerPath(scale);
    pointer.translate(tip);
    painter.save();
    painter.setPen(SkinShapes::RoundPen(ink, 1.0));
    painter.setBrush(ink);
    painter.drawPath(pointer);
    painter.restore();
}

// The mark beside the pointer says what else a click selects.
void ToolIconPainter::SelectionMark(SkinLook look, QPointF centre)
{
    QPainterPath area;
    area.addEllipse(centre, 7, 7);
    // Must follow the pointer and precede the mark, since it removes everything already drawn in
    // the circle.
    Halo(area, 1.5);
    switch (look)
    {
    case SkinLook::ToolMultipleSelection:
        SkinShapes::Plus(painter, centre, 10, accent, 2.4);
        return;
    case SkinLook::ToolConnectedSelection:
        // Two chain links: what is joined.
        painter.save();
        painter.setPen(QPen(accent, 1.8));
        painter.setBrush(Qt::NoBrush);
        painter.translate(centre);
        painter.rotate(-45);
        // The links span -8 to 1.5 and -1.5 to 8, so they interlock over 3 units and stay balanced
        // about the centre. The turn by -45 lifts the right end.
        painter.drawRoundedRect(QRectF(-8, -3, 9.5, 6), 3, 3);
        painter.drawRoundedRect(QRectF(-1.5, -3, 9.5, 6), 3, 3);
        painter.restore();
        return;
    case SkinLook::ToolSameColourSelection:
        SkinShapes::Drop(painter, centre, 13, accent);
        return;
    case SkinLook::ToolSameShapeSelection:
        // The invalid fill leaves an outline, shape without colour; the default case, reached only
        // for the look matching both, fills the same brick.
        SkinShapes::Brick(painter, QRectF(centre.x() - 6.5, centre.y() - 5, 13, 10), accent, QColor(), 1.6);
        return;
    default:
        SkinShapes::Brick(painter, QRectF(centre.x() - 6.5, centre.y() - 5, 13, 10), accent, accent, 1.6);
        return;
    }
}

// Two plates on a pin, and the turn between them.
void ToolIconPainter::Hinge()
{
    const QPointF pin(15, 22);
    painter.save();
    painter.setPen(SkinShapes::RoundPen(ink, 3.2));
    painter.drawLine(QPointF(4.5, 22), pin);
    painter.drawLine(pin, QPointF(23, 10.5));
    painter.setPen(QPen(ink, 1.6));
    // The pin is filled so that the ends of both plates do not show through it. Without a panel
    // there is no background colour to use, hence the surface colour.
    painter.setBrush(background.isValid() ? background : SkinStyle::Surface());
    painter.drawEllipse(pin, 3, 3);
    painter.restore();
    SkinShapes::CircularArrow(painter, pin, 10, 70, 85, accent, 1.8);
}

// A first mark, a second one, and the turn that brings them together.
void ToolIconPainter::HingeAlign()
{
    painter.save();
    painter.setPen(QPen(ink, 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(8.5, 23.5), 4, 4);
    painter.setPen(QPen(accent, 1.8));
    painter.drawEllipse(QPointF(23.5, 8.5), 4, 4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(QPointF(23.5, 8.5), 1.5, 1.5);
    painter.restore();
    // Both rings lie 15 units from this centre, a quarter turn apart. Sweeping only 52 of those 90
    // degrees leaves room for the rings at either end.
    SkinShapes::CircularArrow(painter, QPointF(8.5, 8.5), 14, 290, 52, accent, 1.8);
}

// A chain of links pulled along by a string.
void ToolIconPainter::StringPull()
{
    painter.save();
    painter.setPen(QPen(ink, 1.7));
    painter.setBrush(Qt::NoBrush);
    const QPointF links[] = {{7, 25}, {11.5, 20.5}, {16, 16}};
    for (const QPointF& link : links)
        painter.drawEllipse(link, 3, 3);
    QPen string(accent, 1.6, Qt::DashLine, Qt::RoundCap);
    // Qt measures dashes in pen widths: 2.0 * 1.6 gives 3.2 units drawn and 1.6 * 1.6 gives 2.56
    // skipped. The round caps take 0.8 from each side of the gap, leaving about 1 visible.
    string.setDashPattern({2.0, 1.6});
    painter.setPen(string);
    painter.drawLine(QPointF(18.5, 13.5), QPointF(24, 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    // The head's base lies near (23.3, 8.7), so the string's end at (24, 8) is hidden inside it.
    painter.drawPath(ArrowHead(QPointF(27.5, 4.5), QPointF(0.7071, -0.7071), 6));
    painter.restore();
}

// A brick held at one point and drawn away.
void ToolIconPainter::ClickPull()
{
    SkinShapes::Brick(painter, QRectF(4, 16, 15, 11), ink, QColor(), 1.7);
    painter.save();
    painter.setPen(SkinShapes::RoundPen(accent, 2));
    painter.drawLine(QPointF(12, 21), QPointF(22.5, 10.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(QPointF(12, 21), 2.4, 2.4);
    painter.drawPath(ArrowHead(QPointF(27, 6), QPointF(0.7071, -0.7071), 6.5));
    painter.restore();
}

// A brick and its copy.
void ToolIconPainter::Clone()
{
    SkinShapes::Brick(painter, QRectF(12, 5, 15, 11), ink, QColor(), 1.7);
    QPainterPath front;
    front.addRect(QRectF(5, 15, 15, 11));
    // Clears the whole box of the front brick, 1.25 units beyond its edges, so the outline of the
    // rear one stops short of it.
    Halo(front, 2.5);
    SkinShapes::Brick(painter, QRectF(5, 15, 15, 11), accent, accent, 1.7);
}

// A pipette taking up a drop of colour.
void ToolIconPainter::ColourPicker()
{
    painter.save();
    painter.setPen(SkinShapes::RoundPen(ink, 3.4));
    // Barrel, nozzle and bulb all lie on the diagonal where x + y = 32, and the collar crosses it
    // at (19, 13). Move them together to keep the pipette straight.
    painter.drawLine(QPointF(9, 23), QPointF(19, 13));
    painter.setPen(SkinShapes::RoundPen(ink, 1.6));
    painter.drawLine(QPointF(9, 23), QPointF(6.5, 25.5));
    painter.drawLine(QPointF(16, 10), QPointF(22, 16));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(22.5, 9.5), 4, 4);
    painter.setBrush(accent);
    painter.drawEllipse(QPointF(6, 27.5), 1.9, 1.9);
    painter.restore();
}

// A tipped bucket with paint running from its lip.
void ToolIconPainter::PaintBucket()
{
    painter.save();
    // The bucket is described upright about its own origin, then tilted 40 degrees clockwise as a
    // whole.
    painter.translate(14, 15);
    painter.rotate(40);
    painter.setPen(SkinShapes::RoundPen(ink, 1.8));
    painter.setBrush(Qt::NoBrush);
    QPainterPath body;
    body.moveTo(-8, -7);
    body.lineTo(-6, 8);
    body.lineTo(6, 8);
    body.lineTo(8, -7);
    painter.drawPath(body);
    painter.drawEllipse(QRectF(-8, -9.5, 16, 5));
    // drawArc takes sixteenths of a degree, so this is the upper half circle, its ends on the rim
    // at y -7.
    painter.drawArc(QRectF(-8, -15, 16, 16), 0, 180 * 16);
    painter.restore();
    painter.save();
    painter.setPen(SkinShapes::RoundPen(accent, 1.8));
    // Drawn after the restore, in button coordinates, so it does not follow the bucket by itself.
    // The rim's right end (8, -7), turned by 40 and moved by (14, 15), falls at about (24.6,
    // 14.8), where the paint starts; a new tilt needs a new start point.
    painter.drawLine(QPointF(24.6, 15), QPointF(25.5, 20));
    painter.restore();
    SkinShapes::Drop(painter, QPointF(25.5, 24), 7.5, accent);
}

// A bin with its lid.
void ToolIconPainter::Delete()
{
    const QPainterPath bin = PathThrough({{8.5, 10}, {10, 26}, {22, 26}, {23.5, 10}}, false);
    painter.save();
    painter.setPen(SkinShapes::RoundPen(ink, 1.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(bin);
    painter.drawLine(QPointF(6, 9), QPointF(26, 9));
    painter.drawLine(QPointF(13, 9), QPointF(13.5, 6));
    painter.drawLine(QPointF(13.5, 6), QPointF(18.5, 6));
    painter.drawLine(QPointF(18.5, 6), QPointF(19, 9));
    painter.setPen(SkinShapes::RoundPen(ink, 1.4));
    for (const qreal x : {13.5, 16.0, 18.5})
        painter.drawLine(QPointF(x, 13), QPointF(x, 22.5));
    painter.restore();
}

// A brush with colour on its tip.
void ToolIconPainter::Material()
{
    painter.save();
    painter.setPen(SkinShapes::RoundPen(ink, 3));
    painter.drawLine(QPointF(26, 6), QPointF(17.5, 14.5));
    painter.setPen(SkinShapes::RoundPen(ink, 4.6));
    painter.drawLine(QPointF(17, 15), QPointF(15, 17));
    QPainterPath tip;
    tip.moveTo(15.5, 14.5);
    // Two curves that meet in a point at (6, 26) and return to the start, so the filled shape
    // needs no closing line.
    tip.cubicTo(19.5, 18.5, 14, 25.5, 6, 26);
    tip.cubicTo(7, 20, 11, 14, 15.5, 14.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawPath(tip);
    painter.restore();
}

// A brick with a print on its front.
void ToolIconPainter::Decoration()
{
    SkinShapes::Brick(painter, QRectF(4, 6, 24, 20), ink, QColor(), 1.8);
    // Centred 2 units below the middle of the box, because the studs take up its top.
    SkinShapes::Star(painter, QPointF(16, 18), 6, accent);
}

// Arrows in the four directions a brick moves along.
void ToolIconPainter::Move()
{
    const QPointF centre(16, 16);
    painter.save();
    painter.setPen(SkinShapes::RoundPen(ink, 1.9));
    painter.drawLine(QPointF(7, 16), QPointF(25, 16));
    painter.drawLine(QPointF(16, 7), QPointF(16, 25));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const QPointF directions[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // Tips reach 12 units from the centre and bases lie at 7, while the shafts end at 9, so the
    // heads cover the shaft ends.
    for (const QPointF& direction : directions)
        painter.drawPath(ArrowHead(centre + direction * 12, direction, 5));
    painter.setBrush(accent);
    painter.drawEllipse(centre, 2.6, 2.6);
    painter.restore();
}

// A blank page with its corner turned down, and the mark of something added.
void ToolIconPainter::NewDocument()
{
    const QPainterPath page = PathThrough({{7, 4}, {17.5, 4}, {23, 9.5}, {23, 27}, {7, 27}}, true);
    painter.save();
    painter.setPen(SkinShapes::RoundPen(ink, 1.7));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(page);
    painter.drawPath(PathThrough({{17.5, 4}, {17.5, 9.5}, {23, 9.5}}, false));
    painter.restore();
    const QPointF centre(23, 23);
    QPainterPath mark;
    mark.addEllipse(centre, 6, 6);
    // Cuts away the page's lower right corner, which would otherwise run through the plus.
    Halo(mark, 1.5);
    SkinShapes::Plus(painter, centre, 10, accent, 2.4);
}

// A folder with its front opened towards the user.
void ToolIconPainter::OpenDocument()
{
    const QPainterPath back = PathThrough({{4, 25}, {4, 8}, {11, 8}, {13.5, 10.5}, {24, 10.5}, {24, 14}}, false);
    painter.save();
    painter.setPen(SkinShapes::RoundPen(ink, 1.7));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(back);
    // Shares the corner (4, 25) with the back and is painted over it; the back's right side stops
    // at y 14, just above this top edge.
    const QPainterPath front = PathThrough({{4, 25}, {8.5, 15}, {29, 15}, {24.5, 25}}, true);
    painter.setPen(SkinShapes::RoundPen(accent, 1.7));
    painter.setBrush(accent);
    painter.drawPath(front);
    painter.restore();
}

// An arrow going down into a tray: the model put away.
void ToolIconPainter::SaveDocument()
{
    painter.save();
    painter.setPen(SkinShapes::RoundPen(ink, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(PathThrough({{5, 18}, {5, 26.5}, {27, 26.5}, {27, 18}}, false));
    painter.setPen(SkinShapes::RoundPen(accent, 2.6));
    // Ends at y 15, one unit inside the head, whose base is at y 14, so no gap opens between them.
    painter.drawLine(QPointF(16, 4.5), QPointF(16, 15));
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawPath(ArrowHead(QPointF(16, 21.5), QPointF(0, 1), 7.5));
    painter.restore();
}

void ToolIconPainter::UndoArrow(bool redo)
{
    painter.save();
    if (redo)
    {
        // Mirrors the arrow about the middle of the 32-unit square: x becomes 32 - x, so the tip
        // at 4 moves to 28. The order matters, as scaling first would throw the arrow off the
        // button to the left.
        painter.translate(32, 0);
        painter.scale(-1, 1);
    }
    QPainterPath turn;
    turn.moveTo(23, 26);
    turn.cubicTo(QPointF(29, 20), QPointF(27, 10.5), QPointF(17, 10.5));
    turn.lineTo(11, 10.5);
    painter.setPen(SkinShapes::RoundPen(ink, 2.4));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(turn);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawPath(ArrowHead(QPointF(4, 10.5), QPointF(-1, 0), 8));
    painter.restore();
}
