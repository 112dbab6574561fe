#pragma once

#include "Base/RefPointer.h"
#include "ConnectionFields/ConnectionFieldFactory.h"

namespace VARO {

class ConnectionField;

// One creation function per non-planar kind, called by ConnectionFieldFactory. Each kind's
// own source file defines its function, calling that class's Create with the values of
// args it takes; null when the class refuses them.
RefPointer<ConnectionField> CreateHingeConnectionField(const ConnectionFieldFactory::CreateArgs& args);
RefPointer<ConnectionField> CreateAxleConnectionField(const ConnectionFieldFactory::CreateArgs& args);
RefPointer<ConnectionField> CreateBallConnectionField(const ConnectionFieldFactory::CreateArgs& args);
RefPointer<ConnectionField> CreateFixedConnectionField(const ConnectionFieldFactory::CreateArgs& args);
RefPointer<ConnectionField> CreateRailConnectionField(const ConnectionFieldFactory::CreateArgs& args);
RefPointer<ConnectionField> CreateSliderConnectionField(const ConnectionFieldFactory::CreateArgs& args);

} // namespace VARO
