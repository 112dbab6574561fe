// The web service calls against the tests' own service on 127.0.0.1.
#include "Base/Base64.h"
#include "Base/ManualClock.h"
#include "KIVLib/Web/GetRedirectURLCaller.h"
#include "KIVLib/Web/InitializeFabrikorCallerDelegator.h"
#include "KIVLib/Web/KIVWebCommunicator.h"
#include "KIVLib/Web/NewContentChecker.h"
#include "KIVLib/Web/UploadModelCaller.h"
#include "Resources/XMLDOM.h"
#include "Support/TemporaryFolder.h"
#include "Support/TestText.h"
#include "WebContentTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace VARO::Testing {
namespace {

// Turns "%20" into byte 0x20, a space. A "+" stays a "+", so a sender that writes spaces that way
// is caught. A "%" without two characters after it is copied as it is.
std::string PercentDecoded(const std::string& text)
{
    std::string out;
    for (size_t at = 0; at < text.size(); ++at)
    {
        if (text[at] == '%' && at + 2 < text.size())
        {
            out += char(std::stoi(text.substr(at + 1, 2), nullptr, 16));
            at += 2;
        }
        else
            out += text[at];
    }
    return out;
}

// The fields of a form, decoded; a field that comes twice shows as an error.
std::map<std::string, std::string> FormFields(const std::string& form)
{
    std::map<std::string, std::string> fields;
    size_t start = 0;
    // "<=" lets an empty form or a trailing "&" give one field with an empty name, which then
    // shows in the count. After the last field `start` is one past the size, and the loop ends.
    while (start <= form.size())
    {
        size_t end = form.find('&', start);
        if (end == std::string::npos)
            end = form.size();
        // Split first and decoded afterwards, so an encoded "&" stays inside its value:
        // "a=1&b=%26" gives "1" and "&".
        const std::string field = form.substr(start, end - start);
        const size_t equals = field.find('=');
        // Without a "=" the whole field is the name, and its value is empty.
        const std::string name = field.substr(0, equals);
        // The extra entry makes the map larger than expected, so a test that compares the number
        // of fields fails.
        if (fields.count(name))
            fields["<twice>"] = name;
        fields[name] = equals == std::string::npos ? "" : PercentDecoded(field.substr(equals + 1));
        start = end + 1;
    }
    return fields;
}

std::string Base64Decoded(const std::string& text)
{
    BasicArray<u8> bytes;
    EXPECT_TRUE(Base64Decode(AString(text.c_str()), bytes)) << text;
    // Built with an explicit length, so zero bytes in the data are kept.
    return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

std::string Base64Of(const std::string& bytes)
{
    AString text;
    Base64Encode(bytes.data(), u32(bytes.size()), text);
    return text.GetData();
}

// The text is not escaped, so an element can hold further elements, as "configURLs" does below.
std::string Element(const char* name, const std::string& text)
{
    return std::string("<") + name + ">" + text + "</" + name + ">";
}

// Counts the outcomes and stores a good reply in the shared communicator, where later calls find
// their addresses. A failure stores nothing.
class InitializeHandler : public InitializeFabrikorCallerHandler
{
public:
    void OnInitializeProgress(u32, u32) override {}
    void OnInitializeReceived(u32, const InitializeFabrikorResult& reply) override
    {
        ++received;
        KIVWebCommunicator::Get()->SetInitializeResult(reply);
    }
    void OnInitializeFailed() override { ++failed; }

    int received = 0;
    int failed = 0;
};

// Listens to the shared checker, which lives on after the recorder; so the destructor has to
// disconnect.
class StatusRecorder : public NewContentCheckerObserver
{
public:
    ~StatusRecorder() override
    {
        // Each `Disconnect` shortens the list, so the first subject is taken until none is left.
        while (!GetSubjects().IsEmpty())
            Disconnect(GetSubjects()[0]);
    }
    void OnNewContentStatus(u32 status) override { statuses.push_back(status); }

    std::vector<u32> statuses;
};

class WebServiceCallsTest : public LoopbackWebTest
{
protected:
    WebServiceCallsTest()
    {
        // The ID holds a space, "&" and "=", which would break the form if they were sent
        // unencoded.
        preferences->values["ApplicationID"] = String("id 1&x=y");
        // The service chooses its port when it starts, so the address can only be put together
        // here, after the base class is built.
        preferences->values["initialiseFabrikorURL"] = String(URL("/service/init").c_str());
        preferences->values["language"] = String("da");
    }

    // A full initialise reply; each of `leaveOut` is missing from it.
    std::string InitializeReply(const std::string& offered, const std::vector<std::string>& leaveOut = {}) const
    {
        // "4.3.2" is cut at its first dot into "4" and "3.2", and the rest is cut again into "3"
        // and "2". `offered` needs both dots.
        const std::string major = offered.substr(0, offered.find('.'));
        const std::string rest = offered.substr(offered.find('.') + 1);
        const std::vector<std::pair<const char*, std::string>> elements = {
            {"applicationVersionMajor", major},
            {"applicationVersionMinor", rest.substr(0, rest.find('.'))},
            {"applicationVersionProduct", rest.substr(rest.find('.') + 1)},
            {"collectionURL", URL("/collections")},
            {"collections", "City|1.2,Space"},
            {"geometryURL", URL("/geometry")},
            {"installerURL_PC", "https://127.0.0.1/pc"},
            {"installerURL_MAC", "https://127.0.0.1/mac"},
            {"shipToCountries", "Denmark|DK,Germany|DE|default"},
            {"generateBGBeforeUpload", "0"},
            {"configURLs", "<brand name=\"KIV\">" + Element("uploadModelURL", URL("/upload")) + "</brand>"},
            {"countryCurrency", "DK|DKK,DE|EUR"},
            {"installerURL_LINUX", "https://127.0.0.1/linux"},
        };
        std::string reply = "<reply>";
        for (const auto& [name, text] : elements)
        {
            // `leaveOut` holds `std::string`, so the names are compared by their text and not by
            // pointer.
            if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end())
                reply += Element(name, text);
        }
        return reply + "</reply>";
    }

    // Runs an initialise call to the end; the handler stores a reply in the communicator.
    RefPointer<InitializeFabrikorCallerDelegator> Initialize(InitializeHandler& handler, const std::string& reply)
    {
        // The reply must be in place before the call goes out. A later call overwrites it.
        service.AddFixture("service/init", reply);
        // The caller is given the address of `handler`, so the handler must live until the call
        // has ended; the tests declare it before the caller they get back.
        const RefPointer<InitializeFabrikorCallerDelegator> caller =
            Make<InitializeFabrikorCallerDelegator>(&handler);
        caller->Call();
        PumpUntil([&] { return caller->IsFinished(); });
        // One more tick for work left over from the last notification.
        Tick();
        return caller;
    }
};

TEST_F(WebServiceCallsTest, InitialiseSendsItsEncodedFormAndFillsTheCommunicator)
{
    InitializeHandler handler;
    const RefPointer<InitializeFabrikorCallerDelegator> caller = Initialize(handler, InitializeReply("4.3.2"));
    EXPECT_FALSE(caller->HasFailed());
    EXPECT_EQ(handler.received, 1);
    EXPECT_EQ(handler.failed, 0);
    // The ID comes from the preferences and arrives as "id%201%26x%3Dy", the locale is the
    // preferred language, and the name and version 4.3.1 are the identity set by the base fixture.
    // The expected platform is Linux.
    EXPECT_EQ(RequestBody(0), "id=id%201%26x%3Dy&locale=da&platform=linux&applicationName=Kiv%20maker"
                              "&applicationVersionMajor=4&applicationVersionMinor=3&applicationVersionProduct=1"
                              "&collections=");

    KIVWebCommunicator* communicator = KIVWebCommunicator::Get();
    // The version is an array of three numbers, compared here as a range.
    EXPECT_EQ(std::vector<u32>(caller->GetResult().applicationVersion, caller->GetResult().applicationVersion + 3),
              (std::vector<u32>{4, 3, 2}));
    // The reply gives the address without a final "/"; the communicator adds it, so file names can
    // be appended.
    EXPECT_EQ(ToStd(communicator->GetCollectionURL()), URL("/collections/"));
    EXPECT_EQ(ToStd(communicator->GetGeometryURL()), URL("/geometry/"));
    EXPECT_EQ(communicator->GetCollections().GetSize(), 2u);
    ASSERT_EQ(communicator->GetCountries().GetSize(), 2u);
    // "default" stands on the second country, Germany, so the index is 1. Its currency is found
    // through the country code: "DE" leads to "DE|EUR".
    EXPECT_EQ(communicator->GetDefaultCountryIndex(), 1u);
    EXPECT_EQ(ToStd(communicator->GetCountries()[1].currency), "EUR");
    EXPECT_FALSE(communicator->GetGenerateBGBeforeUpload());
    EXPECT_EQ(ToStd(communicator->GetUploadModelURL()), URL("/upload"));
    EXPECT_EQ(ToStd(communicator->GetInstallerURLPC()), "https://127.0.0.1/pc");
    EXPECT_EQ(ToStd(communicator->GetInstallerURLLinux()), "https://127.0.0.1/linux");
}

TEST_F(WebServiceCallsTest, InitialiseRepliesWithoutRequiredOrOptionalElements)
{
    {
        InitializeHandler handler;
        const RefPointer<InitializeFabrikorCallerDelegator> caller =
            Initialize(handler, InitializeReply("4.3.2", {"installerURL_PC"}));
        // One missing required element fails the whole call, although the other elements were read
        // and can be seen in the result.
        EXPECT_TRUE(caller->HasFailed());
        EXPECT_EQ(handler.failed, 1);
        EXPECT_EQ(handler.received, 0);
        EXPECT_EQ(ToStd(caller->GetResult().geometryURL), URL("/geometry"));
        EXPECT_EQ(ToStd(caller->GetResult().collections), "City|1.2,Space");
        // The handler stores nothing on failure, so the communicator has no geometry address, or
        // only the added "/".
        EXPECT_TRUE(KIVWebCommunicator::Get()->GetGeometryURL().IsEmpty() ||
                    ToStd(KIVWebCommunicator::Get()->GetGeometryURL()) == "/");
    }
    {
        InitializeHandler handler;
        const RefPointer<InitializeFabrikorCallerDelegator> caller = Initialize(
            handler, InitializeReply("4.3.2", {"generateBGBeforeUpload", "installerURL_LINUX", "configURLs"}));
        // These three elements may be missing. The flag is then true, whereas the full reply's "0"
        // makes it false.
        EXPECT_FALSE(caller->HasFailed());
        EXPECT_TRUE(caller->GetResult().generateBGBeforeUpload);
        EXPECT_TRUE(caller->GetResult().installerURL_LINUX.IsEmpty());
        EXPECT_FALSE(caller->GetResult().configURLs);
    }
}

class NewContentTest : public WebServiceCallsTest
{
protected:
    // Stores an initialise reply whose geometry address is the service's "/geometry/".
    void StoreGeometryURL()
    {
        InitializeHandler handler;
        Initialize(handler, InitializeReply("4.3.1"));
        // Stops here if no reply came, since the checks need the stored address.
        ASSERT_EQ(handler.received, 1);
    }

