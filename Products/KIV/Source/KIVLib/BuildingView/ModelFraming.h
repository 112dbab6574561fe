#pragma once

#include "Base/Geometry/Sphere.h"
#include "Base/Types.h"

#include <map>
#include <utility>
#include <vector>

namespace VARO {

class CameraFit;
class Primitive;
class PrimitiveElement;
class Scene;

// Shows a camera fit every corner of a scene's collision volumes (grown by a margin) and of
// its bricks' drawn geometry: the collision volumes leave out studs and other details that
// stand out of a brick. An element whose whole reach lies within the sides the fit has been
// pushed to cannot push them further, so after the outermost elements only those on the
// model's outside are visited point by point; the fit ends as if every point had been shown.
class ModelFraming
{
public:
    explicit ModelFraming(float grownBy) : margin(grownBy) {}

    // False when the scene shows no collision volume; the fit may have been shown drawn
    // corners then, and is not to be applied.
    bool Fit(const Scene& scene, CameraFit& fit);

    // Elements shown point by point by the last Fit.
    u32 GetVisitedElementCount() const { return visitedElements; }

private:
    struct Placed
    {
        const PrimitiveElement* element;
        Sphere reach;
        bool visited;
    };

    // A sphere in the element's own frame round all it may show, whatever its studs' state;
    // a negative radius when it shows nothing. One per part design and bone.
    const Sphere& GetLocalReach(const PrimitiveElement& element);
    Sphere MeasureLocalReach(const PrimitiveElement& element) const;
    void Visit(Placed& placed, CameraFit& fit);

    float margin;
    std::map<std::pair<const Primitive*, u32>, Sphere> localReaches;
    // Neighbouring elements are mostly of one design.
    std::pair<const Primitive*, u32> lastKey{nullptr, 0};
    const Sphere* lastReach = nullptr;
    std::vector<Placed> placedElements;
    u32 volumePoints = 0;
    u32 visitedElements = 0;
};

} // namespace VARO
