/*
 * Takes the distance from the box's centre to its min corner as radius.
 */
#include "Base/Geometry/Sphere.h"

#include "Base/Geometry/BoundingBox.h"

namespace VARO {

Sphere::Sphere(const BoundingBox& box) : center(box.GetCenter()), radius(Distance(box.min, box.GetCenter()))
{
}

} // namespace VARO
