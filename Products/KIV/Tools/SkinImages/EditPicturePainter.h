#pragma once

#include "SkinImages/SkinRegion.h"

#include <QSizeF>

class QPainter;

// Draws the edit screen's smaller pictures: the colour swatch's pieces, the
// palette's colour mark and default main-group picture, the paint chooser's
// remove item, the group tree's buttons and the hide tool's show-all button.
class EditPicturePainter
{
public:
    explicit EditPicturePainter(QPainter& target) : painter(target) {}

    static bool Draws(SkinLook look);
    void Draw(SkinLook look, SkinState state, QSizeF size);

private:
    void DrawSwatchPiece(SkinLook look, QSizeF size);
    void DrawPickerMark(QSizeF size);
    void DrawRemoveBrickItem(QSizeF size);
    void DrawDividerPicture(SkinState state, QSizeF size);
    void DrawGroupButton(SkinLook look, SkinState state, QSizeF size);
    void DrawUnhideButton(SkinState state, QSizeF size);

    QPainter& painter;
};
