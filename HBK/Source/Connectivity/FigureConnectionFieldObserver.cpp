/*
 * Works out which connection field of a figure part is watched, and which other fields open or
 * close when it connects. The constructors scan a bone's fields by kind, type and height and store
 * their indexes in observedField, enableOnConnect and disableOnConnect, which come from the base
 * class. ForDesign is the way in: it picks the class by design ID and returns one shared instance
 * for each design it knows.
 */
#include "Connectivity/FigureConnectionFieldObserver.h"

#include "ConnectionFields/ConnectionField.h"
#include "ConnectionFields/ConnectionFieldKind.h"

#include <cmath>

namespace VARO {

namespace {

constexpr u32 NeckFieldType = 31;
constexpr u32 ShoulderFieldType = 201;
constexpr u32 LowerBodyFieldType = 5;

bool IsAtHeight(const ConnectionField& field, float height)
{
    // The tolerance absorbs rounding in stored positions: for a height of 1.28, 1.2805 matches and
    // 1.282 does not.
    return std::fabs(field.GetTransformation().GetTranslation().y - height) < 0.001f;
}

bool IsField(const ConnectionField& field, u32 kind, u32 type)
{
    return field.GetKind() == kind && field.GetType() == type;
}

} // namespace

MannekBodyConnectionFieldObserver::MannekBodyConnectionFieldObserver(const Primitive::Bone& bone, float neckHeight,
                                                                     float shoulderHeight)
{
    const BasicArray<RefPointer<ConnectionField>>& fields = bone.connectionFields;
    // Indexes are kept rather than pointers, so they refer to positions in the bone's field list
    // and depend on its order.
    for (u32 i = 0; i < fields.GetSize(); ++i)
    {
        const ConnectionField& field = *fields[i];
        // If several fields match, the last one is watched.
        if (IsField(field, ConnectionFieldKind::Fixed, NeckFieldType) && IsAtHeight(field, neckHeight))
            observedField = static_cast<s32>(i);
        // The height picks the list: with a shoulder height of 1.43, a hinge field at 1.43 goes to
        // enableOnConnect and one at 1.2 to disableOnConnect.
        if (IsField(field, ConnectionFieldKind::Hinge, ShoulderFieldType))
            (IsAtHeight(field, shoulderHeight) ? enableOnConnect : disableOnConnect).Append(i);
    }
}

MannekTorsoConnectionFieldObserver::MannekTorsoConnectionFieldObserver(const Primitive::Bone& bone)
    : MannekBodyConnectionFieldObserver(bone, 1.28f, 1.43f)
{
}

MannekSkeletonBodyConnectionFieldObserver::MannekSkeletonBodyConnectionFieldObserver(const Primitive::Bone& bone)
    : MannekBodyConnectionFieldObserver(bone, 1.76f, 1.91f)
{
}

MannekLowerBodyConnectionFieldObserver::MannekLowerBodyConnectionFieldObserver(const Primitive::Bone& bone,
                                                                               float watchedHeight)
{
    const BasicArray<RefPointer<ConnectionField>>& fields = bone.connectionFields;
    for (u32 i = 0; i < fields.GetSize(); ++i)
    {
        const ConnectionField& field = *fields[i];
        if (!IsField(field, ConnectionFieldKind::Fixed, LowerBodyFieldType))
            continue;
        // With a watched height of 0.9588, a field at 0.9588 is watched and one at 0 goes to
        // enableOnConnect. Nothing is added to disableOnConnect here.
        if (IsAtHeight(field, watchedHeight))
            observedField = static_cast<s32>(i);
        else
            enableOnConnect.Append(i);
    }
}

MannekHipConnectionFieldObserver::MannekHipConnectionFieldObserver(const Primitive::Bone& bone)
    : MannekLowerBodyConnectionFieldObserver(bone, 0.0f)
{
}

MannekMiniLegsConnectionFieldObserver::MannekMiniLegsConnectionFieldObserver(const Primitive::Bone& bone)
    : MannekLowerBodyConnectionFieldObserver(bone, 0.9588f)
{
}

namespace FigureConnectionFieldObserver {

// Each instance is a function-local static: its first use builds it once, whatever
// threads build scenes at the same time.
FilterConnectionFieldObserver* ForDesign(u32 designID, const Primitive::Bone& bone)
{
    switch (designID)
    {
    case TorsoDesign:
    {
        // The bone is read on the first call only; later calls get the same observer whatever bone
        // they pass, so its indexes must suit each bone of the design. The other cases work alike.
        static MannekTorsoConnectionFieldObserver torso(bone);
        return &torso;
    }
    case HipDesign:
    {
        static MannekHipConnectionFieldObserver hip(bone);
        return &hip;
    }
    case MiniLegsDesign:
    {
        static MannekMiniLegsConnectionFieldObserver miniLegs(bone);
        return &miniLegs;
    }
    case SkeletonBodyDesign:
    {
        static MannekSkeletonBodyConnectionFieldObserver skeletonBody(bone);
        return &skeletonBody;
    }
    default:
        return nullptr;
    }
}

} // namespace FigureConnectionFieldObserver

} // namespace VARO
