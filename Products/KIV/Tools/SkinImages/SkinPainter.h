/*
 * Declares a painter that turns one SkinRegion, a named pixel rectangle with a look and a state,
 * into drawing on a QPainter supplied by the caller. Draw is the public way in; the private
 * methods split the work by kind of picture. Most of them are handed a size instead of the
 * region's rectangle, so they are not told where on the sheet the picture lies.
 */
#pragma once

#include "SkinImages/SkinRegion.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

class QPainter;

// Draws one region of a skin sheet in its look. Every drawing stays inside
// the region's rectangle; what a stretchable piece shows is uniform along
// the axis the controls stretch it.
class SkinPainter
{
public:
    explicit SkinPainter(QPainter& target) : painter(target) {}

    void Draw(const SkinRegion& region);

private:
    void DrawLook(SkinLook look, SkinState state, QSizeF size);
    // Takes the whole region, unlike its siblings, so the rectangle's position and the name are at
    // hand as well as the size.
    void DrawWindowFrame(const SkinRegion& region);
    void DrawCaptionButton(SkinLook look, SkinState state, QSizeF size);
    void DrawPushButton(SkinState state, QSizeF size);
    void DrawFloatingPanel(const QRectF& panel, qreal radius, qreal blur);
    void DrawDropDownField(QSizeF size);
    void DrawDropDownArrow(SkinState state, QSizeF size);
    void DrawSliderTrack(bool ticked, SkinState state, QSizeF size);
    void DrawSliderThumb(SkinState state, QSizeF size);
    void DrawRoundButton(SkinLook look, SkinState state, QSizeF size);
    void DrawProgressTrack(QSizeF size);
    void DrawProgressFill(QSizeF size);
    // The two flags together tell the four pane tab looks of SkinLook apart, while the state
    // carries hover and press.
    void DrawPaneTab(bool rightSide, bool toggled, SkinState state, QSizeF size);
    void DrawPaneGrip(bool rightSide, QSizeF size);
    void DrawCard(bool highlighted, qreal radius, QSizeF size);
    void DrawFlexMarker(QSizeF size);
    void DrawDeleteButton(SkinState state, QSizeF size);
    void DrawGroupBox(QSizeF size);
    void DrawDisclosure(bool expanded, SkinState state, QSizeF size);
    void DrawAlertIcon(SkinLook look, QSizeF size);
    void DrawProgressIcon(QSizeF size);
    void DrawCheckBox(bool checked, SkinState state, QSizeF size);
    void DrawRestartIcon(QSizeF size);
    void DrawDialogSeparator(QSizeF size);
    void DrawBadge(bool negative, QSizeF size);
    void DrawCell(SkinLook look, QSizeF size);
    void DrawDividerMark(bool on, QSizeF size);
    void DrawScrollTab(bool vertical, QSizeF size);
    void DrawScrollTrack(bool vertical, QSizeF size);
    void DrawScrollButton(SkinLook look, SkinState state, QSizeF size);
    void DrawToolbarFrame(QSizeF size);
    void DrawToolButton(SkinLook look, SkinState state, QSizeF size);
    void DrawRemoveFilterButton(SkinState state, QSizeF size);
    void DrawFunnel(QPointF centre, qreal height, const QColor& ink);
    void DrawEditorPicture(SkinLook look, SkinState state, QSizeF size);

    // Held by reference and not owned: the QPainter given to the constructor must outlive this
    // object.
    QPainter& painter;
};
