/*
 * Turns the factory's shared creation arguments into a field of one non-planar kind. The functions
 * hold no state: each picks the values its class takes out of args, leaves the rest unread, and
 * hands back the object from the class's static Create as a base pointer. Only the ball does more,
 * setting flex values on the finished object.
 */
#include "ConnectionFields/ConnectionFieldKindCreators.h"

#include "ConnectionFields/ConnectionFieldAxle.h"
#include "ConnectionFields/ConnectionFieldBall.h"
#include "ConnectionFields/ConnectionFieldFixed.h"
#include "ConnectionFields/ConnectionFieldHinge.h"
#include "ConnectionFields/ConnectionFieldRail.h"
#include "ConnectionFields/ConnectionFieldSlider.h"

namespace VARO {

RefPointer<ConnectionField> CreateHingeConnectionField(const ConnectionFieldFactory::CreateArgs& args)
{
    // Both limit pairs go along whatever hasLimits says; the flag travels beside them, and nothing
    // is filtered here.
    return ConnectionFieldHinge::Create(args.transformation, args.type, args.oriented, args.hasLimits,
                                        args.limitMinimum, args.limitMaximum, args.flippedLimitMinimum,
                                        args.flippedLimitMaximum);
}

RefPointer<ConnectionField> CreateAxleConnectionField(const ConnectionFieldFactory::CreateArgs& args)
{
    return ConnectionFieldAxle::Create(args.transformation, args.type, args.length, args.startCapped,
                                       args.endCapped, args.grabbing, args.requireGrabbing);
}

RefPointer<ConnectionField> CreateBallConnectionField(const ConnectionFieldFactory::CreateArgs& args)
{
    RefPointer<ConnectionFieldBall> ball = ConnectionFieldBall::Create(args.transformation, args.type);
    // Only flexible elements take their flex values from the file.
    if (args.type >= ConnectionFieldBall::FlexibleTypeStart && args.hasFlexAttributes)
    {
        // flexAttributes must hold at least five floats, since indices 0 to 4 are read without a
        // count.
        const float* flex = args.flexAttributes;
        ball->SetFlexAttributes(flex[0], flex[1], flex[2], flex[3], flex[4]);
    }
    return ball;
}

RefPointer<ConnectionField> CreateFixedConnectionField(const ConnectionFieldFactory::CreateArgs& args)
{
    return ConnectionFieldFixed::Create(args.transformation, args.type, args.axes);
}

RefPointer<ConnectionField> CreateRailConnectionField(const ConnectionFieldFactory::CreateArgs& args)
{
    // Rails take no caps: startCapped and endCapped in args have no effect here.
    return ConnectionFieldRail::Create(args.transformation, args.type, args.length);
}

RefPointer<ConnectionField> CreateSliderConnectionField(const ConnectionFieldFactory::CreateArgs& args)
{
    return ConnectionFieldSlider::Create(args.transformation, args.type, args.length, args.startCapped,
                                         args.endCapped);
}

} // namespace VARO
