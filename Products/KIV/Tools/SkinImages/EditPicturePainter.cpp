#include "SkinImages/EditPicturePainter.h"

#include "SkinImages/SkinShapes.h"
#include "SkinImages/SkinStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The swatch's colour area and its frame share one rounded square.
constexpr qreal kSwatchInset = 3;
constexpr qreal kSwatchRadius = 5;

QRectF SwatchArea(QSizeF size)
{
    return QRectF(kSwatchInset, kSwatchInset, size.width() - 2 * kSwatchInset, size.height() - 2 * kSwatchInset);
}

QColor AccentFor(SkinState state)
{
    switch (state)
    {
    case SkinState::Disabled:
        return SkinStyle::DisabledInk();
    case SkinState::Down:
        return SkinStyle::AccentDark();
    default:
        return SkinStyle::Accent();
    }
}

} // namespace

bool EditPicturePainter::Draws(SkinLook look)
{
    switch (look)
    {
    case SkinLook::PickerMark:
    case SkinLook::RemoveBrickItem:
    case SkinLook::DividerPicture:
    case SkinLook::SwatchColourArea:
    case SkinLook::SwatchFrame:
    case SkinLook::SwatchSelection:
    case SkinLook::SwatchHover:
    case SkinLook::GroupAddBricks:
    case SkinLook::GroupRemoveBricks:
    case SkinLook::GroupCreateSubgroup:
    case SkinLook::UnhideButton:
        return true;
    default:
        return false;
    }
}

void EditPicturePainter::Draw(SkinLook look, SkinState state, QSizeF size)
{
    switch (look)
    {
    case SkinLook::PickerMark:
        DrawPickerMark(size);
        return;
    case SkinLook::RemoveBrickItem:
        DrawRemoveBrickItem(size);
        return;
    case SkinLook::DividerPicture:
        DrawDividerPicture(state, size);
        return;
    case SkinLook::GroupAddBricks:
    case SkinLook::GroupRemoveBricks:
    case SkinLook::GroupCreateSubgroup:
        DrawGroupButton(look, state, size);
        return;
    case SkinLook::UnhideButton:
        DrawUnhideButton(state, size);
        return;
    default:
        DrawSwatchPiece(look, size);
        return;
    }
}

