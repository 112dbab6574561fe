#pragma once

#include "Base/BasicMap.h"
#include "Base/Less.h"
#include "Base/Notifier.h"
#include "Base/RefPointer.h"
#include "Base/String.h"
#include "KIVLib/Widgets/KIVCursorObserver.h"
#include "Platform/Qt/NativeCursor.h"
#include "UI/RenderCursor.h"

namespace VARO {

class Window;

// The application's cursor: it draws nothing itself but shows, for every
// shape number, a cursor of the desktop (a system shape or a picture from the
// resources folder) over the window. Shape 0 shows no cursor at all.
class KIVCursor : public RenderCursor, public NotifierT<KIVCursor, KIVCursorObserver>
{
    using CursorObservers = NotifierT<KIVCursor, KIVCursorObserver>;

public:
    static constexpr u32 kNone = 0;
    static constexpr u32 kPointer = 1;
    static constexpr u32 kOpenHand = 100;
    static constexpr u32 kClosedHand = 101;

    explicit KIVCursor(ControlManager* owner);
    ~KIVCursor() override;

    void FinalRelease() override;

    using CursorObservers::AddObserver;
    using CursorObservers::GetObserverCount;
    using CursorObservers::RemoveObserver;
    using RenderCursor::AddObserver;
    using RenderCursor::GetObserverCount;
    using RenderCursor::RemoveObserver;

    // The names of the shapes from 100 on, as scripts know them.
    static const char* GetShapeName(u32 shape);

    // Fills the shape table with the pictures of the resources folder.
    bool OnCreate() override;
    // The same with the pictures of `nativeFolder`.
    bool OnCreate(const String& nativeFolder);
    // Makes this the control manager's cursor and shows the current shape;
    // false when the manager refuses it.
    bool ActivateCursor();
    void Activate() override { ActivateCursor(); }

    void SetVisible(bool visible) override;
    bool IsCursorVisible() const { return visible; }
    u32 GetShape() const { return shape; }
    // False, nothing changed, for a shape without an entry (0 always has one:
    // no cursor).
    bool SelectShape(u32 newShape);
    void SetShape(u32 newShape) override { SelectShape(newShape); }
    void SetShape(u32 newShape, u32 /*flag*/) override { SelectShape(newShape); }

    // The desktop cursor of a shape: null for the arrow (also a picture that
    // could not be read); false when the shape has no entry.
    bool GetNativeCursor(u32 forShape, RefPointer<NativeCursor>& cursor) const;

private:
    Window* GetWindow() const;
    void ShowShape(u32 forShape);

    bool visible = true;
    u32 shape = kPointer;
    BasicMap<u32, RefPointer<NativeCursor>, Less<u32>> cursors;
};

} // namespace VARO
