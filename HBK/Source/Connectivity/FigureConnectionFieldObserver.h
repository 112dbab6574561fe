#pragma once

#include "BrickDatabase/Primitive.h"
#include "Connectivity/FilterConnectionFieldObserver.h"

namespace VARO {

// The figure parts whose fields take connections only while another field of the same
// part is connected (or free). One instance per design for the whole process, built
// from the first bone it is asked for.
namespace FigureConnectionFieldObserver {

inline constexpr u32 TorsoDesign = 3814;
inline constexpr u32 HipDesign = 3815;
inline constexpr u32 MiniLegsDesign = 41879;
inline constexpr u32 SkeletonBodyDesign = 60115;

// The design's observer, or null for any other design. Safe on several threads at once.
FilterConnectionFieldObserver* ForDesign(u32 designID, const Primitive::Bone& bone);

} // namespace FigureConnectionFieldObserver

// A fixed field of type 31 at the neck is watched; the type-201 hinge fields at the
// shoulders open when it connects, every other type-201 hinge field closes.
class MannekBodyConnectionFieldObserver : public FilterConnectionFieldObserver
{
public:
    MannekBodyConnectionFieldObserver(const Primitive::Bone& bone, float neckHeight, float shoulderHeight);
};

class MannekTorsoConnectionFieldObserver : public MannekBodyConnectionFieldObserver
{
public:
    explicit MannekTorsoConnectionFieldObserver(const Primitive::Bone& bone);
};

class MannekSkeletonBodyConnectionFieldObserver : public MannekBodyConnectionFieldObserver
{
public:
    explicit MannekSkeletonBodyConnectionFieldObserver(const Primitive::Bone& bone);
};

// The fixed type-5 field at the given height is watched; the other fixed type-5 fields
// open when it connects.
class MannekLowerBodyConnectionFieldObserver : public FilterConnectionFieldObserver
{
public:
    MannekLowerBodyConnectionFieldObserver(const Primitive::Bone& bone, float watchedHeight);
};

class MannekHipConnectionFieldObserver : public MannekLowerBodyConnectionFieldObserver
{
public:
    explicit MannekHipConnectionFieldObserver(const Primitive::Bone& bone);
};

class MannekMiniLegsConnectionFieldObserver : public MannekLowerBodyConnectionFieldObserver
{
public:
    explicit MannekMiniLegsConnectionFieldObserver(const Primitive::Bone& bone);
};

} // namespace VARO
