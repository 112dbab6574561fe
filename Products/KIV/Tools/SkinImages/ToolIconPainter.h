#pragma once

#include "SkinImages/SkinRegion.h"

#include <QColor>
#include <QPointF>
#include <QSizeF>

class QPainter;
class QPainterPath;

// Draws the edit mode's tool buttons and its document buttons: a flat button
// whose picture says what the tool or the command does. The six selection tools share the pointer and differ by the
// mark beside it, as their cursors do. A current tool shows the down look, so
// that look is the strongest: the accent filled, the picture white.
class ToolIconPainter
{
public:
    explicit ToolIconPainter(QPainter& target) : painter(target) {}

    static bool Draws(SkinLook look);
    void Draw(SkinLook look, SkinState state, QSizeF size);

private:
    void DrawBackground(SkinState state, QSizeF size);
    void DrawGlyph(SkinLook look);
    // A rim in the background's colour round a path, so that a glyph drawn
    // over another one stays apart from it.
    void Halo(const QPainterPath& path, qreal width);

    void Pointer(QPointF tip, qreal scale);
    void SelectionMark(SkinLook look, QPointF centre);
    void Hinge();
    void HingeAlign();
    void StringPull();
    void ClickPull();
    void Clone();
    void ColourPicker();
    void PaintBucket();
    void Delete();
    void Material();
    void Decoration();
    void Move();
    void NewDocument();
    void OpenDocument();
    void SaveDocument();
    // Undo's arrow turns back to the left; redo's is its mirror image.
    void UndoArrow(bool redo);

    QPainter& painter;
    QColor ink;
    QColor accent;
    QColor background; // invalid where the button shows no panel
};
