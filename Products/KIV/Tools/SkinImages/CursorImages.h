#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

#include <vector>

// The cursor pictures the application makes its image cursors from, with the
// hot spot each is made with. They lie in the resources folder.
class CursorImages
{
public:
    enum class Badge
    {
        None,
        Plus,
        Link,
        ColourDrop,
        Brick,
        ColourBrick,
        Rotate,
        Copy,
        Paint,
        Delete,
        Pipette,
        Star,
        AlignOne,
        AlignTwo,
        Hidden
    };

    struct Cursor
    {
        const char* file;
        QPoint hotSpot;
        bool diagonalResize; // the two resize arrows; all others are the pointer with a badge
        bool rising;         // resize arrow from bottom-left to top-right
        Badge badge;
    };

    static const std::vector<Cursor>& Cursors();
    static QImage Draw(const Cursor& cursor);
};
