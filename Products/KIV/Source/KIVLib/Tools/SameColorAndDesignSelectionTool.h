#pragma once

#include "KIVLib/Tools/SelectionTool.h"

namespace VARO {

// A click selects every part of the scene of the clicked part's design and main colour.
class SameColorAndDesignSelectionTool : public SelectionTool
{
public:
    static constexpr u32 Cursor = 106;

    explicit SameColorAndDesignSelectionTool(ClickStickTool* clickStickTool);
    ~SameColorAndDesignSelectionTool() override;
};

} // namespace VARO
