#include "DocumentTestSupport.h"

#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"
#include "Connectivity/Scene.h"
#include "KIVLib/Core/BrickPaletteBagLoaderPAXML.h"
#include "KIVLib/Core/KIVBrick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Every brick a user can take, of every design of the shipped library and every brick its
// palettes offer, saved by the program's own savers and opened as File > Open opens it,
// comes back the same, with no alert; and so again after a second save.

namespace VARO {
namespace {

using namespace Testing;

// The material the all-bricks bag gives the designs it offers.
constexpr u32 kLibraryMaterial = 21;
constexpr u32 kRowLength = 24;
// Far enough apart that no two bricks of the library touch.
constexpr float kSpacing = 60.0f;

std::string Rounded(float value)
{
    char text[32];
    const float kept = std::round(value * 1000.0f) / 1000.0f;
    std::snprintf(text, sizeof(text), "%.3f", kept == 0.0f ? 0.0f : kept);
    return text;
}

std::string Numbers(const BasicArray<u32>& numbers)
{
    std::string text;
    for (u32 number : numbers)
        text += std::to_string(number) + ",";
    return text;
}

// One stored brick as text: its design, item numbers, and each part's design, materials,
// decorations and bones. Trailing zero materials and decorations say nothing.
std::string Describe(const StorageScene2::Brick& brick)
{
    std::string text = std::to_string(brick.designID) + " [" + brick.itemNos.ToUTF8().GetData() + "]";
    for (const RefPointer<StorageScene2::Part>& part : brick.parts)
    {
        BasicArray<u32> materials = part->materials;
        BasicArray<u32> decorations = part->decorations;
        while (!materials.IsEmpty() && materials[materials.GetSize() - 1] == 0)
            materials.Resize(materials.GetSize() - 1);
        while (!decorations.IsEmpty() && decorations[decorations.GetSize() - 1] == 0)
            decorations.Resize(decorations.GetSize() - 1);
        text += " | part " + std::to_string(part->designID) + " m " + Numbers(materials) + " d " +
                Numbers(decorations);
        for (const RefPointer<StorageScene2::Bone>& bone : part->bones)
        {
            text += " @";
            for (u32 index : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 10u, 12u, 13u, 14u})
                text += " " + Rounded(bone->transformation.m[index]);
        }
    }
    return text;
}

// The bricks of a model, described, in a fixed order.
std::vector<std::string> Describe(const StorageScene2& model)
{
    std::vector<std::string> bricks;
    for (const RefPointer<StorageScene2::Brick>& brick : model.bricks)
        bricks.push_back(Describe(*brick));
    std::sort(bricks.begin(), bricks.end());
    return bricks;
}

bool HasAPartOfSeveralBones(const std::string& brick)
{
    for (std::size_t part = brick.find(" | part "); part != std::string::npos;)
    {
        const std::size_t next = brick.find(" | part ", part + 1);
        const std::string text =
            brick.substr(part, next == std::string::npos ? std::string::npos : next - part);
        const std::size_t bone = text.find(" @ ");
        if (bone != std::string::npos && text.find(" @ ", bone + 1) != std::string::npos)
            return true;
        part = next;
    }
    return false;
}

// Whether two descriptions say the same, numbers read as numbers: a place computed again after
// a save may differ from the first in a float's last bit, which can turn the third decimal.
bool SameDescription(const std::string& expected, const std::string& actual)
{
    std::istringstream expectedWords(expected);
    std::istringstream actualWords(actual);
    std::string left;
    std::string right;
    while (expectedWords >> left)
    {
        if (!(actualWords >> right))
            return false;
        if (left == right)
            continue;
        char* leftEnd = nullptr;
        char* rightEnd = nullptr;
        const double leftValue = std::strtod(left.c_str(), &leftEnd);
        const double rightValue = std::strtod(right.c_str(), &rightEnd);
        if (*leftEnd != '\0' || *rightEnd != '\0' || !(std::fabs(leftValue - rightValue) <= 0.0015))
            return false;
    }
    return !(actualWords >> right);
}

bool SameDescriptions(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    return expected.size() == actual.size() &&
           std::equal(expected.begin(), expected.end(), actual.begin(), SameDescription);
}

// The lines of one list that the other lacks, for a readable failure.
std::string Difference(const std::vector<std::string>& expected, const std::vector<std::string>& actual)
{
    std::vector<std::string> lost;
    std::vector<std::string> gained;
    std::set_difference(expected.begin(), expected.end(), actual.begin(), actual.end(),
                        std::back_inserter(lost));
    std::set_difference(actual.begin(), actual.end(), expected.begin(), expected.end(),
                        std::back_inserter(gained));
    std::string text;
    for (const std::string& line : lost)
        text += "\n  lost:   " + line;
    for (const std::string& line : gained)
        text += "\n  gained: " + line;
    return text;
}

// The document over the shipped library and its palettes, as the program starts.
class LibraryRoundTripTest : public DocumentFixture<>
{
protected:
    LibraryRoundTripTest() : DocumentFixture("libraryroundtrip") {}

