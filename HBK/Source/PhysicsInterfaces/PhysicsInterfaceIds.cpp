/*
 * Gives each physics interface the identifier by which QueryInterface recognises it. A call to
 * GetInterfaceId parses the interface's text once through InterfaceId::FromText and from then on
 * returns a reference to the same stored bytes. AnswerInterface compares a requested identifier
 * with these bytes before it hands out a pointer. Because nothing is filled before its first use,
 * code that runs during static initialisation can ask for an identifier without depending on the
 * order in which source files are initialised.
 */
#include "PhysicsInterfaces/AnchorPhysicsSolver.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverAnchor.h"
#include "PhysicsInterfaces/AnchorPhysicsSolverCallback.h"
#include "PhysicsInterfaces/AnimatePhysicsSolver.h"
#include "PhysicsInterfaces/BrickPhysics.h"
#include "PhysicsInterfaces/KitInterfaceIds.h"
#include "PhysicsInterfaces/MoveTogetherPhysicsSolver.h"
#include "PhysicsInterfaces/PhysicsBallConnection.h"
#include "PhysicsInterfaces/PhysicsFreeConnection.h"
#include "PhysicsInterfaces/PhysicsGeometryBox.h"
#include "PhysicsInterfaces/PhysicsGeometryCapsule.h"
#include "PhysicsInterfaces/PhysicsGeometryConfigable.h"
#include "PhysicsInterfaces/PhysicsGeometryCylinder.h"
#include "PhysicsInterfaces/PhysicsGeometrySampledHeightField.h"
#include "PhysicsInterfaces/PhysicsGeometrySphere.h"
#include "PhysicsInterfaces/PhysicsHingeConnection.h"
#include "PhysicsInterfaces/PhysicsPrimitiveElement.h"
#include "PhysicsInterfaces/PhysicsRigidElement.h"
#include "PhysicsInterfaces/PhysicsScene.h"
#include "PhysicsInterfaces/PhysicsSceneDebugInfo.h"
#include "PhysicsInterfaces/PhysicsSceneryElement.h"
#include "PhysicsInterfaces/PhysicsSlideHingeConnection.h"
#include "PhysicsInterfaces/PhysicsSnapshot.h"

// Every identifier lives in a function-local static, filled on first use from any thread.
namespace VARO {

// Each text must be unique. QueryInterface passes its result through a void pointer, so if two
// interfaces shared an identifier, a caller could receive one and use it as the other without any
// compiler error. Some texts differ in a single digit: PhysicsGeometry, its box, its sphere and
// its cylinder end in 81, 82, 83 and 84, so compare whole texts when adding one.
#define VARO_DEFINE_INTERFACE_ID(Interface, text) \
    const InterfaceId& Interface::GetInterfaceId() \
    { \
        static const InterfaceId id = InterfaceId::FromText(text); \
        return id; \
    }

// This is the text COM uses for its own IUnknown.
VARO_DEFINE_INTERFACE_ID(IUnknown, "00000000-0000-0000-C000-000000000046")
VARO_DEFINE_INTERFACE_ID(BrickPhysics, "74E91762-2C7C-47D4-8FAA-1594574BBB8F")
VARO_DEFINE_INTERFACE_ID(PhysicsScene, "D5384287-A4A8-4F41-9A63-C4955CD77488")
VARO_DEFINE_INTERFACE_ID(PhysicsSceneDebugInfo, "6B1F3C2A-8E4D-4F7A-9C35-2D7E1A9B4C60")
VARO_DEFINE_INTERFACE_ID(PhysicsSceneElement, "DCAE698E-59BF-4C9A-B442-BDC88CBCF353")
VARO_DEFINE_INTERFACE_ID(PhysicsRigidElement, "452AC4DB-9D3B-4E95-8B88-105AD136E669")
VARO_DEFINE_INTERFACE_ID(PhysicsSceneryElement, "116475F6-F800-4D5D-BF2B-D126AE5EF87E")
VARO_DEFINE_INTERFACE_ID(PhysicsPrimitiveElement, "5364C35B-EE96-46FC-B0C2-B4A70CA9A774")
VARO_DEFINE_INTERFACE_ID(PhysicsConnection, "DC22EA66-7C0F-49A0-81A5-C4140B5649B5")
VARO_DEFINE_INTERFACE_ID(PhysicsBallConnection, "146A69BB-87DD-4331-AF4F-14D2B3DCDE69")
VARO_DEFINE_INTERFACE_ID(PhysicsHingeConnection, "53CED854-3DDD-4CA8-A82C-F1FE50B4A8A1")
VARO_DEFINE_INTERFACE_ID(PhysicsSlideHingeConnection, "1F8B9563-1EDE-4158-9FC3-0E7BEE1223B7")
VARO_DEFINE_INTERFACE_ID(PhysicsFreeConnection, "E2A5B7E7-C81E-462B-A1A8-3AA88246231A")
VARO_DEFINE_INTERFACE_ID(PhysicsGeometry, "0BE201C5-A91B-4705-888A-78F748938981")
VARO_DEFINE_INTERFACE_ID(PhysicsGeometryBox, "0BE201C5-A91B-4705-888A-78F748938982")
VARO_DEFINE_INTERFACE_ID(PhysicsGeometrySphere, "0BE201C5-A91B-4705-888A-78F748938983")
VARO_DEFINE_INTERFACE_ID(PhysicsGeometryCylinder, "0BE201C5-A91B-4705-888A-78F748938984")
VARO_DEFINE_INTERFACE_ID(PhysicsGeometryCapsule, "2C46F816-0A89-4CB9-96A0-69C4D833D18F")
VARO_DEFINE_INTERFACE_ID(PhysicsGeometryConfigable, "D0C922FD-CE6E-42E7-9F0F-FC26EE0A84E5")
VARO_DEFINE_INTERFACE_ID(PhysicsGeometrySampledHeightField, "BE493D65-5FF4-4D50-95FF-2FE862811C24")
VARO_DEFINE_INTERFACE_ID(PhysicsSolver, "F51E7070-9307-4191-9F4A-E930057E64C4")
VARO_DEFINE_INTERFACE_ID(AnimatePhysicsSolver, "115082C3-4C9B-4BDC-BB34-761136DBB756")
VARO_DEFINE_INTERFACE_ID(MoveTogetherPhysicsSolver, "868A54F1-67C0-4F4B-A8EF-7F717BF0A1CA")
VARO_DEFINE_INTERFACE_ID(AnchorPhysicsSolver, "E9DA863D-EC13-40DA-AC0D-7D81C21A66D9")
VARO_DEFINE_INTERFACE_ID(AnchorPhysicsSolverAnchor, "D0E68191-6A2A-4710-AC8A-5EE547719926")
VARO_DEFINE_INTERFACE_ID(PhysicsSolverCallback, "F70AB650-44D7-4FF2-9CA8-635F96AE842E")
VARO_DEFINE_INTERFACE_ID(AnchorPhysicsSolverCallback, "8E11929B-F02E-42D3-9AE1-296F3B1B8946")
VARO_DEFINE_INTERFACE_ID(PhysicsSnapshot, "32819B4A-3662-4909-A525-21222EBF31BF")

#undef VARO_DEFINE_INTERFACE_ID

const InterfaceId& GetBulletPhysicsGeometryInterfaceId()
{
    // Written out because the macro defines a static member of an interface class, while this
    // identifier is reached through a free function. It follows the same rules as the others:
    // parsed on the first call, and different from every text above.
    static const InterfaceId id = InterfaceId::FromText("435E7F25-90BD-49D5-B3DD-5B0217D74048");
    return id;
}

} // namespace VARO
