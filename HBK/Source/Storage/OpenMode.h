#pragma once

#include "Base/Types.h"

namespace VARO {

// How a file is opened and what other handles may do meanwhile.
using OpenMode = u8;

constexpr OpenMode ModeRead = 0x01;
constexpr OpenMode ModeWrite = 0x02;
constexpr OpenMode ModeShareRead = 0x04;
constexpr OpenMode ModeShareWrite = 0x08;

} // namespace VARO
