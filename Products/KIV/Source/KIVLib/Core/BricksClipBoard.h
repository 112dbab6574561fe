#pragma once

#include "Base/BasicArray.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/Core/BricksClipBoardObserver.h"

namespace VARO {

// The edit mode's own clipboard: records of the bricks the last cut or copy took, kept
// until the next one. Records, not scene bricks, so that what the model does afterwards
// never reaches the clipboard. It never touches the desktop's clipboard. Main thread only.
class BricksClipBoard : public Notifier<BricksClipBoardObserver>
{
public:
    using Content = BasicArray<RefPointer<PrimitiveElementBrick>>;

    BricksClipBoard() = default;
    ~BricksClipBoard() override;

    // Replaces the content, in the order given, and tells every observer.
    void SetContent(const Content& bricks);
    void Clear();

    const Content& GetContent() const { return content; }
    bool IsEmpty() const { return content.IsEmpty(); }

private:
    void NotifyChanged();

    Content content;
};

} // namespace VARO