// The colour area is light so that the material colour, which tints it,
// shows true; a slightly darker stud gives it the look of a brick's top.
// The frame darkens the area's edge so that white and pale colours keep
// their outline; the two highlights ring the area without covering it.
void EditPicturePainter::DrawSwatchPiece(SkinLook look, QSizeF size)
{
    const QRectF area = SwatchArea(size);
    const QPointF centre = area.center();
    painter.save();
    switch (look)
    {
    case SkinLook::SwatchColourArea:
        SkinShapes::Panel(painter, area, kSwatchRadius, SkinStyle::Surface(), QColor());
        painter.setPen(QPen(QColor(206, 206, 206), 1.4));
        painter.setBrush(QColor(238, 238, 238));
        painter.drawEllipse(centre, 8, 8);
        painter.setPen(SkinShapes::RoundPen(SkinStyle::Surface(), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(centre.x() - 5.5, centre.y() - 5.5, 11, 11), 100 * 16, 70 * 16);
        break;
    case SkinLook::SwatchFrame:
        SkinShapes::Panel(painter, area, kSwatchRadius, Qt::transparent, SkinStyle::WithAlpha(SkinStyle::Shadow(), 90));
        SkinShapes::Panel(painter, area.adjusted(1, 1, -1, -1), kSwatchRadius - 1, Qt::transparent,
                          SkinStyle::WithAlpha(SkinStyle::Surface(), 70));
        break;
    case SkinLook::SwatchSelection:
        painter.setPen(QPen(SkinStyle::Accent(), 2.2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(-1.6, -1.6, 1.6, 1.6), kSwatchRadius + 1.6, kSwatchRadius + 1.6);
        break;
    default:
        painter.fillRect(area.adjusted(1, 1, -1, -1), SkinStyle::WithAlpha(SkinStyle::Surface(), 45));
        painter.setPen(QPen(SkinStyle::WithAlpha(SkinStyle::Accent(), 120), 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(area.adjusted(-1.4, -1.4, 1.4, 1.4), kSwatchRadius + 1.4, kSwatchRadius + 1.4);
        break;
    }
    painter.restore();
}

// "More colours of this brick": three dots of colour on a small white disc.
void EditPicturePainter::DrawPickerMark(QSizeF size)
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    const qreal radius = size.width() / 2 - 0.5;
    SkinShapes::Panel(painter, QRectF(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2), radius,
                      SkinStyle::Surface(), SkinStyle::Border());
    const QColor dots[] = {QColor(214, 64, 56), QColor(236, 184, 40), SkinStyle::Accent()};
    const QPointF places[] = {{0, -3}, {-2.7, 1.6}, {2.7, 1.6}};
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i)
    {
        painter.setBrush(dots[i]);
        painter.drawEllipse(centre + places[i], 2.3, 2.3);
    }
    painter.restore();
}

// The chooser's last cell: the clicked brick taken away.
void EditPicturePainter::DrawRemoveBrickItem(QSizeF size)
{
    const QRectF card(1, 1, size.width() - 2, size.height() - 2);
    SkinShapes::Panel(painter, card, 8, SkinStyle::Background(), SkinStyle::BorderLight());
    SkinShapes::Brick(painter, QRectF(9, 12, 26, 19), SkinStyle::Muted(), SkinStyle::Surface(), 1.8);
    const QPointF badge(34, 33);
    painter.save();
    painter.setPen(QPen(SkinStyle::Surface(), 1.5));
    painter.setBrush(SkinStyle::Danger());
    painter.drawEllipse(badge, 8, 8);
    painter.restore();
    SkinShapes::Cross(painter, badge, 7, SkinStyle::Surface(), 2);
}

// The head of a palette section: a card with two stacked bricks, leaving the
// bottom-right corner to the open-or-closed mark.
void EditPicturePainter::DrawDividerPicture(SkinState state, QSizeF size)
{
    QColor card = SkinStyle::Surface();
    QColor edge = SkinStyle::BorderLight();
    QColor brick(204, 213, 224);
    QColor brickEdge = SkinStyle::Muted();
    switch (state)
    {
    case SkinState::Over:
        card = SkinStyle::AccentTint();
        edge = SkinStyle::Accent();
        brick = QColor(176, 205, 234);
        brickEdge = SkinStyle::Accent();
        break;
    case SkinState::Down:
        card = SkinStyle::AccentPressed();
        edge = SkinStyle::AccentDark();
        brick = SkinStyle::Accent();
        brickEdge = SkinStyle::AccentDark();
        break;
    case SkinState::Disabled:
        card = SkinStyle::DisabledFill();
        brick = SkinStyle::DisabledFill();
        brickEdge = SkinStyle::DisabledInk();
        break;
    case SkinState::Up:
        break;
    }
    SkinShapes::Panel(painter, QRectF(2, 2, size.width() - 4, size.height() - 4), 8, card, edge);
    // The upper brick stands on the lower one, over its right stud.
    SkinShapes::Brick(painter, QRectF(8, 30, 28, 16), brickEdge, brick, 1.5);
    SkinShapes::Brick(painter, QRectF(20, 17.5, 28, 16), brickEdge, brick.lighter(106), 1.5);
}

void EditPicturePainter::DrawGroupButton(SkinLook look, SkinState state, QSizeF size)
{
    const SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
    const QColor accent = AccentFor(state);
    const QRectF body(0, 0, size.width(), size.height());
    SkinShapes::Panel(painter, body, 6, colours.fill, colours.border);
    const QPointF centre = body.center();
    painter.save();
    if (look == SkinLook::GroupCreateSubgroup)
    {
        // A group with a new group below it.
        painter.setPen(SkinShapes::RoundPen(colours.ink, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(centre.x() - 8, centre.y() - 8, 10, 7), 1.5, 1.5);
        painter.drawLine(QPointF(centre.x() - 5, centre.y() - 1), QPointF(centre.x() - 5, centre.y() + 5));
        painter.drawLine(QPointF(centre.x() - 5, centre.y() + 5), QPointF(centre.x() - 1, centre.y() + 5));
        painter.restore();
        SkinShapes::Plus(painter, centre + QPointF(4.5, 5), 7, accent, 2);
        return;
    }
    SkinShapes::Brick(painter, QRectF(centre.x() - 12, centre.y() - 5, 19, 14), colours.ink, QColor(), 1.7);
    painter.restore();
    if (look == SkinLook::GroupAddBricks)
    {
        SkinShapes::Plus(painter, centre + QPointF(9.5, -8.5), 8, accent, 2.2);
        return;
    }
    // Out to the parent group: an arrow leaving the brick upwards to the left.
    painter.save();
    painter.setPen(SkinShapes::RoundPen(accent, 2));
    const QPointF from = centre + QPointF(10.5, -3);
    const QPointF to = centre + QPointF(10.5, -13);
    painter.drawLine(from, to);
    painter.drawLine(to, to + QPointF(-3.5, 3.5));
    painter.drawLine(to, to + QPointF(3.5, 3.5));
    painter.restore();
}

// "Show the hidden bricks again": an open eye on a floating button.
void EditPicturePainter::DrawUnhideButton(SkinState state, QSizeF size)
{
    const SkinShapes::StateColours colours = SkinShapes::ColoursFor(state);
    const QRectF body(4, 3, size.width() - 8, size.height() - 10);
    if (state != SkinState::Down)
        SkinShapes::SoftShadow(painter, body, body.height() / 2, 3, QPointF(0, 1.5), 60);
    SkinShapes::Panel(painter, body, body.height() / 2, colours.fill, colours.border);
    SkinShapes::Eye(painter, body.center(), 28, colours.ink, 2.2, false);
}
