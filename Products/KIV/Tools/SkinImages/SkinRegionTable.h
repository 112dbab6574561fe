#pragma once

#include "SkinImages/SkinRegion.h"

#include <vector>

// The one table of every named region of the skin sheets, at the pixel
// positions the controls cut them from. The sheets and the image
// descriptions are both written from it.
class SkinRegionTable
{
public:
    static const std::vector<SkinSheetInfo>& Sheets();
    static const SkinSheetInfo& Sheet(SkinSheet sheet);
    // In drawing order: a region listed later may paint over an earlier one
    // (the pane grips are a strip of the pane tab's picture).
    static const std::vector<SkinRegion>& Regions();
};
