#pragma once

#include "KIVLib/Tools/SelectionTool.h"

namespace VARO {

// A click selects the whole assembly of the clicked part: every part joined to it by any
// connection, hinges included.
class ConnectedSelectionTool : public SelectionTool
{
public:
    static constexpr u32 Cursor = 103;

    explicit ConnectedSelectionTool(ClickStickTool* clickStickTool);
    ~ConnectedSelectionTool() override;
};

} // namespace VARO
