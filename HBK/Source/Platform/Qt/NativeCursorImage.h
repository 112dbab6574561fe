#pragma once

#include "Platform/Qt/NativeCursor.h"

#include <QCursor>
#include <QImage>

namespace VARO {

// The picture of an image cursor. Platform layer only.
struct NativeCursor::Image
{
    QImage picture;
};

// The Qt cursor that shows `cursor`; the arrow for null.
QCursor ToQCursor(const NativeCursor* cursor);

} // namespace VARO
