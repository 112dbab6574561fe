/*
 * Checks a preferences store that looks for a key on the command line, then in the user's file,
 * then in the resource file and last among the defaults, and takes the first it finds. The fixture
 * serves both folders out of a temporary folder, and tests write their files and fill the defaults
 * before they start a store. Changes made during a run go to the user's file, on Save or when the
 * store is released. Further tests cover the parsing of options and booleans, the observers, the
 * folder overrides and the shared instance.
 */
#include "KIVLib/Core/PreferencesStore.h"

#include "Base/ErrorHandler.h"
#include "Base/ErrorRoot.h"
#include "Base/ErrorTree.h"
#include "Base/ObjectRegistry.h"
#include "Base/Platform.h"
#include "Base/Thread.h"
#include "Resources/TemporaryFolder.h"
#include "Support/TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace VARO;

namespace {

BasicArray<String> Arguments(std::initializer_list<const char*> texts)
{
    BasicArray<String> arguments;
    for (const char* text : texts)
        arguments.Append(String(text));
    return arguments;
}

std::vector<std::string> ToStd(const BasicArray<String>& texts)
{
    std::vector<std::string> out;
    for (const String& text : texts)
        out.push_back(ToStd(text));
    return out;
}

// Collects the description of each error passed to it, so a test can compare the exact message
// texts.
class RecordingHandler : public ErrorHandler
{
public:
    void HandleError(ErrorTree* node) override { seen.push_back(node->GetDescription()->ToAString().GetData()); }
    void HandleNode(ErrorTree*) override {}
    std::vector<std::string> seen;
};

// A user data folder ("support") and a resources folder in a fresh native
// folder, served as the special folders 2 and 8; replaced folders are recorded.
class PreferencesStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(root.Get(), nullptr);
        std::filesystem::create_directories(root.NativePath("support"));
        std::filesystem::create_directories(root.NativePath("resources"));
        RefPointer<Directory> support = root.Get()->OpenDirectory(String("support"), false);
        RefPointer<Directory> resources = root.Get()->OpenDirectory(String("resources"), false);
        // The lambda holds references to both directories, so they live until TearDown clears the
        // provider. Any other id gets a null folder.
        Platform::Get().SetSpecialDirectoryProvider([support, resources](u32 id, bool) {
            if (id == PreferencesStore::kApplicationSupportFolder)
                return support;
            return id == PreferencesStore::kResourceFolder ? resources : RefPointer<Directory>();
        });
        // Just notes the override under its folder id. The lambda captures this, which is why
        // TearDown must clear the replacer before the fixture goes.
        Platform::Get().SetSpecialDirectoryReplacer(
            [this](u32 id, Directory* directory, bool) { replaced[id] = ToStd(directory->GetName(true)); });
    }

    void TearDown() override
    {
        Platform::Get().SetSpecialDirectoryProvider(nullptr);
        Platform::Get().SetSpecialDirectoryReplacer(nullptr);
    }

    // The store puts its file below a company folder and the application's name, so "Test App"
    // here must match the name that Start passes to Initialize.
    std::string UserFile() const { return root.NativePath("support/VARO Company/Test App/preferences.ini"); }

    void Write(const std::string& native, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(native).parent_path());
        // Binary mode keeps line ends as given, so a test can tell "\n" from "\r\n" on every
        // platform.
        std::ofstream(native, std::ios::binary) << text;
    }

    static std::string Read(const std::string& native)
    {
        std::ifstream file(native, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Takes the arguments by value, so the options that Initialize strips from the array are lost
    // with the copy. A test that checks what is left over calls Initialize itself.
    RefPointer<PreferencesStore> Start(BasicArray<String> arguments = {})
    {
        RefPointer<PreferencesStore> store = Make<PreferencesStore>();
        store->Initialize(String("Test App"), arguments, defaults);
        return store;
    }

    std::string Value(PreferencesStore& store, const char* key)
    {
        // Starts as "stale" so that a failed lookup is seen to clear it: a missing key must give
        // "<missing:>", where an untouched value would give "<missing:stale>".
        String value("stale");
        if (!store.GetPreference(String(key), value))
            return "<missing:" + ToStd(value) + ">";
        return ToStd(value);
    }

    VARO::TemporaryFolder root;
    // Start hands these to Initialize, so a test fills them before it starts the store.
    PreferenceValueMap defaults;
    std::map<u32, std::string> replaced;
};

// Each key has one source fewer than the one before: Size is in all four, Colour in the user file,
// the resource file and the defaults, Sound in the last two, and Only in the defaults. Together
// they fix the whole order of lookup.
TEST_F(PreferencesStoreTest, TheFirstSourceHoldingAKeyWinsInAnySpellingOfCase)
{
    defaults[String("Size")] = String("default");
    defaults[String("Colour")] = String("default");
    defaults[String("Sound")] = String("default");
    defaults[String("Only")] = String("default");
    Write(root.NativePath("resources/preferences.ini"), "SIZE=resource\ncolour=resource\nsound=resource\n");
    Write(UserFile(), "size=user\nCOLOUR=user\n");
    RefPointer<PreferencesStore> store = Start(Arguments({"-sIzE", "command line"}));

    EXPECT_EQ(Value(*store, "Size"), "command line");
    EXPECT_EQ(Value(*store, "colour"), "user");
    EXPECT_EQ(Value(*store, "SOUND"), "resource");
    EXPECT_EQ(Value(*store, "ONLY"), "default");
    EXPECT_EQ(Value(*store, "nowhere"), "<missing:>");

    // Set while the command line holds the key: stored, but reads keep the
    // command line's value.
    store->SetPreference(String("SIZE"), String("set"));
    EXPECT_EQ(Value(*store, "size"), "command line");

    PreferenceValueMap all;
    store->GetAllValues(all);
    // A key held by several sources in several spellings counts once, so Size, Colour, Sound and
    // Only make four.
    EXPECT_EQ(all.GetSize(), 4u);
    EXPECT_EQ(ToStd(all[String("sound")]), "resource");
    EXPECT_EQ(ToStd(all[String("Colour")]), "user");
    EXPECT_EQ(ToStd(all[String("size")]), "command line");
    String dump;
    store->DumpValues(dump);
    // The dump is ordered by key and uses the spelling of the defaults, even where the value comes
    // from elsewhere: the user file wrote COLOUR, yet the line begins with Colour.
    EXPECT_EQ(ToStd(dump), "Colour = user\nOnly = default\nSize = command line\nSound = resource\n");
}

TEST_F(PreferencesStoreTest, CommandLineOptionsTakeTheNextArgumentWhateverItHolds)
{
    struct Case
    {
        std::vector<const char*> arguments;
        // What Initialize must leave in the caller's array, in the old order: the arguments that
        // are neither an option nor its value.
        std::vector<std::string> left;
        std::map<std::string, std::string> values;
    };
    // In the first case -a takes "-b" as its value, so b is never set and "c" is left over. In the
    // last, -X replaces the value of -x because keys ignore case, and -y has no argument after it
    // and gets an empty value.
    const Case cases[] = {
        {{"-a", "-b", "c"}, {"c"}, {{"a", "-b"}, {"b", "<missing:>"}}},
        {{"-DeveloperMode", "1", "model.qbz"}, {"model.qbz"}, {{"developermode", "1"}}},
        {{"first", "-DoStartupChecks"}, {"first"}, {{"DoStartupChecks", ""}}},
        {{"-x", "1", "-X", "2", "keep", "-y"}, {"keep"}, {{"x", "2"}, {"y", ""}}},
    };
    for (const Case& c : cases)
    {
        BasicArray<String> arguments;
        for (const char* text : c.arguments)
            arguments.Append(String(text));
        RefPointer<PreferencesStore> store = Make<PreferencesStore>();
        store->Initialize(String("Test App"), arguments, defaults);
        SCOPED_TRACE(c.arguments.front());
        EXPECT_EQ(ToStd(arguments), c.left);
        for (const auto& [key, value] : c.values)
            EXPECT_EQ(Value(*store, key.c_str()), value) << key;
    }
    // An empty value is found, and is no boolean.
    RefPointer<PreferencesStore> store = Start(Arguments({"-DoStartupChecks"}));
    EXPECT_TRUE(store->GetPreferenceAsBool(String("DoStartupChecks"), true));
    EXPECT_FALSE(store->GetPreferenceAsBool(String("DoStartupChecks"), false));
}

TEST_F(PreferencesStoreTest, BooleansReadByTheirFirstWord)
{
    struct Case
    {
        const char* text;
        int expected; // -1: the caller's default
    };
    // The start of the text decides, whatever its case: "1abc" counts as 1 and "nope" as no. "2",
    // "on" and the empty text decide nothing, so the caller's default comes back.
    const Case cases[] = {
        {"yes", 1}, {"YeS", 1}, {"TRUE", 1}, {"1", 1}, {"1abc", 1}, {"0", 0},
        {"No", 0},  {"false", 0}, {"nope", 0}, {"2", -1}, {"on", -1}, {"", -1},
    };
    // Each text is its own key, except the empty one, which goes under "empty".
    for (const Case& c : cases)
        defaults[String(c.text).IsEmpty() ? String("empty") : String(c.text)] = String(c.text);
    RefPointer<PreferencesStore> store = Start();
    for (const Case& c : cases)
    {
        const String key = String(c.text).IsEmpty() ? String("empty") : String(c.text);
        SCOPED_TRACE(c.text);
        // Asking with both defaults tells a value that was read from one that fell back: "0" gives
        // false both times, while "2" gives true and then false.
        EXPECT_EQ(store->GetPreferenceAsBool(key, true), c.expected == -1 ? true : c.expected == 1);
        EXPECT_EQ(store->GetPreferenceAsBool(key, false), c.expected == -1 ? false : c.expected == 1);
    }
    EXPECT_TRUE(store->GetPreferenceAsBool(String("missing"), true));
}

TEST_F(PreferencesStoreTest, AFileWithoutHeaderLineRoundTrips)
{
    Write(UserFile(), "Language=fr\r\nmainWindowSize=800 600\r\n\r\n[Other]\r\nkept=1\r\n");
    {
        // The inner scope lets go of this store before the file is read back and a second store
        // starts on it.
        RefPointer<PreferencesStore> store = Start();
        EXPECT_EQ(Value(*store, "language"), "fr");
        EXPECT_EQ(Value(*store, "kept"), "<missing:>"); // other sections are not read
        store->SetPreference(String("PlaySound"), String("0"));
        store->RemovePreference(String("MAINWINDOWSIZE"));
        EXPECT_TRUE(store->Save());
    }
    const std::string saved = Read(UserFile());
    // rfind from position 0 can match only at the very start, so the file must begin with these
    // two lines: the new key follows the old one and the removed size between them is gone.
    EXPECT_EQ(saved.rfind("Language=fr\r\nPlaySound=0\r\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("[Other]\r\nkept=1\r\n"), std::string::npos) << saved;

    RefPointer<PreferencesStore> again = Start();
    EXPECT_EQ(Value(*again, "language"), "fr");
    EXPECT_EQ(Value(*again, "playsound"), "0");
    EXPECT_EQ(Value(*again, "mainWindowSize"), "<missing:>");
}

TEST_F(PreferencesStoreTest, ReleaseSavesAndTheResourceFileIsNeverWritten)
{
    Write(root.NativePath("resources/preferences.ini"), "fromResources=1\n");
    {
        // Save is not called here; dropping the last reference at the end of the scope has to
        // write the file.
        RefPointer<PreferencesStore> store = Start();
        store->SetPreference(String("fromUser"), String("2"));
    }
    // The value from the resource file is not copied into the user's file. Lines end in "\r\n",
    // and an empty line closes the section.
    EXPECT_EQ(Read(UserFile()), "fromUser=2\r\n\r\n");
    EXPECT_EQ(Read(root.NativePath("resources/preferences.ini")), "fromResources=1\n");
}

TEST_F(PreferencesStoreTest, WithoutAUserFolderNothingIsSaved)
{
    // Without a provider there is no user folder, so the store has nowhere to save; values set
    // during the run can still be read from memory.
    Platform::Get().SetSpecialDirectoryProvider(nullptr);
    RefPointer<PreferencesStore> store = Start();
    store->SetPreference(String("a"), String("1"));
    EXPECT_EQ(Value(*store, "a"), "1");
    EXPECT_FALSE(store->Save());
}

// A user file that exists but cannot be read (here: too large to hold) is
// kept, not replaced by the few values set during the run.
TEST_F(PreferencesStoreTest, AnUnreadableUserFileIsNotOverwritten)
{
    Write(UserFile(), "a=0\n");
    // This is 4294967296 bytes, one more than the largest 32-bit number. The cast must come before
    // the shift, as a 32-bit int cannot be shifted by 32.
    const std::uintmax_t tooLarge = std::uintmax_t(1) << 32; // sparse: takes no room
    std::filesystem::resize_file(UserFile(), tooLarge);
    {
        RefPointer<PreferencesStore> store = Start();
        store->SetPreference(String("a"), String("1"));
        EXPECT_FALSE(store->Save());
    }
    // Read after the store is gone, so it covers both the refused Save and the release.
    EXPECT_EQ(std::filesystem::file_size(UserFile()), tooLarge);
}

TEST_F(PreferencesStoreTest, ObserversHearEveryChangeAndMayLeaveDuringIt)
{
    class Listener : public PreferencesObserver
    {
    public:
        Listener(std::vector<std::string>& sharedLog, std::string listenerName, bool leave)
            : log(sharedLog), name(std::move(listenerName)), leaves(leave)
        {
        }
        void OnPreferenceChanged(const String& key) override
        {
            log.push_back(name + ":" + ToStd(key));
            if (leaves)
                Disconnect();
        }
        // All the listeners write to one log, so the order between them is checked as well as what
        // each one hears.
        std::vector<std::string>& log;
        std::string name;
        bool leaves;
    };
    defaults[String("onlyDefault")] = String("d");
    RefPointer<PreferencesStore> store = Start();
    std::vector<std::string> log;
    Listener a(log, "A", false);
    Listener b(log, "B", true);
    Listener c(log, "C", false);
    a.Connect(store.Get());
    b.Connect(store.Get());
    c.Connect(store.Get());

    store->SetPreference(String("k"), String("v"));
    // Removing a key only the defaults hold changes no read, and still tells.
    store->RemovePreference(String("onlyDefault"));
    EXPECT_EQ(Value(*store, "onlyDefault"), "d");
    // A refused (empty) key changes nothing and is told all the same.
    store->SetPreference(String(), String("v"));
    // B leaves during its first call, yet C, connected after it, still hears "k". That gives three
    // entries for the first change and two, from A and C, for each later one.
    EXPECT_EQ(log, (std::vector<std::string>{"A:k", "B:k", "C:k", "A:onlyDefault", "C:onlyDefault", "A:", "C:"}));

    // A and C are still connected; releasing the store must clear their subject, or they would
    // point to an object that is gone.
    store = nullptr;
    EXPECT_EQ(a.GetSubject(), nullptr);
    EXPECT_EQ(c.GetSubject(), nullptr);
}

TEST_F(PreferencesStoreTest, DirectoryOverridesReplaceTheSpecialFolderOrReportWhy)
{
    // Errors go to the error root of the current thread, so this thread has to be attached before
    // the store starts. The handler lives on the stack and is removed before the thread is
    // detached.
    Thread thread;
    ASSERT_TRUE(thread.Attach());
    RecordingHandler handler;
    thread.GetErrorRoot().AddHandler(&handler);

    std::filesystem::create_directories(root.NativePath("elsewhere"));
    defaults[String("documentDirectory")] = String(root.NativePath("elsewhere").c_str());
    const std::string missing = root.NativePath("missing");
    // One override comes from the defaults and names a folder that exists, so it is replaced under
    // id 3. The other comes from the command line and names none, so it is reported as an error
    // and the folder is not created.
    RefPointer<PreferencesStore> store = Start(Arguments({"-pictureDirectory", missing.c_str()}));

    EXPECT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[3], ToStd(Platform::NativePathToPath(String(root.NativePath("elsewhere").c_str()))));
    EXPECT_EQ(handler.seen,
              (std::vector<std::string>{"Preferences could not open pictureDirectory with path: " + missing}));
    EXPECT_FALSE(std::filesystem::exists(missing));
    thread.GetErrorRoot().RemoveHandler(&handler);
    thread.Detach();
}

TEST_F(PreferencesStoreTest, TheRegistryHoldsOneStore)
{
    // The registry is shared by the whole process: a store left in it by an earlier test would be
    // found in place of a new one. It is emptied again at the end for the same reason.
    ObjectRegistry::Get()->RemoveAll();
    PreferencesStore::InstallInstantiator();
    const RefPointer<Preferences> fromBase = Preferences::Get();
    Preferences::SetInstantiator(nullptr);
    EXPECT_NE(fromBase, nullptr);
    // Both ways of asking must reach the same object: the one first made through the base class.
    EXPECT_EQ(PreferencesStore::Get().Get(), fromBase.Get());
    ObjectRegistry::Get()->RemoveAll();
}

} // namespace
