#pragma once

#include "SkinImages/SkinRegion.h"

#include <QImage>

#include <vector>

// The buttons of the building view's camera control, one column per button (turn left, turn
// right, turn up, turn down, zoom in, zoom out, frame the model) and one row per state (up,
// over, down, disabled). Every button is 28 pixels square and stands 30 pixels from the next,
// one pixel in from the sheet's edge.
class CameraControlPicture
{
public:
    static constexpr int ButtonSize = 28;
    static constexpr int Pitch = 30;
    static constexpr int ButtonCount = 7;
    static constexpr int StateCount = 4;

    static QImage Draw();
    // The picture's entry in the image descriptions, and one region per button and state
    // ("turnLeft.up", "reset.disabled"), so that layouts may name it.
    static SkinSheetInfo Sheet();
    static std::vector<SkinRegion> Regions();
};
