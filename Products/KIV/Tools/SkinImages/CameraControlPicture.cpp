#include "SkinImages/CameraControlPicture.h"

#include "SkinImages/SkinRegion.h"
#include "SkinImages/SkinShapes.h"
#include "SkinImages/SkinStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

enum class CameraGlyph
{
    TurnLeft,
    TurnRight,
    TurnUp,
    TurnDown,
    ZoomIn,
    ZoomOut,
    Frame
};

constexpr qreal kCentre = CameraControlPicture::ButtonSize / 2.0;
constexpr qreal kLine = 1.8;

// An orbit seen at a slant: a circular arrow squeezed across the way it turns, from `start`
// through `sweep` degrees (counter-clockwise positive), its head showing the way.
void Orbit(QPainter& painter, QColor ink, bool sideways, qreal start, qreal sweep)
{
    painter.save();
    painter.translate(kCentre, kCentre);
    if (sideways)
        painter.scale(1.0, 0.62);
    else
        painter.scale(0.62, 1.0);
    SkinShapes::CircularArrow(painter, QPointF(0, 0), 8.5, start, sweep, ink, kLine + 0.4);
    painter.restore();
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(QPointF(kCentre, kCentre), 2.0, 2.0);
    painter.restore();
}

void Magnifier(QPainter& painter, QColor ink, bool in)
{
    const QPointF lens(kCentre - 2, kCentre - 2);
    painter.save();
    painter.setPen(SkinShapes::RoundPen(ink, kLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(lens, 7.0, 7.0);
    painter.setPen(SkinShapes::RoundPen(ink, kLine + 1.0));
    painter.drawLine(lens + QPointF(5.2, 5.2), lens + QPointF(10.0, 10.0));
    painter.restore();
    if (in)
        SkinShapes::Plus(painter, lens, 7.0, ink, kLine);
    else
        SkinShapes::Minus(painter, lens, 7.0, ink, kLine);
}

// Four corners round a small brick: the model brought back into view.
void Frame(QPainter& painter, QColor ink, QColor accent)
{
    painter.save();
    painter.setPen(SkinShapes::RoundPen(ink, kLine));
    painter.setBrush(Qt::NoBrush);
    const qreal near = 6.0;
    const qreal far = 22.0;
    const qreal arm = 5.0;
    const QPointF corners[4] = {{near, near}, {far, near}, {far, far}, {near, far}};
    for (const QPointF& corner : corners)
    {
        const qreal dx = corner.x() < kCentre ? arm : -arm;
        const qreal dy = corner.y() < kCentre ? arm : -arm;
        QPainterPath path;
        path.moveTo(corner + QPointF(dx, 0));
        path.lineTo(corner);
        path.lineTo(corner + QPointF(0, dy));
        painter.drawPath(path);
    }
    painter.restore();
    SkinShapes::Brick(painter, QRectF(kCentre - 5, kCentre - 4, 10, 8), accent, accent, 1.0);
}

void DrawGlyph(QPainter& painter, CameraGlyph glyph, QColor ink, QColor accent)
{
    switch (glyph)
    {
    // The sideways arrows end at the front pointing their way, the upright ones at the side
    // pointing up or down.
    case CameraGlyph::TurnLeft:
        Orbit(painter, ink, true, 170.0, -290.0);
        return;
    case CameraGlyph::TurnRight:
        Orbit(painter, ink, true, 10.0, 290.0);
        return;
    case CameraGlyph::TurnUp:
        Orbit(painter, ink, false, 90.0, 290.0);
        return;
    case CameraGlyph::TurnDown:
        Orbit(painter, ink, false, 270.0, -290.0);
        return;
    case CameraGlyph::ZoomIn:
        Magnifier(painter, ink, true);
        return;
    case CameraGlyph::ZoomOut:
        Magnifier(painter, ink, false);
        return;
    case CameraGlyph::Frame:
        Frame(painter, ink, accent);
        return;
    }
}

// Flat like the tool buttons: no panel of its own until the pointer is over it.
void DrawButton(QPainter& painter, CameraGlyph glyph, SkinState state)
{
    const QRectF body(0, 0, CameraControlPicture::ButtonSize, CameraControlPicture::ButtonSize);
    QColor ink = SkinStyle::Ink();
    QColor accent = SkinStyle::Accent();
    switch (state)
    {
    case SkinState::Over:
        SkinShapes::Panel(painter, body, 6, SkinStyle::AccentTint(), SkinStyle::AccentPressed());
        ink = SkinStyle::AccentDark();
        break;
    case SkinState::Down:
        SkinShapes::Panel(painter, body, 6, SkinStyle::Accent(), SkinStyle::AccentDark());
        ink = SkinStyle::Surface();
        accent = SkinStyle::Surface();
        break;
    case SkinState::Disabled:
        ink = SkinStyle::DisabledInk();
        accent = SkinStyle::DisabledInk();
        break;
    case SkinState::Up:
        break;
    }
    DrawGlyph(painter, glyph, ink, accent);
}

} // namespace

SkinSheetInfo CameraControlPicture::Sheet()
{
    return {SkinSheet::CameraControl, "CameraControl", "Graphics/EditScreen/CameraControl.png",
            QSize(ButtonCount * Pitch, StateCount * Pitch)};
}

std::vector<SkinRegion> CameraControlPicture::Regions()
{
    static const char* const buttons[ButtonCount] = {"turnLeft", "turnRight", "turnUp", "turnDown",
                                                     "zoomIn",   "zoomOut",   "reset"};
    static const char* const states[StateCount] = {"up", "over", "down", "disabled"};
    std::vector<SkinRegion> regions;
    for (int column = 0; column < ButtonCount; ++column)
    {
        for (int row = 0; row < StateCount; ++row)
        {
            // Drawn here, not by the skin painter: the look only names the kind of picture.
            regions.push_back({SkinSheet::CameraControl, std::string(buttons[column]) + "." + states[row],
                               QRect(1 + column * Pitch, 1 + row * Pitch, ButtonSize, ButtonSize),
                               SkinLook::PushButton, static_cast<SkinState>(row)});
        }
    }
    return regions;
}

QImage CameraControlPicture::Draw()
{
    const int width = ButtonCount * Pitch;
    const int height = StateCount * Pitch;
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const SkinState states[StateCount] = {SkinState::Up, SkinState::Over, SkinState::Down, SkinState::Disabled};
    for (int column = 0; column < ButtonCount; ++column)
    {
        for (int row = 0; row < StateCount; ++row)
        {
            painter.save();
            painter.translate(1 + column * Pitch, 1 + row * Pitch);
            DrawButton(painter, static_cast<CameraGlyph>(column), states[row]);
            painter.restore();
        }
    }
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}
