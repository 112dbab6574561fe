#pragma once

#include "Connectivity/PrimitiveRigidElement.h"
#include "Connectivity/RigidElement.h"
#include "HingeToolTestSupport.h"

#include <filesystem>
#include <vector>

namespace VARO::Testing {

// A four-bar of hinge bricks from the shipped library: two stacks of two hinge bricks each
// stand on one ground plate, and one plate joins their tops. The lower hinges join the
// ground to the two uprights, the upper ones the uprights to the coupler; all four turn
// about parallel axes (z), so the closed loop is a parallelogram with one way to move. The
// uprights stand two studs apart, with room to lean; side by side they touch and cannot.
// With a lean, the right upright stands turned outwards about its lower hinge and the
// coupler rests on the left upright alone: the loop is open at the right upper top.
class FourBarFixture : public HingeToolFixture
{
protected:
    static constexpr u32 kPlate2x3 = 3021;
    static constexpr u32 kPlate1x3 = 3623;
    static constexpr float kUpperBottom = kPlateHeight + kPivotHeight + kTopAbovePivot;
    static constexpr float kLowerPivot = kPlateHeight + kPivotHeight;
    static constexpr float kUpperPivot = kUpperBottom + kPivotHeight;

    void PrepareLibrary() override
    {
        HingeToolFixture::PrepareLibrary();
        namespace fs = std::filesystem;
        const fs::path shipped(KIVMAKER_SHIPPED_DATABASE);
        const fs::path primitives = fs::path(library.folder) / "Primitives";
        for (const char* design : {"3021", "3623"})
        {
            const std::string name(design);
            fs::copy_file(shipped / "Primitives" / (name + ".xml"), primitives / (name + ".xml"));
            fs::copy_file(shipped / "Primitives" / "Lod0" / (name + ".g"), primitives / "Lod0" / (name + ".g"));
        }
    }

    // lean: the right upright's turn about its lower hinge, in radians (negative leans it
    // away from the left one). A narrow coupler joins the uprights' front studs only.
    void BuildFourBar(float width, float lean = 0.0f, bool narrowCoupler = false)
    {
        gap = width;
        ground = PutJoiningPlate(0.0f);
        lower.push_back(PutHingeBrick(0.0f, kPlateHeight));
        upper.push_back(PutHingeBrick(0.0f, kUpperBottom));
        Matrix3D leaning;
        leaning.SetRotation(Vector3(0.0f, 0.0f, 1.0f), lean, Vector3(), Vector3(gap, kLowerPivot, 0.0f));
        HingeBrick right;
        right.base = PutBrick(kHingeBase, Translation(Vector3(gap, kPlateHeight, 0.0f)));
        right.top = PutBrick(kHingeTop, leaning * Translation(Vector3(gap, kLowerPivot, 0.0f)));
        lower.push_back(right);
        HingeBrick rightUpper;
        rightUpper.base = PutBrick(kHingeBase, leaning * Translation(Vector3(gap, kUpperBottom, 0.0f)));
        rightUpper.top = PutBrick(kHingeTop, leaning * Translation(Vector3(gap, kUpperPivot, 0.0f)));
        upper.push_back(rightUpper);
        coupler = PutJoiningPlate(kUpperPivot + kTopAbovePivot, narrowCoupler);
        view->RebuildSceneMeshes();
    }

    // A plate across both uprights: 2x2 when they stand side by side, else a 2x3 turned
    // to lie along x.
    RefPointer<Brick> PutJoiningPlate(float y, bool narrowPlate = false)
    {
        if (gap < 1.0f)
            return PutBrick(kPlate2x2, Translation(Vector3(gap * 0.5f, y, 0.0f)));
        Matrix3D placement;
        placement.SetRotationY(kPi * 0.5f);
        placement.SetTranslation(Vector3(gap * 0.5f, y, narrowPlate ? 0.4f : 0.0f));
        return PutBrick(narrowPlate ? kPlate1x3 : kPlate2x3, placement);
    }

    static RigidElement* RigidOfBrick(Brick* brick)
    {
        PrimitiveElement* element = ElementOf(brick);
        return element->GetPrimitiveRigidElement() ? element->GetPrimitiveRigidElement()->GetRigidElement() : nullptr;
    }
    static Matrix3D WorldOf(Brick* brick)
    {
        Matrix3D world;
        ElementOf(brick)->GetTransformation(world);
        return world;
    }
    static Vector3 UpOf(Brick* brick) { return Vector3(0.0f, 1.0f, 0.0f).GetRotated(WorldOf(brick)); }

    // Every brick's world transformation, to tell what moved.
    std::vector<Matrix3D> Poses() const
    {
        std::vector<Matrix3D> poses{WorldOf(ground.Get()), WorldOf(coupler.Get())};
        for (const std::vector<HingeBrick>* stack : {&lower, &upper})
        {
            for (const HingeBrick& hinge : *stack)
            {
                poses.push_back(WorldOf(hinge.base.Get()));
                poses.push_back(WorldOf(hinge.top.Get()));
            }
        }
        return poses;
    }
    static bool SamePoses(const std::vector<Matrix3D>& a, const std::vector<Matrix3D>& b, float tolerance)
    {
        for (size_t i = 0; i < a.size(); ++i)
        {
            if (!a[i].IsEqual(b[i], tolerance))
                return false;
        }
        return true;
    }

    float gap = 0.0f;
    RefPointer<Brick> ground;
    std::vector<HingeBrick> lower;
    std::vector<HingeBrick> upper;
    RefPointer<Brick> coupler;
};

} // namespace VARO::Testing
