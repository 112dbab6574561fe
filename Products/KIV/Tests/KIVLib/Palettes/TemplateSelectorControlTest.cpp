/*
 * Tests the grid of saved models a user can pick from: which models it shows for each brand, what
 * clicks on a picture and on its delete button do, how the frame lights up, and how a slider
 * scales it. AddModel writes a model file, loads it and gives it to the application's palette;
 * MakeSelector then builds the selector over that palette. Later additions and brand changes reach
 * the selector through the palette. Clicks travel through the window and end in the PressedModels
 * observer or in the application's recorded message boxes.
 */
#include "KIVLib/Palettes/TemplateSelectorControl.h"

#include "Base/MainUpdater.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Application/KIVApplication.h"
#include "KIVLib/Application/KIVUtilities.h"
#include "KIVLib/Palettes/DeleteGroupAugmentation.h"
#include "KIVLib/Palettes/DeleteGroupButtonControl.h"
#include "UI/ControlKitTestSupport.h"
#include "UI/ImageLoader.h"
#include "UI/ImageLoaderInstantiator.h"
#include "UI/SliderControl.h"

#include "../BuildingView/SceneManagerTestSupport.h"
#include "PaletteApplicationTestSupport.h"
#include "PaletteTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VARO {
namespace {

using namespace Testing;
using namespace PaletteTest;

// Notes the name of each model handed over. It keeps text rather than pointers, so the record does
// not depend on how long a model lives.
class PressedModels : public BricksControlItemPressedObserver
{
public:
    void OnModelItemPressed(StorageScene2* model) override { pressed.push_back(ToStd(model->name)); }

    std::vector<std::string> pressed;
};

// Names the parts of the skin image. The delete button is a strip 64 pixels wide that holds four
// states of 16 pixels each, at 0, 16, 32 and 48.
const char* const kSkinDescriptions = R"(<images><KIVgraphics01 file="Graphics/KIVgraphics01.png">
  <templatebox subRect="0,0,24,24"/>
  <templateboxover subRect="30,0,54,24"/>
  <deletebutton subRect="60,0,124,16"><up subPosSize="0,0,16,16"/><over subPosSize="16,0,16,16"/>
    <down subPosSize="32,0,16,16"/><disabled subPosSize="48,0,16,16"/></deletebutton>
</KIVgraphics01></images>)";

// These two must agree with templatebox and templateboxover in the descriptions above.
const Rect kBox(0, 0, 24, 24);
const Rect kBoxOver(30, 0, 54, 24);

// Saved models of the small library in the palette of an application that answers its
// questions, and a selector over them on an 800 x 600 window.
class TemplateSelectorControlTest : public ControlKitFixture
{
protected:
    TemplateSelectorControlTest()
    {
        ServeAssetFolder(assets.folder.Native());
        assets.Write("Graphics/KIVgraphics01.png");
        // Image and descriptions have to be on disk, and the loader needs its renderer, before the
        // list is loaded below.
        assets.Write("Graphics/imagedescriptions.xml", kSkinDescriptions);
        ImageLoader* loader = ImageLoaderInstantiator::Get();
        loader->SetRender(render.Get());
        EXPECT_TRUE(loader->LoadImageList(assets.PathOf("Graphics/imagedescriptions.xml")));
        sceneManager->SetBrickDatabase(&folder.Database());
        // Puts the mouse in the far corner, outside the 500 x 300 selector, so that no picture
        // starts out highlighted.
        window->OnMouseMove(Vector2(799, 599));
    }

    ~TemplateSelectorControlTest() override
    {
        // The selector goes first, and the update carries out what was put off, while the
        // application and its palette still exist. The image loader is shared by the process and
        // outlives the fixture, so it must give up the fixture's renderer.
        selector = nullptr;
        MainUpdater::Get()->Update();
        application->ReleaseResources();
        application = nullptr;
        ImageLoaderInstantiator::Get()->SetRender(nullptr);
    }

    // A model file of one 2 x 2 brick, read back and kept by the palette; `design` then
    // names the brick's design.
    StorageScene2* AddModel(const std::string& name, const char* brand, u32 design = Brick2x2)
    {
        // The file names design 3003 whatever `design` is; the other number is put in after
        // loading. The transformation is the identity: an unrotated brick at the origin.
        folder.Write("models/" + name + ".qbzml",
                     "<QBZML versionMajor=\"5\" versionMinor=\"0\" name=\"" + name +
                         "\"><Bricks><Brick refID=\"0\" designID=\"3003\"><Part refID=\"0\" designID=\"3003\" "
                         "materials=\"21\"><Bone refID=\"0\" transformation=\"1,0,0,0,1,0,0,0,1,0,0,0\"/>"
                         "</Part></Brick></Bricks><Meta><Brand name=\"" +
                         brand + "\"/></Meta></QBZML>");
        Path path;
        path.SetFromElement(folder.Open("models").Get());
        path.Append(String((name + ".qbzml").c_str()));
        const RefPointer<StorageScene2> model = Make<StorageScene2>();
        EXPECT_TRUE(KIVUtilities::Get()->LoadModel(path, model.Get(), &folder.Database(), false)) << name;
        EXPECT_EQ(model->bricks.GetSize(), 1u) << name;
        for (const RefPointer<StorageScene2::Brick>& brick : model->bricks)
        {
            // Brick and part both carry the number, so both are changed before the palette sees
            // the model.
            brick->designID = design;
            for (const RefPointer<StorageScene2::Part>& part : brick->parts)
                part->designID = design;
        }
        Palette().AddModel(model.Get(), path);
        // The local reference ends here, so the pointer lasts only as long as the palette keeps
        // the model.
        return model.Get();
    }

