#pragma once

#include "Base/Geometry/Vector2.h"
#include "Base/Object.h"
#include "Base/RefPointer.h"
#include "Base/String.h"

#include <memory>

namespace VARO {

// A mouse-cursor picture of the desktop: one of the system's shapes, or a
// picture file with its hot spot. A window shows it over its content
// (Window::SetNativeCursor).
class NativeCursor : public virtual Object
{
public:
    enum class SystemShape
    {
        Arrow,
        PointingHand,
        OpenHand,
        ClosedHand,
        ResizeUpDown,
        ResizeLeftRight,
    };

    ~NativeCursor() override;

    static RefPointer<NativeCursor> CreateSystem(SystemShape shape);
    // Null when the picture cannot be read. The hot spot is in pixels from
    // the picture's top-left corner.
    static RefPointer<NativeCursor> CreateFromImage(const String& nativePath, const Vector2& hotSpot);

    bool IsSystem() const { return !image; }
    SystemShape GetSystemShape() const { return shape; }
    const String& GetImagePath() const { return imagePath; }
    const Vector2& GetHotSpot() const { return hotSpot; }

    // Platform layer only: the picture, kept once it was read.
    struct Image;
    const Image* GetImage() const { return image.get(); }

private:
    NativeCursor();

    SystemShape shape = SystemShape::Arrow;
    String imagePath;
    Vector2 hotSpot;
    std::unique_ptr<Image> image;
};

} // namespace VARO
