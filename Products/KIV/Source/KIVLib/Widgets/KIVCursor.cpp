/*
 * Maps shape numbers to desktop cursors and shows the chosen one on the control manager's window.
 * OnCreate fills the map from a table of system shapes and a table of image files, and has to run
 * before SelectShape can change to a shape other than 0. SelectShape looks the number up, updates
 * the window, stores the shape and tells the observers, while ActivateCursor makes this the
 * manager's cursor and applies the current shape. Visibility is stored apart from the shape, so a
 * hidden cursor stays hidden when the shape changes.
 */
#include "KIVLib/Widgets/KIVCursor.h"

#include "Platform/Qt/SpecialDirectories.h"
#include "Platform/Qt/Window.h"
#include "UI/ControlManager.h"

namespace VARO {

namespace {

using SystemShape = NativeCursor::SystemShape;

constexpr u32 kResourcesFolder = 8;

struct SystemEntry
{
    u32 shape;
    SystemShape system;
};

// Numbers 14 and 15 are left out because kImageCursors supplies them. No number stands in both
// tables, so neither loop in OnCreate overwrites an entry of the other.
const SystemEntry kSystemCursors[] = {
    {1, SystemShape::Arrow},
    {2, SystemShape::PointingHand},
    {3, SystemShape::PointingHand},
    {4, SystemShape::OpenHand},
    {5, SystemShape::ClosedHand},
    {6, SystemShape::OpenHand},
    {7, SystemShape::OpenHand},
    {8, SystemShape::Arrow},
    {9, SystemShape::Arrow},
    {10, SystemShape::ResizeUpDown},
    {11, SystemShape::ResizeUpDown},
    {12, SystemShape::ResizeLeftRight},
    {13, SystemShape::ResizeLeftRight},
    {16, SystemShape::Arrow},
    {17, SystemShape::Arrow},
    {100, SystemShape::OpenHand},
    {101, SystemShape::ClosedHand},
};

struct ImageEntry
{
    u32 shape;
    const char* file;
    // Used for both x and y, so 12 means the point (12, 12) of the picture.
    float hotSpot;
};

const ImageEntry kImageCursors[] = {
    {14, "CursorPC_SizeL.png", 12.0f},           {15, "CursorPC_SizeR.png", 12.0f},
    {102, "CursorMAC_MultipleSlct.png", 0.0f},   {103, "CursorMAC_ConnectSlct.png", 0.0f},
    {104, "CursorMAC_ColorSlct.png", 0.0f},      {105, "CursorMAC_ShapeSlct.png", 0.0f},
    {106, "CursorMAC_ColorShapeSlct.png", 0.0f}, {107, "CursorMAC_Rotate.png", 0.0f},
    {108, "CursorMAC_Copy.png", 0.0f},           {109, "CursorMAC_Paint.png", 0.0f},
    {110, "CursorMAC_Delete.png", 0.0f},         {111, "CursorMAC_ColorPicker.png", 0.0f},
    {112, "CursorMAC_Deco.png", 0.0f},           {113, "CursorMAC_H-Align1.png", 0.0f},
    {114, "CursorMAC_H-Align2.png", 0.0f},       {115, "CursorMAC_Hide.png", 0.0f},
};

// The order matters: GetShapeName indexes this list with the shape number less 100, so shape 107
// is entry 7, "hinge".
const char* const kShapeNames[] = {
    "openHand",
    "closedHand",
    "selectMultiple",
    "selectConnected",
    "selectSameColor",
    "selectSameShape",
    "selectSameColorAndShape",
    "hinge",
    "clone",
    "paint",
    "deletePointer",
    "colorPicker",
    "decoration",
    "hingeAlign",
    "hingeAlign2",
    "hide",
};

} // namespace

KIVCursor::KIVCursor(ControlManager* owner) : RenderCursor(owner) {}

KIVCursor::~KIVCursor() = default;

void KIVCursor::FinalRelease()
{
    CursorObservers::FinalRelease();
    RenderCursor::FinalRelease();
}

const char* KIVCursor::GetShapeName(u32 forShape)
{
    const u32 count = sizeof(kShapeNames) / sizeof(kShapeNames[0]);
    // Shapes 100 to 115 have a name. Shape 116 gives index 16, which is not below the count of 16,
    // and numbers under 100 already fail the first test.
    return forShape >= kOpenHand && forShape - kOpenHand < count ? kShapeNames[forShape - kOpenHand]
                                                                 : nullptr;
}

bool KIVCursor::OnCreate()
{
    return OnCreate(SpecialDirectories::GetNativePath(kResourcesFolder, true));
}

bool KIVCursor::OnCreate(const String& nativeFolder)
{
    if (!RenderCursor::OnCreate())
        return false;
    cursors.Clear();
    for (const SystemEntry& entry : kSystemCursors)
        cursors[entry.shape] = NativeCursor::CreateSystem(entry.system);
    for (const ImageEntry& entry : kImageCursors)
    {
        String path(nativeFolder);
        path += "/";
        path += entry.file;
        // A picture that cannot be read leaves the entry empty: the arrow shows.
        cursors[entry.shape] = NativeCursor::CreateFromImage(path, Vector2(entry.hotSpot, entry.hotSpot));
    }
    // Unreadable pictures do not make creation fail; only the base class's step can.
    return true;
}

bool KIVCursor::ActivateCursor()
{
    ControlManager* owner = GetManager();
    if (!owner || !owner->SetCursor(this))
        return false;
    if (Window* window = GetWindow())
    {
        RefPointer<NativeCursor> native;
        if (GetNativeCursor(shape, native))
            window->SetNativeCursor(native.Get());
        window->SetCursorVisible(visible);
    }
    return true;
}

void KIVCursor::SetVisible(bool newVisible)
{
    visible = newVisible;
    // Shape 0 keeps the cursor hidden whatever is asked for. The wish is stored all the same and
    // takes effect when another shape is selected.
    if (Window* window = GetWindow())
        window->SetCursorVisible(shape != kNone && visible);
}

bool KIVCursor::SelectShape(u32 newShape)
{
    // Selecting the current shape again succeeds without touching the window or calling the
    // observers.
    if (newShape == shape)
        return true;
    if (newShape != kNone)
    {
        RefPointer<NativeCursor> native;
        // The lookup comes before any change, so an unknown number leaves window, shape and
        // observers as they were.
        if (!GetNativeCursor(newShape, native))
            return false;
        // Without a window the shape is still stored and reported below, and ActivateCursor can
        // show it later.
        if (Window* window = GetWindow())
        {
            window->SetNativeCursor(native.Get());
            window->SetCursorVisible(visible);
        }
    }
    else if (Window* window = GetWindow())
        window->SetCursorVisible(false);
    // Stored before the observers are called, so one that asks GetShape gets the new number.
    shape = newShape;
    CursorObservers::ForEachObserver(
        [newShape](KIVCursorObserver* observer) { observer->OnCursorShapeChanged(newShape); });
    return true;
}

bool KIVCursor::GetNativeCursor(u32 forShape, RefPointer<NativeCursor>& cursor) const
{
    const RefPointer<NativeCursor>* found = cursors.Lookup(forShape);
    if (!found)
        return false;
    cursor = *found;
    return true;
}

Window* KIVCursor::GetWindow() const
{
    // The window is asked for at each use rather than kept, so it is the manager's current one;
    // callers skip their window work on null.
    ControlManager* owner = GetManager();
    return owner ? owner->GetWindow() : nullptr;
}

} // namespace VARO
