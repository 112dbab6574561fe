#include "DrivenProgramTest.h"
#include "TestModels.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace VARO {
namespace {

constexpr xcb_keycode_t kFileOpenKey = 32;
constexpr uint16_t kFileOpenModifier = XCB_MOD_MASK_CONTROL;

// What the user has once a file is open: the bricks in the view, the window's title with its
// unsaved mark, the recent models and every alert the opening gave.
struct OpenedDocument
{
    std::string bricks;
    std::string title;
    std::string recentModels;
    std::vector<std::string> alerts;

    bool operator==(const OpenedDocument&) const = default;
};

std::ostream& operator<<(std::ostream& out, const OpenedDocument& document)
{
    out << "title \"" << document.title << "\", recent models \"" << document.recentModels << "\", alerts [";
    for (const std::string& alert : document.alerts)
        out << "\"" << alert << "\" ";
    return out << "], bricks:\n" << document.bricks;
}

// The document with a building instruction of one step that holds every part of it.
std::string WithInstructionOverEveryPart(std::string document)
{
    std::string step;
    const std::regex partId("<Part refID=\"([0-9]+)\"");
    for (std::sregex_iterator part(document.begin(), document.end(), partId), end; part != end; ++part)
        step += "<PartRef partRef=\"" + (*part)[1].str() + "\"/>";
    const std::size_t close = document.rfind("</QBZML>");
    if (close == std::string::npos || step.empty())
        return std::string();
    document.insert(close, "<BuildingInstructions><BuildingInstruction name=\"Guide\"><Step>" + step +
                               "</Step></BuildingInstruction></BuildingInstructions>");
    return document;
}

// The document with an instruction that names a part the model does not hold.
std::string WithRefusedInstruction(std::string document)
{
    const std::size_t close = document.rfind("</QBZML>");
    if (close == std::string::npos)
        return std::string();
    document.insert(close, "<BuildingInstructions><BuildingInstruction><Step><PartRef partRef=\"999999\"/>"
                           "</Step></BuildingInstruction></BuildingInstructions>");
    return document;
}

// The document with its 2x2 brick (design 3003) made a design the library does not know.
std::string WithUnknownDesign(std::string document)
{
    return std::regex_replace(document, std::regex("designID=\"3003\""), "designID=\"987654\"");
}

class KivmakerOpenGuiTest : public Testing::DrivenProgramTest
{
protected:
    KivmakerOpenGuiTest() : DrivenProgramTest("kivmaker-open") {}

    std::string WriteModel(const std::string& document, const std::string& name)
    {
        const std::string path = File(name);
        Testing::WriteModelFile(document, path);
        return path;
    }

    // A new run on a user data folder of its own, so no recent model of another run shows.
    void StartAfresh(const QStringList& commandLine)
    {
        std::filesystem::remove(Report());
        std::filesystem::remove_all(Requests());
        std::filesystem::remove_all(home.Child("data"));
        std::filesystem::create_directories(Requests());
        requests = 0;
        errors.clear();
        arguments = QStringList{"-ShowStartHelp", "0"} + commandLine;
        StartAndWaitForTheDriver();
    }

    // Waits for the view to hold the bricks, lets the ticks after the load's end pass, and
    // reads the document; the alerts are those written from `alertsFrom` on.
    OpenedDocument WaitForTheDocument(int bricks, std::size_t alertsFrom)
    {
        EXPECT_TRUE(WaitUntil([&] { return LoadedBricks() == bricks; })) << errors;
        LetTheProgramCatchUp();
        OpenedDocument document;
        document.bricks = Run("return KIV.sceneControl:DescribeModel()");
        document.title = x.Title();
        document.recentModels = Run("return base.GetPreference('RecentModels') or ''");
        errors += program.readAllStandardError().toStdString();
        document.alerts = Testing::AlertsIn(errors.substr(alertsFrom));
        return document;
    }

    void Stop()
    {
        program.terminate();
        ASSERT_TRUE(program.waitForFinished(60000));
        errors += program.readAllStandardError().toStdString();
        EXPECT_EQ(program.exitCode(), 0) << errors;
    }

    OpenedDocument OpenFromTheCommandLine(const std::string& file, int bricks)
    {
        StartAfresh({QString::fromStdString(file)});
        OpenedDocument document = WaitForTheDocument(bricks, 0);
        Stop();
        return document;
    }

    OpenedDocument OpenWithFileOpen(const std::string& file, int bricks)
    {
        StartAfresh({});
        errors += program.readAllStandardError().toStdString();
        const std::size_t alertsFrom = errors.size();
        AnswerPanelsWith(file);
        x.TypeKey(kFileOpenKey, kFileOpenModifier);
        OpenedDocument document = WaitForTheDocument(bricks, alertsFrom);
        Stop();
        return document;
    }
};

// However a file comes to be opened (File > Open, or named on the command line as the desktop
// names a file it opens with the program), the user gets the same document: the same bricks,
// title and unsaved mark, recent models and alerts.
TEST_F(KivmakerOpenGuiTest, AFileOpensAsTheSameDocumentFromFileOpenAndFromTheCommandLine)
{
    const std::string document = Testing::RedBricksDocument();
    ASSERT_FALSE(document.empty());
    const std::string guided = WithInstructionOverEveryPart(document);
    ASSERT_FALSE(guided.empty());
    const std::string refused = WithRefusedInstruction(document);
    ASSERT_FALSE(refused.empty());
    const std::string ldraw = File("red bricks.ldr");
    std::ofstream(ldraw) << Testing::RedBricksLDraw();
    const std::string older = File("older.qbzml");
    ASSERT_NO_FATAL_FAILURE(Testing::WriteOlderRedBricksFile(older));
    const struct
    {
        std::string file;
        int bricks;
        std::size_t alerts;
    } cases[] = {
        {WriteModel(document, "red bricks.qbz"), 3, 0},
        {WriteModel(guided, "with a guide.qbzml"), 3, 0},
        {ldraw, 3, 0},
        {WriteModel(WithUnknownDesign(document), "unknown design.qbzml"), 2, 1},
        {WriteModel(refused, "refused guide.qbzml"), 3, 1},
        // Its question, answered with the first button: open it anyway.
        {older, 3, 1},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.file);
        const OpenedDocument named = OpenFromTheCommandLine(entry.file, entry.bricks);
        const OpenedDocument opened = OpenWithFileOpen(entry.file, entry.bricks);
        EXPECT_EQ(named, opened) << "named on the command line: " << named << "\nopened with File > Open: " << opened;
        EXPECT_EQ(opened.alerts.size(), entry.alerts) << opened;
    }
}

} // namespace
} // namespace VARO
