#pragma once

#include "BrickLibrary/BrickDesign.h"
#include "BrickMesh/MeshShapes.h"
#include "ConnectionFields/AxleFieldType.h"
#include "ConnectionFields/PlanarFieldType.h"

#include <functional>

namespace VARO {

// Composes one design from bodies, studs, holes and joints, keeping its mesh, outline,
// collision volumes and connection fields in step. Lengths are in model units; a design
// stands on y = 0 unless its family says otherwise.
class DesignBuilder
{
public:
    static constexpr float StudPitch = 0.8f;
    static constexpr float GridStep = 0.4f;
    static constexpr float PlateHeight = 0.32f;
    static constexpr float BrickHeight = 0.96f;
    // Collision boxes stay this far inside the shell, so that neighbours that only touch
    // do not collide.
    static constexpr float SideInset = 0.02f;
    static constexpr float HeightInset = 0.04f;
    // Round holes and axles: what a pin or axle through a part needs free.
    static constexpr float HoleRadius = 0.24f;
    static constexpr float HoleClearance = 0.26f;
    // Every stud has the same number of sides, so that parts look alike; baseplates too,
    // though they have up to a thousand studs.
    static constexpr u32 StudSegments = 12;
    // Parts with more studs than this draw their tubes with fewer sides, which keeps the
    // largest plates within their triangle budget.
    static constexpr u32 ManyStuds = 64;
    static constexpr u32 TubeSegments = 16;
    static constexpr u32 ManyStudTubeSegments = 6;

    // Grid types of the planar fields.
    static constexpr u32 KnobGrid = PlanarFieldType::KnobArray;
    static constexpr u32 OpenKnobGrid = PlanarFieldType::KinetraKnobArray;
    static constexpr u32 TubeGrid = PlanarFieldType::TubeArray;
    static constexpr u32 SingleTubeGrid = PlanarFieldType::Tube;
    static constexpr u32 CustomKnobGrid = PlanarFieldType::CustomOdd;

    // Line field types: what meets what follows the axle table.
    static constexpr u32 AxleType = AxleFieldType::Axle;
    static constexpr u32 AxleHoleType = AxleFieldType::AxleHole;
    static constexpr u32 PinType = AxleFieldType::Pin;
    static constexpr u32 PinHoleType = AxleFieldType::PinHole;

    DesignBuilder(u32 designID, const char* name);

    // The design with its mesh put together from every piece added.
    BrickDesign Take();

    void SetAliases(const char* aliases) { design.aliases = AString(aliases); }
    void SetDensity(float density) { design.density = density; }
    void SetCamera(const DesignCamera& camera) { design.camera = camera; }
    void AddAnnotation(const char* name, const AString& value)
    {
        design.annotations.Append(DesignAttribute{AString(name), value});
    }

    // Mesh and outline.
    void AddMesh(BrickMesh mesh);
    void AddMesh(const BrickMesh& mesh, const Matrix3D& transform);
    void ExtendOutline(const Vector3& min, const Vector3& max);

    // Collision volumes; the inset versions shrink the box inside the shell.
    void AddCollisionBox(const Vector3& min, const Vector3& max);
    void AddExactCollisionBox(const Vector3& min, const Vector3& max);
    void AddCollisionSphere(const Vector3& center, float radius);
    // The box min..max less a round hole through it along y at the box's centre in x and z.
    void AddCollisionAroundVerticalHole(const Vector3& min, const Vector3& max);
    // Four boxes around a hole along x: what a ring around an axle or pin blocks.
    void AddRingCollisionAlongX(const Vector3& center, float length, float outerRadius);

    // A box-shaped body from min to max, hollow underneath when it is tall enough to have a
    // cavity, with collision. Studs and bottom fields are added separately.
    void AddBlockBody(const Vector3& min, const Vector3& max, bool hollow);
    // Studs standing on the plane y, the first stud's corner cell at (cornerX, cornerZ).
    void AddStuds(float cornerX, float y, float cornerZ, u32 studsX, u32 studsZ, u32 gridType = KnobGrid);
    // The receiving grid under a part, with tubes or ribs in the mesh where studs go in.
    void AddBottom(float cornerX, float y, float cornerZ, u32 studsX, u32 studsZ, float cavityHeight,
                   u32 gridType = TubeGrid);
    // The receiving grid under a part whose cavity's ceiling varies along z (a slope's):
    // each tube or rib reaches up to the lowest ceiling over its own footprint, and one
    // with no room is left out.
    void AddBottomUnder(float cornerX, float y, float cornerZ, u32 studsX, u32 studsZ,
                        const std::function<float(float z)>& ceilingAt);
    // A one-stud custom grid (studs only where the text says) on the plane y.
    void AddCustomGrid(float cornerX, float y, float cornerZ, u32 width, u32 height, const char* text,
                       u32 gridType = CustomKnobGrid);

    // The standard body of a brick, plate or tile: studsX by studsZ centred on the origin,
    // height high, with studs (unless a tile) and the bottom grid.
    void AddStandardBody(u32 studsX, u32 studsZ, float height, bool withStuds);

    // Line fields: a segment from frame's origin along its y axis.
    DesignField& AddLineField(const char* element, u32 type, float length, const DesignFrame& frame);
    DesignField& AddAxleField(u32 type, float length, const DesignFrame& frame);
    // A round hole along x through a part (pin hole); the part's body carries the hole.
    void AddPinHoleAlongX(const Vector3& center, float length);
    // A solid body min..max pierced along x by pin holes at height holeY, one at each of
    // holeZ, with collision left to the caller. With roundedEnds the ends in z are round
    // around the end holes (a studless beam). Holes wider than a pin's take a sleeve: an
    // axle hole's or a pin hole's.
    void AddBodyWithHolesAlongX(const Vector3& min, const Vector3& max, float holeY,
                                const BasicArray<float>& holeZ, bool roundedEnds = false,
                                float holeRadius = MeshShapes::PinHoleRadius);
    // A solid body min..max pierced along y by pin holes at x = holeX, one at each of holeZ.
    void AddBodyWithHolesAlongY(const Vector3& min, const Vector3& max, float holeX,
                                const BasicArray<float>& holeZ);
    void AddAxleHoleAlongX(const Vector3& center, float length);

    // Point fields.
    DesignField& AddHinge(u32 type, const DesignFrame& frame);
    DesignField& AddLimitedHinge(u32 type, const DesignFrame& frame, float minimum, float maximum,
                                 float flippedMinimum, float flippedMaximum);
    DesignField& AddBall(u32 type, const Vector3& center);
    DesignField& AddFixed(u32 type, u32 axes, const DesignFrame& frame);
    DesignField& AddRail(u32 type, float length, const DesignFrame& frame);
    DesignField& AddSlider(u32 type, float length, const DesignFrame& frame, bool startCapped,
                           bool endCapped);

    // A printable face of the part: the quad the image fills, seen from the side it faces
    // (see DesignDecorationSurface); Take lays it onto the part's faces under it.
    void AddDecorationSurface(const Vector3& corner, const Vector3& edgeU, const Vector3& edgeV);

    // Any connectivity element; the helpers above cover the usual ones.
    DesignField& AddField(const char* element, const DesignFrame& frame);

private:
    BrickDesign design;
    // Mesh pieces, joined pairwise by Take: appending each piece to one growing mesh would
    // copy the mesh once per piece.
    BasicArray<BrickMesh> meshPieces;
};

} // namespace VARO
