/*
 * Drives the application object from Lua scripts and checks the effect both in script globals and
 * on the native object. The fixture creates a Lua state on top of the document fixture, registers
 * the classes and bindings, and publishes the view as a global. Tests run a chunk with Run and
 * read what it left behind with Global and Number. The state has to be destroyed before the
 * document fixture takes down the objects the bindings point to.
 */
#include "KIVLib/Application/KIVApplicationBindings.h"

#include "DocumentTestSupport.h"
#include "Resources/XMLDOM.h"
#include "Script/LuaCommand.h"
#include "Script/LuaControl.h"
#include "Script/LuaLayout.h"
#include "Script/LuaObject.h"
#include "Script/LuaProtectedCall.h"
#include "Script/LuaState.h"
#include "Script/LuaStateSetup.h"

#include <gtest/gtest.h>

namespace VARO {
namespace {

using namespace Testing;

class LuaKIVApplicationTest : public DocumentFixture<>
{
protected:
    LuaKIVApplicationTest() : DocumentFixture("luaapplication") {}

    void SetUp() override
    {
        // A fatal failure inside the base SetUp returns from that function alone. This wrapper
        // stops here too, before the bindings are given objects that were not created.
        ASSERT_NO_FATAL_FAILURE(DocumentFixture::SetUp());
        state = CreateLuaState();
        ASSERT_NE(state, nullptr);
        LuaLayout::RegisterLuaClass(state, *layouts);
        LuaControl::RegisterLuaClass(state, controls.Get());
        LuaCommand::RegisterLuaClass(state);
        RegisterKIVApplicationBindings(state, application.Get());
        state->GetGlobals().SetObject("view", LuaControl::CreateLuaObjectForControl(state, view.Get()));
    }

    void TearDown() override
    {
        // The state goes first, because the bindings were registered with plain pointers to the
        // application, the controls and the view.
        LuaPlus::LuaState::Destroy(state);
        DocumentFixture::TearDown();
    }

    bool Run(const char* text) { return LuaDoString(state, text); }

    // A missing global or one of another type gives a marker text, so a failed comparison shows
    // that the script never set it.
    std::string Global(const char* name)
    {
        const LuaPlus::LuaObject value = state->GetGlobal(name);
        return value.IsString() ? value.GetString() : std::string("<not a string>");
    }

    // Reads through the plain Lua stack and pops the value again to leave the stack as it was. A
    // global that isn't a number reads as 0.
    double Number(const char* name)
    {
        lua_getglobal(state->GetCState(), name);
        const double number = lua_tonumber(state->GetCState(), -1);
        lua_pop(state->GetCState(), 1);
        return number;
    }

    RefPointer<XMLDOM> layouts = Make<XMLDOM>();
    LuaPlus::LuaState* state = nullptr;
};

TEST_F(LuaKIVApplicationTest, BrandWordsSetTheBrandAndTheRelayHearsEachChangeOnce)
{
    // The first two words differ in case alone and count as one change, the third is ignored, and
    // the fourth makes the second change. The last call comes after Disconnect, so the count stays
    // at 2. If the repeated Connect registered the relay twice, it would be 4.
    ASSERT_TRUE(Run("heard = 0; last = ''\n"
                    "relay = KIVApplicationObserver:New()\n"
                    "function relay:OnBrandChanged(brand) heard = heard + 1; last = brand end\n"
                    "relay:Connect(); relay:Connect()\n"
                    "KIV.application:SetBrand('quorvik')\n"
                    "KIV.application:SetBrand('Quorvik')\n"
                    "KIV.application:SetBrand('nothing')\n"
                    "brand = KIV.application:GetBrand()\n"
                    "KIV.application:SetBrand('Halvard')\n"
                    "after = KIV.application:GetBrand()\n"
                    "relay:Disconnect()\n"
                    "KIV.application:SetBrand('KIV')"));
    EXPECT_EQ(Number("heard"), 2.0);
    EXPECT_EQ(Global("brand"), "Quorvik");
    // The brand reads back under its own name, which differs from the word the script passed in.
    EXPECT_EQ(Global("after"), "Brontel");
    EXPECT_EQ(Global("last"), "Brontel");
    EXPECT_EQ(application->GetBrand(), KIVBrand);
    EXPECT_TRUE(state->GetGlobal("KIV").GetByName("webCommunicator").IsTable());
}

TEST_F(LuaKIVApplicationTest, ImportReadsOnlyFilesOfTheAssetFolder)
{
    BuildOneBrickModel();
    std::filesystem::create_directories(shaders.assets + "/Models");
    ASSERT_TRUE(application->ExportModelToPath(PathOf(shaders.assets + "/Models/house.qbzml"), 1));
    // A real model file outside the asset folder, so the import that names this copy directly
    // can't fail merely for want of a file.
    std::filesystem::copy_file(shaders.assets + "/Models/house.qbzml", Native("models/outside.qbzml"));
    // Emptied so that the single brick counted at the end can come from the import alone.
    view->Clear();
    application->SetMainWindow(window.Get());
    application->SetEditModeActive(true);

    const std::string outside = "KIV.application:Import('" + Native("models/outside.qbzml") + "', view)";
    for (const std::string& refused :
         {std::string("KIV.application:Import('../Models/../../models/outside.qbzml', view)"),
          std::string("KIV.application:Import('Models/../../models/outside.qbzml', view)"), outside})
    {
        // A refused import raises no Lua error and the chunk succeeds. The refusal shows in that
        // no load has started.
        ASSERT_TRUE(Run(refused.c_str())) << refused;
        EXPECT_FALSE(application->IsLoadRunning()) << refused;
    }
    ASSERT_TRUE(Run("KIV.application:Import('Models/house.qbzml', view)"));
    EXPECT_TRUE(application->IsLoadRunning());
    // Import returns while the load is still running, so the scene may be checked only after
    // waiting.
    ASSERT_TRUE(WaitForLoad());
    EXPECT_EQ(scene->GetBricks().GetSize(), 1u);
    EXPECT_TRUE(view->IsModified()) << "an import is no document of its own";
    EXPECT_TRUE(application->GetRecentModels().IsEmpty());
    application->SetMainWindow(nullptr);
}

TEST_F(LuaKIVApplicationTest, WrongArgumentsRaiseErrorsNamingTheExpectedTypes)
{
    // pcall catches the errors, so the chunk as a whole succeeds and leaves the messages in
    // globals.
    ASSERT_TRUE(Run("ok1, message1 = pcall(function() KIV.application:Import('x.qbz', {}) end)\n"
                    "ok2, message2 = pcall(function() KIV.application:SetEditCommand({}) end)\n"
                    "ok3, message3 = pcall(function() KIVApplication.GetBrand({}) end)"));
    // The messages carry type names in mangled form, in which a length precedes each name:
    // N4VARO7CommandE stands for VARO::Command.
    EXPECT_NE(Global("message1").find("N4VARO24BrickConnectSceneControlE"), std::string::npos)
        << Global("message1");
    EXPECT_NE(Global("message2").find("N4VARO7CommandE"), std::string::npos) << Global("message2");
    EXPECT_NE(Global("message3").find("N4VARO14KIVApplicationE"), std::string::npos) << Global("message3");

    ASSERT_TRUE(Run("command = Command:New()\nKIV.application:SetEditCommand(command)"));
    EXPECT_NE(application->GetEditCommand(), nullptr);
}

} // namespace
} // namespace VARO
