#pragma once

namespace VARO {

// The tolerance of every geometric comparison. Each comparison states whether
// it is inclusive (equality, <=) or strict (near zero, <).
inline constexpr float GeometryTolerance = 1e-5f;

} // namespace VARO
