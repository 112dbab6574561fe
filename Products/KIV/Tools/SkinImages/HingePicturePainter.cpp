#include "SkinImages/HingePicturePainter.h"

#include "SkinImages/SkinShapes.h"
#include "SkinImages/SkinStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace {

// The ring band is 0.5 high and a quarter of a unit circle (about 1.571)
// long per repeat; its half of the picture is drawn in these proportions and
// then stretched along the ring to the picture's height.
constexpr qreal kBandWidth = 64;
constexpr qreal kBandLength = 201;

// The dial pointer's picture is 30 by 80 and turns about (15.5, 72).
constexpr QPointF kPivot(15.5, 72);

// A double-headed arrow along the band, with a light rim so it reads over
// any brick colour behind the ring.
QPainterPath BandArrow()
{
    const qreal x = kBandWidth / 2;
    const qreal shaft = 4.5;
    const qreal headWidth = 15;
    const qreal headLength = 24;
    const qreal top = 26;
    const qreal bottom = kBandLength - 26;
    QPainterPath arrow;
    arrow.moveTo(x, top);
    arrow.lineTo(x + headWidth, top + headLength);
    arrow.lineTo(x + shaft, top + headLength);
    arrow.lineTo(x + shaft, bottom - headLength);
    arrow.lineTo(x + headWidth, bottom - headLength);
    arrow.lineTo(x, bottom);
    arrow.lineTo(x - headWidth, bottom - headLength);
    arrow.lineTo(x - shaft, bottom - headLength);
    arrow.lineTo(x - shaft, top + headLength);
    arrow.lineTo(x - headWidth, top + headLength);
    arrow.closeSubpath();
    return arrow;
}

} // namespace

bool HingePicturePainter::Draws(SkinLook look)
{
    switch (look)
    {
    case SkinLook::RotationBand:
    case SkinLook::RotationBandSelected:
    case SkinLook::AlignMarkerFirst:
    case SkinLook::AlignMarkerSecond:
    case SkinLook::AlignMarkerFailed:
    case SkinLook::AnglePanel:
    case SkinLook::DialPointer:
    case SkinLook::AngleButtonWide:
    case SkinLook::AngleButtonTall:
    case SkinLook::AngleButtonDiagonal:
        return true;
    default:
        return false;
    }
}

void HingePicturePainter::Draw(SkinLook look, SkinState state, QSizeF size)
{
    switch (look)
    {
    case SkinLook::RotationBand:
    case SkinLook::RotationBandSelected:
        DrawRotationBand(look == SkinLook::RotationBandSelected, size);
        return;
    case SkinLook::AlignMarkerFirst:
    case SkinLook::AlignMarkerSecond:
    case SkinLook::AlignMarkerFailed:
        DrawAlignMarker(look, size);
        return;
    case SkinLook::AnglePanel:
        DrawAnglePanel(size);
        return;
    case SkinLook::DialPointer:
        DrawDialPointer(state);
        return;
    default:
        DrawAngleButton(look, state, size);
        return;
    }
}

// The band: a translucent strip between two edge lines, with an arrow that
// says "turn either way". The resting ring is a quiet grey, the selected one
// the accent. The strip's ends meet seamlessly where the picture repeats.
void HingePicturePainter::DrawRotationBand(bool selected, QSizeF size)
{
    const QColor strip = selected ? SkinStyle::WithAlpha(SkinStyle::Accent(), 170) : SkinStyle::WithAlpha(SkinStyle::Surface(), 150);
    const QColor edge = selected ? SkinStyle::AccentDark() : QColor(112, 122, 134);
    const QColor arrow = selected ? SkinStyle::Surface() : QColor(84, 94, 106);
    const QColor rim = selected ? SkinStyle::AccentDark() : SkinStyle::Surface();
    painter.save();
    painter.scale(size.width() / kBandWidth, size.height() / kBandLength);
    painter.fillRect(QRectF(0, 0, kBandWidth, kBandLength), strip);
    painter.fillRect(QRectF(0, 0, 4, kBandLength), edge);
    painter.fillRect(QRectF(kBandWidth - 4, 0, 4, kBandLength), edge);
    const QPainterPath shape = BandArrow();
    painter.setPen(SkinShapes::RoundPen(rim, 3));
    painter.setBrush(arrow);
    painter.drawPath(shape);
    painter.restore();
}

