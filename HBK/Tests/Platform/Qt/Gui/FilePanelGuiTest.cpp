/*
 * Takes the real save dialog through its second format and checks the filters, title, path and
 * index that come out. The panel call blocks, so a polling timer is started beforehand and
 * operates the dialog from inside its event loop.
 */
#include "Platform/Qt/FilePanels.h"

#include "Base/Platform.h"
#include "Platform/Qt/PlatformTestSupport.h"
#include "Storage/Directory.h"
#include "Storage/Path.h"
#include "Storage/RootDirectory.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace VARO {
namespace {

// Works the dialog once it is up, as a person would.
void WhenTheDialogShows(std::function<void(QFileDialog&)> work)
{
    // The timer has no parent; it frees itself once the dialog has been found.
    QTimer* poll = new QTimer();
    QObject::connect(poll, &QTimer::timeout, [poll, work] {
        QFileDialog* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before the work runs, so that no later tick can run the work a second time.
        poll->stop();
        poll->deleteLater();
        work(*dialog);
    });
    poll->start(10);
}

TEST(FilePanelGuiTest, TheSecondFormatOfTheRealSavePanel)
{
    PlatformTest::NativeVolume volume;
    PlatformTest::TemporaryFolder folder;
    ASSERT_TRUE(volume.IsMounted());
    RefPointer<Directory> start =
        RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(PlatformTest::ToString(folder.Native())), false);
    ASSERT_TRUE(start);

    QStringList shownFilters;
    QString shownTitle;
    WhenTheDialogShows([&](QFileDialog& dialog) {
        shownFilters = dialog.nameFilters();
        shownTitle = dialog.windowTitle();
        dialog.selectNameFilter(shownFilters.value(1));
        dialog.selectFile(QStringLiteral("castle"));
        // Queued, so the dialog closes after this callback has returned.
        QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);
    });
    BasicArray<Pair<String, String>> filters;
    filters.Append({String("Model"), String("qbz")});
    // A label that names its pattern already shows it once.
    filters.Append({String("LDraw-Files (*.ldr)"), String("ldr")});
    filters.Append({String("Zip"), String("zip")});
    Path result;
    // 9 matches none of the three filters, so the 1 expected below must have been written by the
    // panel.
    u32 selected = 9;
    ASSERT_TRUE(ShowSaveFilePanel(result, start.Get(), String(), filters, &selected, nullptr, String("Export")));
    EXPECT_EQ(shownFilters, (QStringList{"Model (*.qbz)", "LDraw-Files (*.ldr)", "Zip (*.zip)"}));
    EXPECT_EQ(shownTitle, QStringLiteral("Export"));
    EXPECT_EQ(selected, 1u);
    // The name was given without an extension; ".ldr" comes from the chosen second filter.
    EXPECT_EQ(result.GetName().ToUTF8().GetData(), std::string("castle.ldr"));
    start = nullptr;
}

} // namespace
} // namespace VARO
