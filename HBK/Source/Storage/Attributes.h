#pragma once

#include "Base/Types.h"

namespace VARO {

// Flags describing a directory element.
using Attributes = u8;

constexpr Attributes AttributeDirectory = 0x01;
constexpr Attributes AttributeReadable = 0x02;
constexpr Attributes AttributeWritable = 0x04;
constexpr Attributes AttributeRemovable = 0x08;
// Stored and copied, never tested.
constexpr Attributes AttributeCarried = 0x10;
constexpr Attributes AttributeExecutable = 0x20;

} // namespace VARO
