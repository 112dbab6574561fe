#pragma once

#include "Base/AString.h"
#include "Base/Types.h"

namespace VARO {

class Path;

// The thumbnail of a model file: the picture a QBZ container stores beside its model,
// unchanged. A plain QBZML file has none.
class QbzThumbnail
{
public:
    // A file manager starts many thumbnailers at once: a picture beyond these is refused
    // rather than handed on.
    static constexpr u64 MaximumBytes = 8u << 20;
    static constexpr u32 MaximumSide = 2048;

    // False for a plain file, a container without the picture, or a picture that is not
    // a PNG within the limits.
    static bool Read(const Path& file, AString& png);

    // Starts with the PNG signature and a header chunk whose width and height lie in
    // 1..MaximumSide, and holds at most MaximumBytes.
    static bool IsAcceptablePNG(const AString& bytes);
};

} // namespace VARO
