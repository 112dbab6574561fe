/*
 * Builds cursor objects from a system shape or a picture file, and turns them into Qt cursors.
 * Both factories fill a fresh object, so a picture that cannot be read leaves nothing half made.
 * ToQCursor asks for the picture first and looks at the shape only without one, because an image
 * cursor keeps the default Arrow shape.
 */
#include "Platform/Qt/NativeCursor.h"

#include "Platform/Qt/ImageReaderFormat.h"
#include "Platform/Qt/NativeCursorImage.h"
#include "Platform/Qt/QtStrings.h"

#include <QImageReader>
#include <QPixmap>

namespace VARO {

NativeCursor::NativeCursor() = default;

NativeCursor::~NativeCursor() = default;

RefPointer<NativeCursor> NativeCursor::CreateSystem(SystemShape systemShape)
{
    RefPointer<NativeCursor> cursor(new NativeCursor());
    cursor->shape = systemShape;
    return cursor;
}

RefPointer<NativeCursor> NativeCursor::CreateFromImage(const String& nativePath, const Vector2& spot)
{
    QImageReader reader(ToQString(nativePath));
    // peek leaves the bytes in the device, so the reader still decodes from the start of the file.
    // If the file does not open, no format is chosen here and the read below decides the result.
    if (QIODevice* file = reader.device(); file != nullptr && file->open(QIODevice::ReadOnly))
        ImageReaderFormat::Choose(reader, file->peek(ImageReaderFormat::kHeadSize));
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return nullptr;
    RefPointer<NativeCursor> cursor(new NativeCursor());
    cursor->imagePath = nativePath;
    cursor->hotSpot = spot;
    cursor->image = std::make_unique<Image>(Image{std::move(picture)});
    return cursor;
}

QCursor ToQCursor(const NativeCursor* cursor)
{
    if (cursor == nullptr)
        return QCursor(Qt::ArrowCursor);
    if (const NativeCursor::Image* image = cursor->GetImage())
    {
        const Vector2& spot = cursor->GetHotSpot();
        // The casts drop the fraction, so a hot spot of (7.9, 3.2) becomes pixel (7, 3).
        return QCursor(QPixmap::fromImage(image->picture), static_cast<int>(spot.x),
                       static_cast<int>(spot.y));
    }
    switch (cursor->GetSystemShape())
    {
    case NativeCursor::SystemShape::PointingHand:
        return QCursor(Qt::PointingHandCursor);
    case NativeCursor::SystemShape::OpenHand:
        return QCursor(Qt::OpenHandCursor);
    case NativeCursor::SystemShape::ClosedHand:
        return QCursor(Qt::ClosedHandCursor);
    case NativeCursor::SystemShape::ResizeUpDown:
        return QCursor(Qt::SizeVerCursor);
    case NativeCursor::SystemShape::ResizeLeftRight:
        return QCursor(Qt::SizeHorCursor);
    // Arrow shares the return after the switch, which also catches a value outside the enum.
    case NativeCursor::SystemShape::Arrow:
        break;
    }
    return QCursor(Qt::ArrowCursor);
}

} // namespace VARO
