#include "KIVLib/Commands/ExportBOMCommand.h"

#include "Base/Platform.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/UndoManager.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "ShippedLibrary.h"
#include "Storage/Path.h"
#include "Support/TemporaryFolder.h"
#include "UI/Gui/AssetFolderServices.h"
#include "UI/Gui/ControlManagerGuiTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace VARO {
namespace {

using namespace Testing;

constexpr u32 kBomRed = 21;
constexpr u32 kBomBlue = 23;

// Debian's python3 reading the workbook as a spreadsheet program does.
std::string ReadWorkbook(const std::string& workbook)
{
    const std::string checker =
        std::string(KIVMAKER_KIVLIB_TEST_DATA) + "/BillOfMaterials/check_workbook.py";
    const std::string command = "/usr/bin/python3 '" + checker + "' '" + workbook + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return "python3 could not be started";
    std::string output;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()))
        output += buffer.data();
    return output;
}

class ExportBOMGuiTest : public ControlManagerGuiTest<256, 256>
{
protected:
    void SetUp() override
    {
        ControlManagerGuiTest<256, 256>::SetUp();
        ASSERT_TRUE(scenes->InitializeWithRender(render.Get()));
        view = Make<BrickConnectSceneControl>(manager.Get(), scenes.Get(), undo.Get(), nullptr);
        ASSERT_TRUE(view->Initialize(nullptr));
        ASSERT_TRUE(view->GetScene());
    }
    void TearDown() override
    {
        view = nullptr;
        scenes->Shutdown();
        // Its meshes go before the render does.
        scenes = nullptr;
        undo = nullptr;
        ControlManagerGuiTest<256, 256>::TearDown();
    }

    PreferencesScope preferences;
    AssetFolderServices services;
    ShippedLibrary library{preferences};
    RefPointer<BrickConnectSceneManager> scenes = Make<BrickConnectSceneManager>(&library);
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<BrickConnectSceneControl> view;
    TemporaryFolder folder{"exportbom-gui"};
};

TEST_F(ExportBOMGuiTest, EachRowOfThreeBricksGetsItsOwnDrawnPictureInTheWorkbook)
{
    Scene& scene = *view->GetScene();
    ShippedLibrary::PutBrick(*scenes, scene, 3001, Vector3(0.0f, 0.0f, 0.0f), kBomBlue);
    ShippedLibrary::PutBrick(*scenes, scene, 3001, Vector3(40.0f, 0.0f, 0.0f), kBomRed);
    ShippedLibrary::PutBrick(*scenes, scene, 3001, Vector3(80.0f, 0.0f, 0.0f), kBomRed);
    view->HideBricks({scene.GetBricks()[1]});
    const RefPointer<ExportBOMCommand> command = Make<ExportBOMCommand>(view.Get());

    const std::string workbook = folder.Native() + "/bom.xlsx";
    Path target;
    ASSERT_TRUE(target.Append(Platform::NativePathToPath(String(workbook.c_str()))));
    ASSERT_TRUE(command->ExportTo(target));
    const std::string report = ReadWorkbook(workbook);
    EXPECT_NE(report.find("members 10\n"), std::string::npos) << report;
    EXPECT_NE(report.find("pictures 2 128x128 drawn 2\n"), std::string::npos) << report;
    EXPECT_NE(report.find("images 1,2\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("dangling"), std::string::npos) << report;
    command->FinalRelease();
}

} // namespace
} // namespace VARO
