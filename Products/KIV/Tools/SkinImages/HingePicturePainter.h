#pragma once

#include "SkinImages/SkinRegion.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

class QPainter;

// Draws the hinge tools' pictures: the band of the rotation rings, the
// hinge-align markers laid on connection points, and the angle panel with
// its dial pointer and angle buttons.
class HingePicturePainter
{
public:
    explicit HingePicturePainter(QPainter& target) : painter(target) {}

    static bool Draws(SkinLook look);
    void Draw(SkinLook look, SkinState state, QSizeF size);

private:
    void DrawRotationBand(bool selected, QSizeF size);
    void DrawAlignMarker(SkinLook look, QSizeF size);
    void DrawAnglePanel(QSizeF size);
    void DrawDialPointer(SkinState state);
    void DrawAngleButton(SkinLook look, SkinState state, QSizeF size);

    QPainter& painter;
};