// The marker lies flat on a connection point, four units square: a ring
// round the point. The first choice has arrows pointing in; the second one
// arrows turning round it; a failed alignment shows the second marker in
// the danger colour with a broken ring.
void HingePicturePainter::DrawAlignMarker(SkinLook look, QSizeF size)
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    const qreal radius = size.width() * 0.19;
    const bool failed = look == SkinLook::AlignMarkerFailed;
    const QColor colour = failed ? SkinStyle::Danger() : SkinStyle::Accent();
    const QColor halo = SkinStyle::Surface();

    QPen ringPen(colour, 6, Qt::SolidLine, Qt::RoundCap);
    if (failed)
        ringPen.setDashPattern({2.2, 1.6});
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(halo, 10));
    painter.drawEllipse(centre, radius, radius);
    painter.setPen(ringPen);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();

    if (look == SkinLook::AlignMarkerFirst)
    {
        for (int i = 0; i < 4; ++i)
        {
            const qreal angle = qDegreesToRadians(45.0 + 90.0 * i);
            const QPointF outward(std::cos(angle), std::sin(angle));
            const QPointF across(-outward.y(), outward.x());
            const QPointF tip = centre + outward * (radius + 9);
            const QPointF back = centre + outward * (radius + 27);
            QPainterPath head;
            head.moveTo(tip);
            head.lineTo(back + across * 10);
            head.lineTo(back - across * 10);
            head.closeSubpath();
            painter.save();
            painter.setPen(SkinShapes::RoundPen(halo, 4));
            painter.setBrush(colour);
            painter.drawPath(head);
            painter.restore();
        }
        return;
    }
    for (const qreal start : {20.0, 200.0})
    {
        SkinShapes::CircularArrow(painter, centre, radius + 22, start, 120, halo, 10);
        SkinShapes::CircularArrow(painter, centre, radius + 22, start, 120, colour, 6);
    }
}

// The dial's face: a disc with a tick every 15 degrees, longer ones where the
// angle buttons sit on the rim. The pointer and the buttons are drawn over it.
void HingePicturePainter::DrawAnglePanel(QSizeF size)
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    // The angle buttons reach within a pixel or two of the panel's edge.
    const qreal radius = size.width() / 2 - 2;
    const QRectF disc(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    SkinShapes::SoftShadow(painter, disc, radius, 1.5, QPointF(0, 0.8), 60);
    SkinShapes::Panel(painter, disc, radius, SkinStyle::Surface(), SkinStyle::Border());
    painter.save();
    painter.setPen(QPen(SkinStyle::BorderLight(), 1));
    painter.setBrush(SkinStyle::Background());
    painter.drawEllipse(centre, radius - 26, radius - 26);
    for (int degrees = 0; degrees < 360; degrees += 15)
    {
        const bool major = degrees % 45 == 0;
        const qreal angle = qDegreesToRadians(static_cast<qreal>(degrees));
        const QPointF direction(std::sin(angle), -std::cos(angle));
        const qreal inner = major ? radius - 26 : radius - 22;
        painter.setPen(SkinShapes::RoundPen(major ? SkinStyle::Muted() : SkinStyle::Border(), major ? 1.8 : 1.2));
        painter.drawLine(centre + direction * inner, centre + direction * (radius - 18));
    }
    painter.restore();
}

// The pointer as drawn points up; its tip reaches the ticks, its hub sits on
// the pivot about which the dial turns it.
void HingePicturePainter::DrawDialPointer(SkinState state)
{
    QColor needle = SkinStyle::Accent();
    QColor hub = SkinStyle::Surface();
    if (state == SkinState::Over)
    {
        needle = SkinStyle::AccentDark();
        hub = SkinStyle::AccentTint();
    }
    else if (state == SkinState::Disabled)
        needle = SkinStyle::DisabledInk();

    const qreal tipY = kPivot.y() - 56;
    QPainterPath shape;
    shape.moveTo(kPivot.x() - 3, kPivot.y());
    shape.lineTo(kPivot.x() - 1, tipY);
    shape.lineTo(kPivot.x() + 1, tipY);
    shape.lineTo(kPivot.x() + 3, kPivot.y());
    shape.closeSubpath();
    painter.save();
    painter.setPen(SkinShapes::RoundPen(needle, 1));
    painter.setBrush(needle);
    painter.drawPath(shape);
    painter.drawEllipse(QPointF(kPivot.x(), tipY), 3.2, 3.2);
    painter.setPen(QPen(needle, 2.2));
    painter.setBrush(hub);
    painter.drawEllipse(kPivot, 6, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(needle);
    painter.drawEllipse(kPivot, 2, 2);
    painter.restore();
}

// The buttons on the rim: a small pill along the rim at the quarter angles,
// a dot between them.
void HingePicturePainter::DrawAngleButton(SkinLook look, SkinState state, QSizeF size)
{
    QColor fill = SkinStyle::Surface();
    QColor border = SkinStyle::Border();
    if (state == SkinState::Over)
    {
        fill = SkinStyle::AccentTint();
        border = SkinStyle::Accent();
    }
    else if (state == SkinState::Down)
    {
        fill = SkinStyle::Accent();
        border = SkinStyle::AccentDark();
    }
    const qreal margin = look == SkinLook::AngleButtonDiagonal ? 2.5 : 3;
    const QRectF body(margin, margin, size.width() - 2 * margin, size.height() - 2 * margin);
    const qreal radius = qMin(body.width(), body.height()) / 2;
    if (state != SkinState::Down)
        SkinShapes::SoftShadow(painter, body, radius, 1.5, QPointF(0, 0.8), 45);
    SkinShapes::Panel(painter, body, radius, fill, border);
}