    // Checks once and returns every status heard, after some further ticks.
    std::vector<u32> Check(const Version& installed)
    {
        // Lives for this one check, so statuses of earlier checks cannot mix in.
        StatusRecorder recorder;
        recorder.Connect(NewContentChecker::Get());
        NewContentChecker::Get()->CheckForNewContent(installed);
        PumpUntil([&] { return !recorder.statuses.empty(); });
        // A wrong second status would come after the first; these ticks give it time to arrive.
        for (int tick = 0; tick < 20; ++tick)
            Tick();
        return recorder.statuses;
    }
};

TEST_F(NewContentTest, EachCheckEndsInOneStatus)
{
    StoreGeometryURL();
    const std::string newerSet =
        R"(<BrickSets><BrickSet version="2.0"><File name="bricks2.zip"/></BrickSet></BrickSets>)";
    // The running application is 4.3.1 and the installed bricks are 1.0, so an offer of 4.3.2 or a
    // list with 2.0 is newer, while 4.2.9 and 1.0 are not. The first case has both newer, and the
    // application wins.
    const struct
    {
        const char* name;
        std::string reply;
        // Absent when empty.
        std::string list;
        u32 status;
    } cases[] = {
        {"a newer application", InitializeReply("4.3.2"), newerSet, NewContentChecker::StatusNewApplication},
        {"newer bricks", InitializeReply("4.3.1"), newerSet, NewContentChecker::StatusNewBricks},
        {"an older offer and no newer bricks", InitializeReply("4.2.9"),
         R"(<BrickSets><BrickSet version="1.0"><File name="b.zip"/></BrickSet></BrickSets>)",
         NewContentChecker::StatusCurrent},
        {"a reply without collections", InitializeReply("4.3.1", {"collections"}), newerSet,
         NewContentChecker::StatusFailed},
        {"no list", InitializeReply("4.3.1"), "", NewContentChecker::StatusFailed},
        {"an unreadable list", InitializeReply("4.3.1"), "<BrickSets>", NewContentChecker::StatusFailed},
    };
    for (const auto& test : cases)
    {
        service.AddFixture("service/init", test.reply);
        // A list from the case before would still be served. Removing a file that is not there is
        // no error.
        std::filesystem::remove(service.Fixtures() + "/geometry/BrickVersion.xml");
        if (!test.list.empty())
            service.AddFixture("geometry/BrickVersion.xml", test.list);
        const size_t requestsBefore = service.Requests().size();
        EXPECT_EQ(Check(Version{1, 0, 0, 0}), std::vector<u32>{test.status}) << test.name;
        if (test.status == NewContentChecker::StatusNewApplication)
        {
            // The initialise request is the only one; a new application settles the check.
            EXPECT_EQ(service.Requests().size(), requestsBefore + 1) << "no list is fetched";
        }
    }
}

TEST_F(NewContentTest, AStalledServiceFailsTheCheckOnce)
{
    // Set up before the check starts, so the whole wait is measured on this clock.
    ManualClock clock(1000 * 1000);
    LoopbackService stalled(LoopbackService::Options{"loopback", false, true});
    // Sends the check to the second service, which has a port of its own.
    preferences->values["initialiseFabrikorURL"] =
        String(("https://127.0.0.1:" + std::to_string(stalled.GetPort()) + "/service/init").c_str());
    StatusRecorder recorder;
    recorder.Connect(NewContentChecker::Get());
    NewContentChecker::Get()->CheckForNewContent(Version{1, 0, 0, 0});
    for (int tick = 0; tick < 50; ++tick)
        Tick();
    // Real time has passed but the clock stands still, so the check must still be waiting.
    EXPECT_TRUE(recorder.statuses.empty());
    // Past the time limit in one step. `PumpUntil` guards itself with a Qt timer, which this clock
    // does not move.
    clock.AdvanceMilliseconds(30001);
    PumpUntil([&] { return !recorder.statuses.empty(); });
    for (int tick = 0; tick < 20; ++tick)
        Tick();
    EXPECT_EQ(recorder.statuses, std::vector<u32>{NewContentChecker::StatusFailed});
}

TEST_F(NewContentTest, ASecondCheckReplacesTheFirst)
{
    StoreGeometryURL();
    // The first answer would report a new application and the second reports nothing new, so the
    // status tells which check was heard.
    service.AddFixture("first", InitializeReply("9.0.0"));
    service.AddFixture("second", InitializeReply("4.3.1"));
    service.AddFixture("geometry/BrickVersion.xml", R"(<BrickSets/>)");
    StatusRecorder recorder;
    recorder.Connect(NewContentChecker::Get());
    preferences->values["initialiseFabrikorURL"] = String(URL("/first").c_str());
    NewContentChecker::Get()->CheckForNewContent(Version{1, 0, 0, 0});
    // The address changes between the calls and no tick runs in between, so the first check is
    // still open when the second starts.
    preferences->values["initialiseFabrikorURL"] = String(URL("/second").c_str());
    NewContentChecker::Get()->CheckForNewContent(Version{1, 0, 0, 0});
    PumpUntil([&] { return !recorder.statuses.empty(); });
    for (int tick = 0; tick < 50; ++tick)
        Tick();
    // Exactly one status, the second check's: the first one ends without a word.
    EXPECT_EQ(recorder.statuses, std::vector<u32>{NewContentChecker::StatusCurrent});
}

TEST(GetRedirectURLExtractionTest, BothFormsYieldAnHttpsAddress)
{
    // Base64 pads to groups of three bytes. This address has 26 and needs one "=", the next has 27
    // and needs none, and the third has 25 and needs two.
    const std::string address = "https://127.0.0.1/model/42";
    const std::string noPadding = "https://127.0.0.1/model/42x";
    const std::string twoPadding = "https://127.0.0.1/model/4";
    ASSERT_EQ(Base64Of(noPadding).find('='), std::string::npos);
    // The address comes either as location='...'; or as Base64 after "url=". The quoted form ends
    // only at a quote followed by a semicolon, and in both forms an http address is refused.
    const struct
    {
        const char* name;
        std::string body;
        // Empty when the extraction fails.
        std::string url;
    } cases[] = {
        {"quoted https", "<a href=\"x?id=7\"><script>location='" + address + "';</script>", address},
        {"quoted http is not followed", "?id=7 location='http://127.0.0.1/x';", ""},
        {"no end quote", "?id=7 location='" + address + "'", ""},
        {"Base64 with padding", "<p>url=" + Base64Of(address) + "&next=1</p>", address},
        {"Base64 with two padding characters", "url=" + Base64Of(twoPadding), twoPadding},
        {"Base64 without padding", "url=" + Base64Of(noPadding) + "&x=1", noPadding},
        {"Base64 of an http address", "url=" + Base64Of("http://127.0.0.1/x"), ""},
        {"nothing", "<html/>", ""},
    };
    for (const auto& test : cases)
    {
        String url;
        const bool found = GetRedirectURLCaller::ExtractRedirectURL(AString(test.body.c_str()), url);
        EXPECT_EQ(found, !test.url.empty()) << test.name;
        // On failure the content of `url` is left out of the comparison.
        EXPECT_EQ(found ? ToStd(url) : "", test.url) << test.name;
    }
}

TEST_F(WebServiceCallsTest, RedirectPostsTheQueryAndReadsThePage)
{
    // The fixture is named by the path alone; the query is not part of it.
    service.AddFixture("result", "<script>location='https://127.0.0.1/page?id=9';</script>");
    const RefPointer<GetRedirectURLCaller> caller = Make<GetRedirectURLCaller>();
    caller->Call(String(URL("/result?id=9&site=kiv").c_str()));
    PumpUntil([&] { return caller->IsFinished(); });
    EXPECT_FALSE(caller->HasFailed());
    EXPECT_EQ(ToStd(caller->GetRedirectURL()), "https://127.0.0.1/page?id=9");
    // The query travels as the body of the post.
    EXPECT_EQ(RequestBody(0), "id=9&site=kiv");

    const RefPointer<GetRedirectURLCaller> plain = Make<GetRedirectURLCaller>();
    plain->Call(String(URL("/result?id=9", "http").c_str()));
    // Checked without any pumping: a plain http address fails inside `Call`, and the count below
    // shows that no request was sent.
    EXPECT_TRUE(plain->HasFailed());
    EXPECT_EQ(service.Requests().size(), 1u);
}

// Uploads go to the address in the stored initialise reply, so the constructor runs that call
// first. It takes request 0, which makes the upload request 1.
class UploadTest : public WebServiceCallsTest
{
protected:
    UploadTest()
    {
        InitializeHandler handler;
        Initialize(handler, InitializeReply("4.3.1"));
        EXPECT_EQ(handler.received, 1);
        // The members are initialised before the constructor's body runs, so the path and the
        // bytes are ready here.
        WriteNativeFile(modelFile, model);
        modelPath.SetFromElement(OpenNativeFolder(folder.Native()).Get());
        modelPath.Append(String("model.qbz"));
    }

