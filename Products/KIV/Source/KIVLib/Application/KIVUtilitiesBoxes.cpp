/*
 * Both queries ignore the brick or part and the flag, and answer with a default-constructed
 * matrix.
 */
#include "KIVLib/Application/KIVUtilities.h"

namespace VARO {

void KIVUtilities::GetBoundingBoxMatrix(Brick*, Matrix3D& matrix, bool)
{
    matrix = Matrix3D();
}

void KIVUtilities::GetPartBoundingBoxMatrix(Part*, Matrix3D& matrix, bool)
{
    matrix = Matrix3D();
}

} // namespace VARO
