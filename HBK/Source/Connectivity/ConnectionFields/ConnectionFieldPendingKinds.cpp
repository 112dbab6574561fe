// Kinds whose field classes are not built yet create nothing. Each definition here goes
// away when its kind's source file defines the function instead.

#include "Connectivity/ConnectionFields/ConnectionFieldKindCreators.h"

namespace VARO {

RefPointer<ConnectionField> CreateHingeConnectionField(const ConnectionFieldFactory::CreateArgs&)
{
    return nullptr;
}

RefPointer<ConnectionField> CreateAxleConnectionField(const ConnectionFieldFactory::CreateArgs&)
{
    return nullptr;
}

RefPointer<ConnectionField> CreateBallConnectionField(const ConnectionFieldFactory::CreateArgs&)
{
    return nullptr;
}

RefPointer<ConnectionField> CreateFixedConnectionField(const ConnectionFieldFactory::CreateArgs&)
{
    return nullptr;
}

RefPointer<ConnectionField> CreateRailConnectionField(const ConnectionFieldFactory::CreateArgs&)
{
    return nullptr;
}

RefPointer<ConnectionField> CreateSliderConnectionField(const ConnectionFieldFactory::CreateArgs&)
{
    return nullptr;
}

} // namespace VARO