    RefPointer<UploadModelCaller> Upload(const std::string& reply)
    {
        service.AddFixture("upload", reply);
        const RefPointer<UploadModelCaller> caller = Make<UploadModelCaller>();
        BasicArray<u8> picture;
        // The cast keeps a byte such as 0xFF at 255 where `char` is signed.
        for (const char byte : pictureBytes)
            picture.Append(u8(byte));
        // The target holds a space, "&", "=", "/" and "+", which all mean something in a form or
        // an address.
        caller->CallWithPicture(modelPath, picture, AString("a b&c=d/+"));
        PumpUntil([&] { return caller->IsFinished(); });
        return caller;
    }

    // Must stay above `modelFile`, whose initialiser uses it.
    TemporaryFolder folder{"web-upload"};
    // Bytes whose Base64 text holds "+", "/" and "=".
    const std::string model = std::string("\xfb\xff\xbf\x00\x3e\x3f\x01", 7);
    // Its Base64 text is "//79/A==".
    const std::string pictureBytes = "\xff\xfe\xfd\xfc";
    const std::string modelFile = folder.Child("model.qbz");
    Path modelPath;
};

TEST_F(UploadTest, TheServiceDecodesWhatWasSent)
{
    const RefPointer<UploadModelCaller> caller =
        Upload("<r><resultURL>https://127.0.0.1/r</resultURL><errorDescription/><error/></r>");
    EXPECT_FALSE(caller->HasFailed());
    EXPECT_EQ(ToStd(caller->GetResultURL()), "https://127.0.0.1/r");
    const std::map<std::string, std::string> fields = FormFields(RequestBody(1));
    // A repeated field would add the "<twice>" entry and make this 4.
    EXPECT_EQ(fields.size(), 3u);
    // The model's Base64 text is "+/+/AD4/AQ==". A "+" read as a space or a "=" taken for a
    // separator would change these bytes, and the zero byte inside must not end the data.
    EXPECT_EQ(Base64Decoded(fields.at("model")), model);
    EXPECT_EQ(Base64Decoded(fields.at("modelImage")), pictureBytes);
    // The target is only percent-encoded, not Base64.
    EXPECT_EQ(fields.at("targetSite"), "a b&c=d/+");
}

TEST_F(UploadTest, RepliesThatAreNoUploadFail)
{
    {
        const RefPointer<UploadModelCaller> caller =
            Upload("<r><resultURL>https://127.0.0.1/r</resultURL><errorDescription>d</errorDescription></r>");
        // The "error" element is missing altogether. That fails the upload even with a result
        // address, while an empty one is accepted above; what was read stays available.
        EXPECT_TRUE(caller->HasFailed());
        EXPECT_EQ(ToStd(caller->GetResultURL()), "https://127.0.0.1/r");
        EXPECT_EQ(ToStd(caller->GetErrorDescription()), "d");
    }
    {
        const RefPointer<UploadModelCaller> caller =
            Upload("<r><resultURL/><errorDescription>Too big</errorDescription><error>2</error></r>");
        // A filled "error" element fails the upload, and its text is kept for the caller.
        EXPECT_TRUE(caller->HasFailed());
        EXPECT_EQ(ToStd(caller->GetError()), "2");
    }
    {
        const RefPointer<UploadModelCaller> caller = Upload("<r><resultURL/><errorDescription/><error/></r>");
        // No error is named, but without a result address there is nothing to go on with.
        EXPECT_TRUE(caller->HasFailed());
    }
}

} // namespace
} // namespace VARO::Testing
