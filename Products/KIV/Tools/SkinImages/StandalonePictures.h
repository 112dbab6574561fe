#pragma once

#include <QImage>

// The pictures that are not cut from a sheet: the start screen, its
// safe-mode background, the model placeholder and the key hint by the cursor.
class StandalonePictures
{
public:
    // 648 by 488: the title and a small stack of bricks, leaving room for
    // the status line at y 100, the transfer texts right of x 450 and the
    // progress bar at y 380.
    static QImage StartScreen();
    // A quiet hatch, stretched over the whole window in safe mode.
    static QImage SafeTile();
    // Two 64 by 64 pieces side by side: loading at x 0, failed at x 64.
    static QImage ModelCaching();
    // The arrow keys that turn a carried brick, right of and below the
    // closed hand, whose corner the picture's top-left corner shares.
    static QImage ReorientationKeys();
};
