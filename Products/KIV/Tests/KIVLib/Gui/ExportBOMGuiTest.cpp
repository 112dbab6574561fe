/*
 * Exports a bill of materials from a building view filled with shipped-library bricks and checks
 * the pictures that come with its rows. The fixture builds the scene manager, undo manager and
 * view on the base's renderer and takes them down in reverse. Tests place bricks, make a command
 * on the view, then either write a whole workbook with ExportTo or let CollectRows put the
 * pictures into a temporary folder. Workbooks are judged by the text report of an external Python
 * script, loose pictures by their size and their count of red pixels.
 */
#include "KIVLib/Commands/ExportBOMCommand.h"

#include "Base/Platform.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Core/UndoManager.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "PaletteAssemblies.h"
#include "Render/OpenGLRender/RenderTestSupport.h"
#include "ShippedLibrary.h"
#include "Storage/Path.h"
#include "Support/TemporaryFolder.h"
#include "UI/Gui/AssetFolderServices.h"
#include "UI/Gui/ControlManagerGuiTest.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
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
    const std::string checker = std::string(KIVMAKER_KIVLIB_TEST_DATA) + "/BillOfMaterials/check_workbook.py";
    // The quotes keep a path with spaces in one piece, and folding stderr into stdout puts a
    // Python traceback into the report that a failing check prints.
    const std::string command = "/usr/bin/python3 '" + checker + "' '" + workbook + "' 2>&1";
    // pclose is the deleter, so the process is waited for when the pointer goes; a null pipe is
    // not passed to it.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return "python3 could not be started";
    std::string output;
    std::array<char, 512> buffer{};
    // A line longer than 511 characters arrives in several pieces, which the appending joins
    // again.
    while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()))
        output += buffer.data();
    return output;
}

// Pixels of the picture that are mostly red and not transparent.
int CountRed(const QImage& picture)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
    {
        for (int x = 0; x < picture.width(); ++x)
        {
            const QRgb pixel = picture.pixel(x, y);
            // The margin of 40 keeps greys and pale tints out: (200, 30, 30) counts, while (120,
            // 90, 90) does not because 120 is not above 130.
            count +=
                qAlpha(pixel) >= 128 && qRed(pixel) > qGreen(pixel) + 40 && qRed(pixel) > qBlue(pixel) + 40;
        }
    }
    return count;
}

class ExportBOMGuiTest : public ControlManagerGuiTest<256, 256>
{
protected:
    void SetUp() override
    {
        ControlManagerGuiTest<256, 256>::SetUp();
        // The scene manager needs the renderer that the base's SetUp made, and the view is built
        // on the manager, so this order is fixed.
        ASSERT_TRUE(scenes->InitializeWithRender(render.Get()));
        view = Make<BrickConnectSceneControl>(manager.Get(), scenes.Get(), undo.Get(), nullptr);
        ASSERT_TRUE(view->Initialize(nullptr));
        ASSERT_TRUE(view->GetScene());
    }
    void TearDown() override
    {
        // The view was made from the scene and undo managers, so it is released before either of
        // them.
        view = nullptr;
        scenes->Shutdown();
        // Its meshes go before the render does.
        scenes = nullptr;
        undo = nullptr;
        ControlManagerGuiTest<256, 256>::TearDown();
    }

    // Members are built in this order: the library takes the preferences, and the scene manager
    // takes the library.
    PreferencesScope preferences;
    AssetFolderServices services;
    ShippedLibrary library{preferences};
    RefPointer<BrickConnectSceneManager> scenes = Make<BrickConnectSceneManager>(&library);
    RefPointer<UndoManager> undo = Make<UndoManager>();
    RefPointer<BrickConnectSceneControl> view;
    TemporaryFolder folder{"exportbom-gui"};
};

