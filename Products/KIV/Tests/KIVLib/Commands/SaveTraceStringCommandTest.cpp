/*
 * Runs the save command with the file panel and the alert panels replaced by scripted responders,
 * then compares the bytes on disk with the trace log. The fixture installs both responders and
 * makes the trace keep its lines before each test, and undoes this afterwards. A test sets the
 * panel's next answer through Choose, calls Do and reads the file back raw, while what the command
 * asked and showed stays in the two responders.
 */
#include "KIVLib/Commands/SaveTraceStringCommand.h"

#include "Base/TraceHook.h"
#include "Platform/Qt/AlertPanelResponder.h"
#include "Platform/Qt/FilePanelRequest.h"
#include "Platform/Qt/FilePanelResponder.h"
#include "Platform/Qt/FilePanels.h"
#include "Platform/Qt/PlatformTestSupport.h"
#include "Platform/Qt/RunAlertPaneleUpdateObserver.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace VARO {
namespace {

class SaveTraceAnswer : public FilePanelResponder
{
public:
    // Keeps a copy of the request, so a test can look at it after Do has returned. Without a call
    // of Choose the answer is a default-made one, which the cancelling test counts on as a cancel.
    void Answer(const FilePanelRequest& request, FilePanelAnswer& answer) override
    {
        ++asked;
        last = request;
        answer = next;
    }
    FilePanelAnswer next;
    FilePanelRequest last;
    int asked = 0;
};

class SaveTraceAlerts : public AlertPanelResponder
{
public:
    // Joins every alert as "message|title;", so one comparison covers the number, order and text
    // of the alerts, and an empty string means that none came up.
    int Answer(const RunAlertPaneleUpdateObserver& panel) override
    {
        shown += panel.GetMessage().ToUTF8().GetData();
        shown += "|";
        shown += panel.GetTitle() != nullptr ? panel.GetTitle()->ToUTF8().GetData() : "<none>";
        shown += ";";
        return 0;
    }
    std::string shown;
};

// Alert panels are widgets: they need a desktop application.
class SaveTraceDesktop
{
public:
    SaveTraceDesktop()
    {
        // Qt allows one application object at a time, so one that is already there is used and
        // left to its owner.
        if (QCoreApplication::instance() != nullptr)
            return;
        // Qt picks its platform plugin while QApplication is constructed, so this must be set
        // before.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QApplication>(argc, arguments);
    }

private:
    // QApplication keeps referring to the count and the array, so they stand before it here and
    // are destroyed after it.
    int argc = 1;
    char name[16] = "KIVLibTests";
    char* arguments[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
};

class SaveTraceStringCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(volume.IsMounted());
        ASSERT_TRUE(folder.IsCreated());
        savedFlags = GetTraceFlags();
        SetTraceFlags(kTraceKeepLines);
        SetFilePanelResponder(&files);
        RunAlertPaneleUpdateObserver::SetResponder(&alerts);
    }

    void TearDown() override
    {
        // The responders are members of the fixture and are gone soon after this, so the global
        // pointers to them must be cleared first.
        RunAlertPaneleUpdateObserver::SetResponder(nullptr);
        SetFilePanelResponder(nullptr);
        SetTraceFlags(savedFlags);
    }

    void Choose(const std::string& native)
    {
        files.next.confirmed = true;
        files.next.nativePath = PlatformTest::ToString(native);
    }

    static std::string Read(const std::string& native)
    {
        std::ifstream in(native, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Writes the bytes FF FE and then each unit low byte first, whatever the byte order of the
    // machine: U+4E2D becomes 2D 4E.
    static std::string Encoded(const std::u16string& text)
    {
        std::string bytes = "\xFF\xFE";
        for (char16_t unit : text)
        {
            bytes += static_cast<char>(unit & 0xFF);
            bytes += static_cast<char>(unit >> 8);
        }
        return bytes;
    }
    static std::string EncodedLog(const String& text)
    {
        return Encoded(std::u16string(reinterpret_cast<const char16_t*>(text.GetUTF16()), text.GetLength()));
    }

    SaveTraceDesktop desktop;
    PlatformTest::NativeVolume volume;
    PlatformTest::TemporaryFolder folder;
    SaveTraceAnswer files;
    SaveTraceAlerts alerts;
    RefPointer<SaveTraceStringCommand> command = Make<SaveTraceStringCommand>(nullptr);
    u32 savedFlags = 0;
};

TEST_F(SaveTraceStringCommandTest, TheFileHoldsTheMarkAndTheTraceAsLittleEndianUnitsAndNothingMore)
{
    const std::string target = folder.Child("trace.txt");
    // A megabyte of old content: a save that did not cut the file down would leave x's behind the
    // trace and fail the comparison.
    std::ofstream(target, std::ios::binary) << std::string(1 << 20, 'x');
    Trace(String(u"first line \u00e9\u4e2d"), false);
    Choose(target);
    command->Do();
    const std::string first = Read(target);
    EXPECT_EQ(first, EncodedLog(GetTraceLog()));
    // substr(2) drops the two bytes of the mark. Only the end of the file is compared with this
    // line, so lines kept in the log from earlier do no harm.
    const std::string line = Encoded(u"first line \u00e9\u4e2d\r\n").substr(2);
    ASSERT_GE(first.size(), line.size());
    EXPECT_EQ(first.substr(first.size() - line.size()), line);
    EXPECT_EQ(files.last.kind, FilePanelRequest::Kind::Save);
    EXPECT_TRUE(files.last.filters.IsEmpty());

    Trace(String("second"), false);
    command->Do();
    const std::string second = Read(target);
    EXPECT_EQ(second, EncodedLog(GetTraceLog()));
    // The second save writes the whole log again, not just the news: the first content comes back
    // unchanged, mark included, followed by the one new line.
    EXPECT_EQ(second.substr(0, first.size()), first);
    EXPECT_EQ(second.substr(first.size()), Encoded(u"second\r\n").substr(2));
    EXPECT_EQ(alerts.shown, "");
    EXPECT_TRUE(command->GetEnable());
}

TEST_F(SaveTraceStringCommandTest, CancellingWritesNothingAndAnUnwritablePlaceIsReported)
{
    command->Do();
    EXPECT_EQ(files.asked, 1);
    EXPECT_EQ(alerts.shown, "");

    // No one creates files in the process folder, not even an administrator,
    // whom permissions do not stop.
    Choose("/proc/kivmaker-trace.txt");
    command->Do();
    EXPECT_EQ(alerts.shown, "Could not open file for write.|Write log error!;");
}

} // namespace
} // namespace VARO
