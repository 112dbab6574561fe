#pragma once

namespace VARO {

class PrimitiveElement;

// Before a pull: hands the element's connections that the pull may break to its scene,
// which drops those whose fields no longer meet. The joints that hold a flexible part
// together stay out.
void UpdatePulledElementConnections(PrimitiveElement* element);

} // namespace VARO