// Three bricks of one design in two colours must give two rows, so two pictures: the two red
// bricks share a row.
TEST_F(ExportBOMGuiTest, EachRowOfThreeBricksGetsItsOwnDrawnPictureInTheWorkbook)
{
    Scene& scene = *view->GetScene();
    ShippedLibrary::PutBrick(*scenes, scene, 3001, Vector3(0.0f, 0.0f, 0.0f), kBomBlue);
    ShippedLibrary::PutBrick(*scenes, scene, 3001, Vector3(40.0f, 0.0f, 0.0f), kBomRed);
    ShippedLibrary::PutBrick(*scenes, scene, 3001, Vector3(80.0f, 0.0f, 0.0f), kBomRed);
    // One brick is hidden in the view before the export; the expected pictures stay at two, both
    // drawn.
    view->HideBricks({scene.GetBricks()[1]});
    const RefPointer<ExportBOMCommand> command = Make<ExportBOMCommand>(view.Get());

    // The same file is named twice: natively for Python, and as a converted Path for the command.
    const std::string workbook = folder.Native() + "/bom.xlsx";
    Path target;
    ASSERT_TRUE(target.Append(Platform::NativePathToPath(String(workbook.c_str()))));
    ASSERT_TRUE(command->ExportTo(target));
    const std::string report = ReadWorkbook(workbook);
    // The newline in each searched text closes the number before it, so "images 1,2" cannot be
    // satisfied by "images 1,2,3".
    EXPECT_NE(report.find("members 10\n"), std::string::npos) << report;
    EXPECT_NE(report.find("pictures 2 128x128 drawn 2\n"), std::string::npos) << report;
    EXPECT_NE(report.find("images 1,2\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("dangling"), std::string::npos) << report;
    // The command was made on the view, so it is let go here, before TearDown releases the view.
    command->FinalRelease();
}

TEST_F(ExportBOMGuiTest, EveryAssemblyRowHasAPictureOfTheBrickInItsColours)
{
    BrickDatabase& database = *scenes->GetBrickDatabase();
    const std::vector<u32> assemblies = ShippedAssemblyDesigns(database);
    // A lower bound keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GE(assemblies.size(), 4u);
    ASSERT_EQ(PutPaletteBricks(*view->GetScene(), database, assemblies, kBomRed, 60.0f).size(),
              assemblies.size());
    const RefPointer<ExportBOMCommand> command = Make<ExportBOMCommand>(view.Get());

    // The pictures as files, to look at them.
    const RefPointer<Directory> pictures = ShippedLibrary::OpenFolder(folder.Native());
    ASSERT_TRUE(pictures);
    // CollectRows writes the pictures into the given folder and returns rows whose imagePath is
    // relative to it, which is why the folder is put in front again below.
    const ExportBOMCommand::Rows rows = command->CollectRows(pictures.Get());
    ASSERT_EQ(rows.GetSize(), assemblies.size());
    for (const ExportBOMCommand::SheetRow_t& row : rows)
    {
        ASSERT_FALSE(row.imagePath.IsEmpty()) << row.designID << " has no picture";
        const std::string member = row.imagePath.ToUTF8().GetData();
        const QImage picture(QString::fromStdString(folder.Native() + "/" + member));
        // A file that is missing or unreadable loads as a null QImage of size 0x0, so it fails
        // here.
        EXPECT_EQ(picture.size(), QSize(128, 128)) << row.designID;
        // The bricks were placed in red, so 80 red pixels out of 16384 is a low bar that a blank
        // picture still misses.
        EXPECT_GT(CountRed(picture), 80) << row.designID << " shows no red part";
    }

    const std::string workbook = folder.Native() + "/assemblies.xlsx";
    Path target;
    ASSERT_TRUE(target.Append(Platform::NativePathToPath(String(workbook.c_str()))));
    ASSERT_TRUE(command->ExportTo(target));
    const std::string report = ReadWorkbook(workbook);
    std::string anchored;
    // Builds the expected row list, for four assemblies "1,2,3,4", so a row without a picture
    // breaks the match.
    for (std::size_t row = 1; row <= assemblies.size(); ++row)
        anchored += (row > 1 ? "," : "") + std::to_string(row);
    EXPECT_NE(report.find("images " + anchored + "\n"), std::string::npos) << report;
    const std::string count = std::to_string(assemblies.size());
    EXPECT_NE(report.find("pictures " + count + " 128x128 drawn " + count + "\n"), std::string::npos)
        << report;
    EXPECT_EQ(report.find("dangling"), std::string::npos) << report;
    command->FinalRelease();
}

TEST_F(ExportBOMGuiTest, ABrickThatCannotBeShownGetsNoPictureAndItsRowNamesNone)
{
    ShippedLibrary::PutBrick(*scenes, *view->GetScene(), 3001, Vector3(0.0f, 0.0f, 0.0f), kBomRed);
    const RefPointer<BrickPalette::Brick> unknown =
        MakePaletteBrick(*scenes->GetBrickDatabase(), 3001, kBomRed);
    // Both the brick and its first part get unknown designs, so neither the whole nor the part can
    // be looked up for a picture.
    unknown->designID = 999999;
    unknown->parts[0]->designID = 999998;
    auto* brick = dynamic_cast<KIVBrick*>(view->GetScene()->GetBricks()[0].Get());
    ASSERT_TRUE(brick);
    brick->SetPaletteBrick(unknown.Get());
    const RefPointer<ExportBOMCommand> command = Make<ExportBOMCommand>(view.Get());

    const RefPointer<Directory> pictures = ShippedLibrary::OpenFolder(folder.Native());
    const ExportBOMCommand::Rows rows = command->CollectRows(pictures.Get());
    ASSERT_EQ(rows.GetSize(), 1u);
    EXPECT_TRUE(rows[0].imagePath.IsEmpty());
    // The first picture's file must be absent from the folder too, not just unnamed in the row.
    EXPECT_FALSE(std::filesystem::exists(folder.Native() + "/xl/media/image1.png"));

    // A control with nothing to show makes no picture either.
    const RefPointer<BricksControl> empty = Make<BricksControl>(manager.Get(), scenes.Get());
    EXPECT_FALSE(ExportBOMCommand::SaveImage(pictures.Get(), String("empty.png"), Vector2(128.0f, 128.0f),
                                             empty.Get()));
    EXPECT_FALSE(std::filesystem::exists(folder.Native() + "/empty.png"));
    command->FinalRelease();
}

} // namespace
} // namespace VARO
