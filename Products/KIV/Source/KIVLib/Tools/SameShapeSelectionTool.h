#pragma once

#include "KIVLib/Tools/SelectionTool.h"

namespace VARO {

// A click selects every part of the scene of the clicked part's design, in any colour.
class SameShapeSelectionTool : public SelectionTool
{
public:
    static constexpr u32 Cursor = 105;

    explicit SameShapeSelectionTool(ClickStickTool* clickStickTool);
    ~SameShapeSelectionTool() override;
};

} // namespace VARO
