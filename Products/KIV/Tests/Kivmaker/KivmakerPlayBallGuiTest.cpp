#include "BrickDatabase/BrickDatabase.h"
#include "Connectivity/StorageScene2.h"
#include "ModelIO/ModelLoaderStoredModelReader.h"
#include "Storage/Directory.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "Support/StoredModelSupport.h"

#include "DrivenProgramTest.h"
#include "TestModels.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// A model of bricks that the brick library holds but no palette bag offers (the play ball
// first among them) loads whole, whether it is named on the command line or opened with
// File > Open.

namespace VARO {
namespace {

namespace fs = std::filesystem;
using Testing::EnglishTexts;

constexpr u32 kPlayBall = 3;
// The all-bricks bag offers the designs from this number up.
constexpr u32 kFirstAllBricksDesign = 1000;
constexpr xcb_keycode_t kKeyOpen = 32;
constexpr uint16_t kCommandModifier = XCB_MOD_MASK_CONTROL;

// The shipped library as the program reads it: a part that only an assembly holds is no
// brick of its own there.
RefPointer<BrickDatabase> LibraryAsTheProgramReadsIt()
{
    RegisterStorageFactories();
    RefPointer<Directory> folder = RootDirectory::Get()->OpenDirectory(
        Platform::NativePathToPath(String(KIVMAKER_SHIPPED_DATABASE)), false);
    if (!folder)
        return nullptr;
    RefPointer<BrickDatabase> database = Make<BrickDatabase>(folder.Get());
    if (!database->Load(true, true, ModelLoaderStoredModelReader::MakeModelReaders()))
        return nullptr;
    return database;
}

// The designs of the library that are bricks of their own and that no bag of the shipped
// palettes or the all-bricks bag offers.
std::vector<u32> DesignsNoBagOffers(BrickDatabase& database)
{
    BasicArray<u32> designs;
    database.GetDesignIDs(designs);
    std::vector<u32> unoffered;
    for (u32 design : designs)
    {
        const BrickDatabase::Brick* record = database.GetBrick(design);
        if (design < kFirstAllBricksDesign && record && record->designID == design)
            unoffered.push_back(design);
    }
    return unoffered;
}

class KivmakerPlayBallGuiTest : public Testing::DrivenProgramTest
{
protected:
    KivmakerPlayBallGuiTest() : DrivenProgramTest("kivmaker-play-ball") {}

    // One brick of each design, side by side along x, in red.
    static std::string DocumentOf(BrickDatabase& database, const std::vector<u32>& designs)
    {
        StorageScene2 model;
        model.metas.Append(StorageScene2::Meta("BrickSet", "version", "1000"));
        Testing::StoredModelBuilder builder(&database);
        float x = 0.0f;
        for (u32 design : designs)
        {
            builder.Add(model, design, Testing::PlacedAt(Vector3(x, 0.0f, 0.0f)), Testing::kTestRed);
            x += 8.0f;
        }
        return Testing::QBZML5Document(model);
    }

    // Waits until the view holds `count` bricks, or a load's report or failure shows.
    bool WaitForBricksOrAnAlert(int count, std::size_t alertsFrom)
    {
        return WaitUntil([&] {
            return LoadedBricks() == count || errors.find("Alert:", alertsFrom) != std::string::npos;
        });
    }

    // The designs of the view's bricks, one per brick, sorted.
    std::vector<u32> DesignsInTheView()
    {
        std::istringstream model(Run("return KIV.sceneControl:DescribeModel()"));
        std::vector<u32> designs;
        for (std::string line; std::getline(model, line);)
        {
            std::istringstream words(line);
            std::string word;
            u32 design = 0;
            if (words >> word >> design && word == "brick")
                designs.push_back(design);
        }
        std::sort(designs.begin(), designs.end());
        return designs;
    }

    void Stop()
    {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60000));
        errors += program.readAllStandardError().toStdString();
    }

    void StartAgain(const QStringList& commandLine)
    {
        fs::remove(Report());
        fs::remove_all(Requests());
        fs::create_directories(Requests());
        requests = 0;
        arguments = commandLine;
        StartAndWaitForTheDriver();
    }
};

// The load's report must not call a brick of the library missing: a model saved from one way
// in would lose it when opened the other way and saved again.
TEST_F(KivmakerPlayBallGuiTest, BricksNoBagOffersLoadNamedOnTheCommandLineAndThroughFileOpen)
{
    RefPointer<BrickDatabase> database = LibraryAsTheProgramReadsIt();
    ASSERT_TRUE(database) << KIVMAKER_SHIPPED_DATABASE;
    const std::vector<u32> designs = DesignsNoBagOffers(*database);
    ASSERT_NE(std::find(designs.begin(), designs.end(), kPlayBall), designs.end())
        << "the play ball is a brick of the library that no bag offers";
    const std::map<std::string, std::string> text = EnglishTexts();
    const std::string missingOne = text.at("MISSINGBRICKONLOAD");
    const std::string plural = text.at("MISSINGBRICKSONLOAD");
    const std::string missingSome = plural.substr(plural.find("%s") + 2);

    const std::string ldraw = File("ball.ldr");
    std::ofstream(ldraw) << "1 4 0 0 0 1 0 0 0 1 0 0 0 1 kivmaker-3.dat\n";
    const std::string archive = File("unoffered.qbz");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteModelFile(DocumentOf(*database, designs), archive));
    const struct
    {
        std::string file;
        std::vector<u32> designs;
    } models[] = {
        {ldraw, {kPlayBall}},
        {archive, designs},
    };

    for (const auto& model : models)
    {
        SCOPED_TRACE(model.file);
        const int count = static_cast<int>(model.designs.size());
        for (const bool commandLine : {true, false})
        {
            SCOPED_TRACE(commandLine ? "named on the command line" : "opened with File > Open");
            ASSERT_NO_FATAL_FAILURE(
                StartAgain(commandLine ? QStringList{QString::fromStdString(model.file)} : QStringList{}));
            const std::size_t alertsFrom = errors.size();
            if (!commandLine)
            {
                AnswerPanelsWith(model.file);
                x.TypeKey(kKeyOpen, kCommandModifier);
            }
            EXPECT_TRUE(WaitForBricksOrAnAlert(count, alertsFrom)) << errors;
            EXPECT_EQ(DesignsInTheView(), model.designs);
            const std::string alerts = errors.substr(alertsFrom);
            EXPECT_EQ(alerts.find(missingOne), std::string::npos) << alerts;
            EXPECT_EQ(alerts.find(missingSome), std::string::npos) << alerts;
            ASSERT_NO_FATAL_FAILURE(Stop());
        }
    }
}

} // namespace
} // namespace VARO
