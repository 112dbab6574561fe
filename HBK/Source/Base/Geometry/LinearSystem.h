#pragma once

#include "Base/Geometry/Matrix3D.h"

namespace VARO {

// Solves A · X = B by LU decomposition with partial pivoting: B becomes X = A⁻¹ · B, the
// transform that applied before A gives B, and A its LU factors. False when a pivot is zero.
bool SolveLinearSystem4x4(Matrix3D& a, Matrix3D& b);

} // namespace VARO
