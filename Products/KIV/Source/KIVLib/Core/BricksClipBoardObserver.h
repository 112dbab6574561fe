#pragma once

#include "Base/Notifier.h"

namespace VARO {

class BricksClipBoard;

// Hears of every change of the brick clipboard; attached to one clipboard at a time.
class BricksClipBoardObserver : public Observer<BricksClipBoard, BricksClipBoardObserver>
{
public:
    ~BricksClipBoardObserver() override = default;

    virtual void OnClipBoardChanged(bool /*empty*/) {}
};

} // namespace VARO