    BrickPalette& Palette() const { return *application->GetBrickPalette(); }

    void MakeSelector()
    {
        // The final 100 is the cursor shape that the pictures are later expected to show.
        selector = Make<TemplateSelectorControl>(manager.Get(), sceneManager.Get(), &Palette(), &observer, 100);
        ASSERT_TRUE(selector->Create(Background(), nullptr, 7, Rect(0, 0, 500, 300), 0, true));
        selector->Layout();
    }

    // The palette passes the change on, but Picture looks under the application's brand. Without
    // the first call it would go on returning the pictures of the old brand.
    void SwitchBrand(KIVBrands brand)
    {
        application->SetBrand(brand);
        Palette().OnBrandChanged(brand);
    }

    // The names of the models on show, in grid order.
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> names;
        for (auto control = selector->GetControlsBegin(); control != selector->GetControlsEnd(); ++control)
        {
            auto* picture = dynamic_cast<StorageSceneControl*>(control->Get());
            names.push_back(picture && picture->GetStorageScene() ? ToStd(picture->GetStorageScene()->name)
                                                                  : "?");
        }
        return names;
    }

    // Reads the selector's stored pictures of the application's current brand, whereas Shown walks
    // the controls in the grid. The index is not checked.
    StorageSceneControl* Picture(u32 index) const
    {
        return selector->GetPictures(application->GetBrand())[index].Get();
    }

    // Finds the button through the picture's augmentation of that name, and gives null if there is
    // none or it is of another type. The button is borrowed from the augmentation.
    DeleteGroupButtonControl* DeleteButton(u32 index) const
    {
        RefPointer<ControlAugmentation> augmentation;
        Picture(index)->GetAugmentation(String("DeleteGroupAugmentation"), augmentation);
        auto* dressing = dynamic_cast<DeleteGroupAugmentation*>(augmentation.Get());
        return dressing ? dressing->GetDeleteButton() : nullptr;
    }

    // Five pixels in from the corner is inside a 16-pixel button, and on a 128-picture it stays
    // clear of the button at its top right.
    void MoveTo(const Control& control)
    {
        window->OnMouseMove(control.GetAbsolutePosition() + Vector2(5, 5));
        window->PumpMessages();
    }

    void Click(const Control& control, u32 button)
    {
        ClickAt(*window, control.GetAbsolutePosition() + Vector2(5, 5), button);
    }

    PaletteStateReset paletteState;
    PaletteFolder folder;
    RefPointer<AnsweringApplication> application = Make<AnsweringApplication>();
    FakeSceneManagerHost host;
    // Declared after the host, whose address it is given, and so released before it.
    RefPointer<BrickConnectSceneManager> sceneManager = Make<BrickConnectSceneManager>(&host);
    PressedModels observer;
    RefPointer<TemplateSelectorControl> selector;
};

TEST_F(TemplateSelectorControlTest, ShowsTheCurrentBrandsModelsAndKeepsEachBrandsPictures)
{
    AddModel("k1", "KIV");
    AddModel("b1", "Brontel");
    AddModel("k2", "KIV");
    // A design the library does not know: the model cannot be shown.
    AddModel("unknown", "KIV", 4242);
    AddModel("b2", "Brontel");
    AddModel("k3", "KIV");
    MakeSelector();

    // The model with design 4242 is left out altogether and shifts nothing: k3 directly follows
    // k2.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"k1", "k2", "k3"}));
    for (u32 index = 0; index < 3; ++index)
    {
        // A picture of 128 plus a gap of 10 makes steps of 138, so the third starts at 276.
        EXPECT_EQ(Picture(index)->GetRect(), Rect(Vector2(138.0f * index, 0), 128, 128)) << index;
        EXPECT_EQ(Picture(index)->GetCursorShape(), 100u);
    }
    // Addresses, to show later that coming back to the brand brings the same pictures and not new
    // ones.
    const std::vector<const StorageSceneControl*> made = {Picture(0), Picture(1), Picture(2)};

    SwitchBrand(BrontelBrand);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"b1", "b2"}));
    // Added while another brand shows: that brand's cached pictures stay as they were.
    AddModel("k4", "KIV");

    SwitchBrand(KIVBrand);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"k1", "k2", "k3"}));
    EXPECT_EQ((std::vector<const StorageSceneControl*>{Picture(0), Picture(1), Picture(2)}), made);

    // Added to the brand on show: at the end, once also when announced again.
    StorageScene2* k5 = AddModel("k5", "KIV");
    // An empty path: the same model object is recognised as already shown even though it arrives
    // with another path.
    Path again;
    Palette().AddModel(k5, again);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"k1", "k2", "k3", "k5"}));
}

