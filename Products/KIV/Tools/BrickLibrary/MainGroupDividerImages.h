#pragma once

#include "BrickLibrary/MainGroupTable.h"

class QImage;

namespace VARO {

class Directory;

// The divider pictures of the palette's main groups: per group a 128 x 128 sheet of four
// 64 x 64 cells (at rest, under the pointer, pressed, disabled), each a card showing a
// typical member of the group, drawn in the skins' look.
class MainGroupDividerImages
{
public:
    static constexpr int SheetSize = 128;
    static constexpr int CellSize = 64;

    // Writes "<group>.png" for every main group of the table. False when one cannot be
    // written.
    static bool Write(Directory* dividers);
    static QImage Draw(MainGroupTable::Picture picture);
};

} // namespace VARO