    void PrepareLibrary() override { library.UseWholeLibrary(); }

    void SetUp() override
    {
        DocumentFixture::SetUp();
        if (HasFatalFailure())
            return;
        view->BrickPaletteObserver::Disconnect();
        view->BrickPaletteObserver::Connect(application->GetBrickPalette());
    }

    void TearDown() override
    {
        view->BrickPaletteObserver::Disconnect();
        Preferences::Get()->RemovePreference(String("PalettePath"));
        DocumentFixture::TearDown();
    }

    // Every brick the shipped palettes of all brands offer, and one of every design of the
    // library (in the all-bricks bag's colour, and with each decoration its surfaces take),
    // each once.
    std::vector<RefPointer<BrickPalette::Brick>> EveryBrickOnOffer()
    {
        std::vector<RefPointer<BrickPalette::Brick>> offered;
        std::set<std::string> keys;
        const auto offer = [&](const RefPointer<BrickPalette::Brick>& brick) {
            String key;
            brick->MakeKey(key, *database, true);
            if (keys.insert(key.ToUTF8().GetData()).second)
                offered.push_back(brick);
        };
        const std::filesystem::path palettes = std::filesystem::path(KIVMAKER_SHIPPED_ASSETS) / "Palettes";
        for (const auto& entry : std::filesystem::directory_iterator(palettes))
        {
            Preferences::Get()->SetPreference(String("PalettePath"), String(entry.path().string().c_str()));
            application->LoadPalettesAndModules();
            BrickPalette& offering = *application->GetBrickPalette();
            for (BrickPaletteBuckets bucket = 0; bucket < 8; ++bucket)
                for (const RefPointer<BrickPalette::Bag>& bag : offering.GetBags(bucket))
                    for (const auto& brick : bag->GetBricks())
                        offer(brick.first);
        }
        BasicArray<u32> designs;
        database->GetDesignIDs(designs);
        for (u32 design : designs)
        {
            RefPointer<BrickPalette::Brick> brick = Make<BrickPalette::Brick>();
            EXPECT_TRUE(
                brick->SetDesignID(design, *database) &&
                BrickPaletteBagLoaderPAXML::CreateParts(*database, *brick, &kLibraryMaterial, String()))
                << design;
            offer(brick);
            for (const auto& mapping : database->GetDecorationMapping())
            {
                if (mapping.first.first != design || brick->GetNumberOfParts() != 1)
                    continue;
                RefPointer<BrickPalette::Brick> decorated = Make<BrickPalette::Brick>();
                EXPECT_TRUE(decorated->SetDesignID(design, *database) &&
                            BrickPaletteBagLoaderPAXML::CreateParts(*database, *decorated, &kLibraryMaterial,
                                                                    String()));
                BasicArray<u32>& decorations = decorated->parts[0]->decorations;
                decorations.Resize(std::max(decorations.GetSize(), mapping.first.second + 1), 0u);
                decorations[mapping.first.second] = mapping.second;
                offer(decorated);
            }
        }
        return offered;
    }