TEST_F(TemplateSelectorControlTest, APrimaryClickOnAPictureHandsOverItsModel)
{
    AddModel("k1", "KIV");
    AddModel("k2", "KIV");
    MakeSelector();

    Click(*Picture(1), 1);
    EXPECT_TRUE(observer.pressed.empty());
    Click(*Picture(1), 0);
    EXPECT_EQ(observer.pressed, std::vector<std::string>{"k2"});
}

TEST_F(TemplateSelectorControlTest, TheDeleteButtonAsksAndDeletesOnlyAfterYes)
{
    for (const char* name : {"k1", "k2", "k3"})
        AddModel(name, "KIV");
    MakeSelector();
    // Top-right, 3 pixels inside the picture.
    EXPECT_EQ(DeleteButton(1)->GetRect(), Rect(Vector2(109, 3), 16, 16));

    struct Case
    {
        u32 mouseButton;
        int answer;
        std::vector<std::string> left;
    };
    // The cases build on each other, since the grid is not restored in between. Answer 1 keeps the
    // model and 0 deletes it, so the deleting case has to be last.
    const Case cases[] = {
        {0, 1, {"k1", "k2", "k3"}},
        // Any mouse button asks.
        {1, 1, {"k1", "k2", "k3"}},
        {1, 0, {"k1", "k3"}},
    };
    for (const Case& test : cases)
    {
        // Gives each case its own number: 1, 11 and 10.
        SCOPED_TRACE(test.mouseButton * 10 + test.answer);
        application->asked.clear();
        application->answer = test.answer;
        Click(*DeleteButton(1), test.mouseButton);
        ASSERT_EQ(application->asked.size(), 1u);
        // The form AnsweringApplication writes: kind 3, then the message, then the title.
        EXPECT_EQ(application->asked[0], "3 ??DELETETEMPLATEDIALOGUE?? / ??DELETETEMPLATEDIALOGUETITLE??");
        EXPECT_EQ(Shown(), test.left);
        // With all three models left the file must still be there; once k2 is gone from the grid
        // its file must be gone too.
        EXPECT_EQ(folder.Exists("models/k2.qbzml"), test.left.size() == 3);
        // The button lies on the picture, but a click on it must not count as a click on the
        // model.
        EXPECT_TRUE(observer.pressed.empty());
    }
    // The deleted picture and its button went at the end of the update; the mouse still
    // works over what is left (AddressSanitizer finds any use of what went).
    MainUpdater::Get()->Update();
    // Index 1 was k2 and is k3 now.
    Click(*Picture(1), 0);
    EXPECT_EQ(observer.pressed, std::vector<std::string>{"k3"});
    EXPECT_EQ(Shown(), (std::vector<std::string>{"k1", "k3"}));
}

TEST_F(TemplateSelectorControlTest, TheBoxLightsUpWhileTheMouseIsOnThePictureOrItsButton)
{
    AddModel("k1", "KIV");
    MakeSelector();
    StorageSceneControl& picture = *Picture(0);
    EXPECT_EQ(picture.GetImageRect(), kBox);
    EXPECT_TRUE(picture.IsDrawnAsFrame());

    MoveTo(picture);
    EXPECT_EQ(picture.GetImageRect(), kBoxOver);
    // The button is a control of its own on top of the picture, so the mouse leaves the picture's
    // bare area here and the frame has to stay lit all the same.
    MoveTo(*DeleteButton(0));
    EXPECT_EQ(picture.GetImageRect(), kBoxOver);
    window->OnMouseMove(Vector2(700, 500));
    window->PumpMessages();
    EXPECT_EQ(picture.GetImageRect(), kBox);
}

TEST_F(TemplateSelectorControlTest, AConnectedSliderZoomsTheGrid)
{
    MakeSelector();
    const RefPointer<SliderControl> slider = Make<SliderControl>(manager.Get(), 10.0f, 200.0f, 0.0f, 50.0f);
    selector->ConnectSlider(slider.Get());
    // The slider starts at 50, and the scale is its value divided by 100. Connecting applies the
    // value at once, without waiting for a change.
    EXPECT_EQ(selector->GetScale(), Vector2(0.5f, 0.5f));
    slider->SetValue(100.0f);
    EXPECT_EQ(selector->GetScale(), Vector2(1.0f, 1.0f));
    // A released selector hears the slider no more.
    selector = nullptr;
    // The slider outlives the selector here, so a connection left behind would call into a
    // released object.
    slider->SetValue(150.0f);
}

} // namespace
} // namespace VARO
