#pragma once

#include "KIVLib/Tools/SelectionTool.h"

namespace VARO {

// A click selects every part of the scene whose main colour is the clicked part's.
class SameColorSelectionTool : public SelectionTool
{
public:
    static constexpr u32 Cursor = 104;

    explicit SameColorSelectionTool(ClickStickTool* clickStickTool);
    ~SameColorSelectionTool() override;
};

} // namespace VARO