    // Puts the palette brick into the scene at `at`, as the building view takes it from the
    // palette.
    void Put(const BrickPalette::Brick& offered, const Vector3& at)
    {
        RefPointer<Brick> brick(creator->CreateBrick(static_cast<u32>(offered.designID)));
        static_cast<KIVBrick*>(brick.Get())->SetPaletteBrick(const_cast<BrickPalette::Brick*>(&offered));
        for (u32 index = 0; index < offered.GetNumberOfParts(); ++index)
        {
            const BrickPalette::Part& stored = *offered.GetPart(index);
            Primitive* primitive = database->GetPrimitive(stored.designID);
            ASSERT_TRUE(primitive) << stored.designID;
            ASSERT_GE(stored.boneTransformations.GetSize(), primitive->GetBoneCount()) << stored.designID;
            RefPointer<Part> part(creator->CreatePart(primitive));
            part->SetBrick(brick.Get());
            for (u32 bone = 0; bone < primitive->GetBoneCount(); ++bone)
            {
                RefPointer<PrimitiveElement> element(creator->CreatePrimitiveElement(
                    primitive, bone, Translation(at) * stored.boneTransformations[bone]));
                part->SetElement(bone, element.Get());
            }
            part->SetMaterials(stored.materials);
            part->SetDecorations(stored.decorations);
            part->EndDecorationUpdate();
        }
        Scene::ConnectionResult result;
        ASSERT_TRUE(scene->TestInsertWithConnections(brick.Get(), Matrix3D(), result)) << offered.designID;
        scene->Insert(brick.Get(), result);
    }

    // Saves the view's model as `name` through Save As, in the panel's format `filter`.
    void SaveAs(const std::string& name, u32 filter)
    {
        panels.Choose(Native("models/" + name), filter);
        ASSERT_TRUE(application->SaveDocumentAs()) << name;
    }

    // Opens the file as File > Open does, through the open panel, and waits for the load.
    void Open(const std::string& name)
    {
        panels.Choose(Native("models/" + name));
        ASSERT_TRUE(application->LoadModelFile(nullptr)) << name;
        ASSERT_TRUE(WaitForLoad()) << name;
    }

    std::vector<std::string> DescribeView()
    {
        StorageScene2 model;
        view->SaveToStorageScene2(model);
        return Describe(model);
    }
};

TEST_F(LibraryRoundTripTest, EveryBrickOnOfferComesBackTheSameThroughBothSaversAndFileOpenTwice)
{
    const std::vector<RefPointer<BrickPalette::Brick>> offered = EveryBrickOnOffer();
    ASSERT_GT(offered.size(), 300u);
    ASSERT_TRUE(application->NewDocument());
    for (u32 index = 0; index < offered.size(); ++index)
    {
        const Vector3 at(static_cast<float>(index % kRowLength) * kSpacing, 0.0f,
                         static_cast<float>(index / kRowLength) * kSpacing);
        ASSERT_NO_FATAL_FAILURE(Put(*offered[index], at));
    }
    view->SetModified(true);
    const std::vector<std::string> built = DescribeView();
    ASSERT_EQ(built.size(), offered.size());
    // The table holds the kinds of brick a save and an open treat apart.
    const auto holds = [&](const char* text) {
        return std::any_of(built.begin(), built.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(holds("74340 [] | part 3679")) << "the turntable";
    EXPECT_TRUE(holds(" d 0,9000")) << "a decorated part";
    EXPECT_TRUE(std::any_of(built.begin(), built.end(), HasAPartOfSeveralBones)) << "a flexible part";

    const struct
    {
        const char* extension;
        u32 filter;
    } formats[] = {{"qbz", 0}, {"qbzml", 1}};
    for (const auto& format : formats)
    {
        SCOPED_TRACE(format.extension);
        const std::string first = std::string("library.") + format.extension;
        const std::string second = std::string("again.") + format.extension;
        ASSERT_NO_FATAL_FAILURE(SaveAs(first, format.filter));
        ASSERT_NO_FATAL_FAILURE(Open(first));
        const std::vector<std::string> opened = DescribeView();
        EXPECT_TRUE(SameDescriptions(built, opened)) << Difference(built, opened);
        EXPECT_TRUE(application->messages.empty()) << application->messages.front();

        ASSERT_NO_FATAL_FAILURE(SaveAs(second, format.filter));
        ASSERT_NO_FATAL_FAILURE(Open(second));
        const std::vector<std::string> reopened = DescribeView();
        EXPECT_TRUE(SameDescriptions(built, reopened)) << Difference(built, reopened);
        EXPECT_TRUE(application->messages.empty()) << application->messages.front();
        application->messages.clear();
    }
}

} // namespace
} // namespace VARO
