#pragma once

#include "Base/BasicArray.h"
#include "Base/MainUpdater.h"
#include "Base/ObjectFactory.h"
#include "Base/Platform.h"
#include "Base/RefPointer.h"
#include "Base/SystemUpdater.h"
#include "Base/Thread.h"
#include "Base/Version.h"
#include "KIVLib/Web/FileDownloader.h"
#include "KIVLib/Web/FileDownloaderObserver.h"
#include "KIVLib/Web/FileSaverObserver.h"
#include "KIVLib/Web/KIVWebObserver.h"
#include "LoopbackService.h"
#include "Platform/Qt/StreamConnection.h"
#include "Storage/Directory.h"
#include "Storage/File.h"
#include "Storage/RegisterStorageFactories.h"
#include "Storage/RootDirectory.h"
#include "StoredZip.h"
#include "Support/MemoryPreferencesScope.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace VARO::Testing {

// Every file below a native folder, by relative path, with its bytes; folders end in "/".
inline std::map<std::string, std::string> FolderContents(const std::string& native)
{
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(native))
    {
        const std::string relative = std::filesystem::relative(entry.path(), native).string();
        if (entry.is_directory())
        {
            contents[relative + "/"] = "";
            continue;
        }
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << file.rdbuf();
        contents[relative] = bytes.str();
    }
    return contents;
}

inline void WriteNativeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline RefPointer<Directory> OpenNativeFolder(const std::string& native)
{
    return RootDirectory::Get()->OpenDirectory(Platform::NativePathToPath(String(native.c_str())), false);
}

// The bytes as a file of the "memory" volume, the way a downloader keeps a body. The
// bytes must outlive the file.
inline Path WrapInMemoryFile(const std::string& bytes)
{
    File::WrapArgs args;
    args.data = bytes.data();
    args.size = u32(bytes.size());
    const RefPointer<File> file = ObjectFactory::Get()->Make<File>(&args);
    Path path;
    if (file)
        path.SetFromElement(file.Get());
    return path;
}

// The test's thread as the program's main thread, which keeps objects handed over
// inside their own notifications to the end of the tick.
class AttachedMainThread
{
public:
    AttachedMainThread() { attached = thread.Attach(); }
    ~AttachedMainThread()
    {
        if (attached)
            thread.Detach();
    }
    AttachedMainThread(const AttachedMainThread&) = delete;
    AttachedMainThread& operator=(const AttachedMainThread&) = delete;

private:
    Thread thread;
    bool attached = false;
};

// Writes down every notification of a saver, one text each.
class RecordingSaverObserver : public FileSaverObserver
{
public:
    ~RecordingSaverObserver() override { Disconnect(); }
    void OnSaveProgress(u32 done, u32 total) override
    {
        events.push_back("progress " + std::to_string(done) + " " + std::to_string(total));
    }
    void OnSaveFailed() override { events.push_back("failed"); }
    void OnSaveFinished(u32 result) override { events.push_back("finished " + std::to_string(result)); }

    std::vector<std::string> events;
};

// Writes down every notification of a downloader, one text each.
class RecordingDownloaderObserver : public FileDownloaderObserver
{
public:
    ~RecordingDownloaderObserver() override { Disconnect(); }
    void OnDownloadStarted() override { events.push_back("started"); }
    void OnDownloadFinished(u32 result) override
    {
        ++outcomes;
        events.push_back("finished " + std::to_string(result));
        if (onFinished)
            onFinished();
    }
    void OnDownloadProgress(u32, u32) override {}
    void OnSaveProgress(u32 done, u32 total) override
    {
        events.push_back("save " + std::to_string(done) + " " + std::to_string(total));
    }
    void OnDownloadFailed() override
    {
        ++outcomes;
        events.push_back("failed");
    }

    std::vector<std::string> events;
    int outcomes = 0;
    std::function<void()> onFinished;
};

// Tests against the loopback service, with the program's preferences in memory and the
// service's test authority trusted. Bytes move in Qt's event loop, run by hand.
class LoopbackWebTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!QCoreApplication::instance())
        {
            static int argc = 1;
            static char name[] = "KIVLibTests";
            static char* argv[] = {name, nullptr};
            application = std::make_unique<QCoreApplication>(argc, argv);
        }
        RegisterStorageFactories();
        std::ifstream authority(LoopbackService::CertificateFile("authority.pem"));
        std::stringstream text;
        text << authority.rdbuf();
        ASSERT_TRUE(TrustCertificateAuthorityForTests(AString(text.str().c_str())));
    }

    static void TearDownTestSuite()
    {
        MainUpdater::Get()->Update();
        KIVWebObserver::SetApplicationIdentity(String("Kivmaker"), Version{4, 3, 0, 0});
        application.reset();
    }

    LoopbackWebTest()
    {
        // The preferences scope emptied the registry, the object factory with it.
        RegisterStorageFactories();
        KIVWebObserver::SetApplicationIdentity(String("Kiv maker"), Version{4, 3, 1, 0});
    }

    ~LoopbackWebTest() override { Tick(); }

    static void Tick()
    {
        QCoreApplication::processEvents();
        SystemUpdater::Get()->Update();
        MainUpdater::Get()->Update();
    }

    // Runs Qt's loop and the program's ticks until the condition holds. The bound only
    // keeps a broken test from hanging; nothing here is timed.
    static void PumpUntil(const std::function<bool()>& condition)
    {
        QElapsedTimer guard;
        guard.start();
        while (!condition())
        {
            ASSERT_LT(guard.elapsed(), 30000) << "nothing happened";
            Tick();
            QThread::msleep(1);
        }
    }

    std::string URL(const std::string& path, const char* scheme = "https") const
    {
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(service.GetPort()) + path;
    }

    // The body of the service's n-th request (from 0).
    std::string RequestBody(size_t index) const
    {
        const std::vector<std::string> requests = service.Requests();
        if (index >= requests.size())
            return "<no request>";
        const std::string& request = requests[index];
        return request.substr(request.find("\r\n\r\n") + 4);
    }

    AttachedMainThread mainThread;
    MemoryPreferencesScope preferences;
    LoopbackService service{LoopbackService::Options{}};

    static inline std::unique_ptr<QCoreApplication> application;
};

} // namespace VARO::Testing
