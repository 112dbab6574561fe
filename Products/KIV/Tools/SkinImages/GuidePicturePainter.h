#pragma once

#include "SkinImages/SkinRegion.h"

#include <QSizeF>

class QPainter;

// Draws the building guide's pictures: the four quadrants of the part-picture
// frame, the pieces of the sub-assembly preview's frame with the plain
// backgrounds of its two pictures, and the step slider's track.
class GuidePicturePainter
{
public:
    explicit GuidePicturePainter(QPainter& target) : painter(target) {}

    static bool Draws(SkinLook look);
    void Draw(SkinLook look, QSizeF size);

private:
    void DrawPartsQuadrant(int column, int row);
    void DrawPreviewTop(QSizeF size);
    void DrawPreviewMiddle(QSizeF size);
    void DrawPreviewBottom(QSizeF size);
    void DrawSliderTrack(QSizeF size);

    QPainter& painter;
};
