#include "Resources/SimpleSound.h"

#include "Resources/SimpleSoundChangedNotifier.h"
#include "Resources/SimpleSoundMixer.h"
#include "Base/SystemUpdater.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace VARO {
namespace {

// A mono 16-bit PCM WAVE file of a quiet tone.
std::vector<u8> WaveFile(u32 milliseconds)
{
    const u32 rate = 22050;
    const u32 samples = rate * milliseconds / 1000;
    const u32 dataBytes = samples * 2;
    std::vector<u8> out;
    out.reserve(44 + dataBytes);
    auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    auto put = [&](u32 value, u32 bytes) {
        for (u32 i = 0; i < bytes; ++i)
            out.push_back(static_cast<u8>(value >> (8 * i)));
    };
    text("RIFF");
    put(36 + dataBytes, 4);
    text("WAVE");
    text("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    text("data");
    put(dataBytes, 4);
    for (u32 i = 0; i < samples; ++i)
        put(static_cast<u32>((i / 25) % 2 == 0 ? 1000 : -1000), 2);
    return out;
}

class SimpleSoundTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

    RefPointer<SimpleSound> LoadedSound(u32 milliseconds)
    {
        const std::vector<u8> bytes = WaveFile(milliseconds);
        RefPointer<SimpleSound> sound = Make<SimpleSound>();
        EXPECT_TRUE(sound->LoadFromMemory(bytes.data(), static_cast<u32>(bytes.size())));
        return sound;
    }

    // The mixer's thread queues the report of an end for the main thread and wakes it.
    void SetUp() override
    {
        SystemUpdater::SetWakeHandler([this] { ++queuedEndReports; });
    }
    void TearDown() override { SystemUpdater::SetWakeHandler(nullptr); }

    // Waits for the playback to end by itself and for the mixer's thread to report the end,
    // however long a loaded machine takes, then lets the report reach the sound through the
    // system updater.
    bool WaitForEnd(SimpleSound& sound)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((sound.IsPlaying() || queuedEndReports.load() == 0) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const bool ended = !sound.IsPlaying() && queuedEndReports.exchange(0) != 0;
        TickSystemUpdater();
        return ended;
    }

    static void TickSystemUpdater() { SystemUpdater::Get()->Update(); }

    std::atomic<int> queuedEndReports{0};
};

TEST_F(SimpleSoundTest, LoadsFromFilesAndRefusesOtherData)
{
    TemporaryFolder folder;
    ASSERT_NE(folder.Get(), nullptr);
    const std::vector<u8> bytes = WaveFile(50);
    std::ofstream(folder.NativePath("click.wav"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream(folder.NativePath("broken.wav"), std::ios::binary) << "RIFF garbage that is not a sound";

    EXPECT_TRUE(SimpleSound::IsAvailable());
    RefPointer<SimpleSound> sound = Make<SimpleSound>();
    ASSERT_TRUE(sound->Load(folder.PathOf("click.wav")));
    EXPECT_EQ(sound->GetVolume(), SimpleSound::DefaultVolume);
    EXPECT_FALSE(sound->Load(folder.PathOf("broken.wav")));
    EXPECT_FALSE(sound->IsLoaded());
    EXPECT_FALSE(sound->Load(folder.PathOf("missing.wav")));
    EXPECT_FALSE(sound->Play());
    EXPECT_FALSE(sound->Stop());
    EXPECT_TRUE(sound->SetVolume(200));
    EXPECT_EQ(sound->GetVolume(), SimpleSound::DefaultVolume);
}

// A sound is decoded when it first plays: one whose header reads but whose data does not
// loads, then neither plays nor stays loaded.
TEST_F(SimpleSoundTest, ASoundThatDoesNotDecodeDoesNotPlay)
{
    std::vector<u8> bytes = WaveFile(50);
    // The format chunk claims samples of no size.
    bytes[34] = 0;
    RefPointer<SimpleSound> sound = Make<SimpleSound>();
    ASSERT_TRUE(sound->LoadFromMemory(bytes.data(), static_cast<u32>(bytes.size())));
    EXPECT_FALSE(sound->Play());
    EXPECT_FALSE(sound->IsLoaded());
    EXPECT_FALSE(sound->Play());
    EXPECT_FALSE(sound->Stop());
}

TEST_F(SimpleSoundTest, PlayStartsOnceAndEndsByItself)
{
    RefPointer<SimpleSound> sound = LoadedSound(120);
    ASSERT_TRUE(sound->Play());
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(sound->Play());
    ASSERT_TRUE(WaitForEnd(*sound));
    EXPECT_FALSE(sound->IsPlaying());
    // Played again from the start.
    ASSERT_TRUE(sound->Play());
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(sound->Stop());
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(SimpleSoundTest, LoopingRestartsUntilTurnedOffOrStopped)
{
    RefPointer<SimpleSound> sound = LoadedSound(80);
    EXPECT_TRUE(sound->SetLooping(true));
    ASSERT_TRUE(sound->Play());
    ASSERT_TRUE(WaitForEnd(*sound));
    EXPECT_TRUE(sound->IsPlaying());

    sound->SetLooping(false);
    ASSERT_TRUE(WaitForEnd(*sound));
    EXPECT_FALSE(sound->IsPlaying());

    sound->SetLooping(true);
    ASSERT_TRUE(sound->Play());
    EXPECT_TRUE(sound->Stop());
    TickSystemUpdater();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_TRUE(sound->IsLooping());
}

TEST_F(SimpleSoundTest, VolumeRange)
{
    RefPointer<SimpleSound> sound = LoadedSound(20);
    EXPECT_TRUE(sound->SetVolume(255));
    EXPECT_EQ(sound->GetVolume(), 255);
    EXPECT_TRUE(sound->SetVolume(0));
    EXPECT_EQ(sound->GetVolume(), 0);
}

TEST_F(SimpleSoundTest, ReleasingAPlayingSoundStopsIt)
{
    RefPointer<SimpleSound> sound = LoadedSound(500);
    sound->SetLooping(true);
    ASSERT_TRUE(sound->Play());
    sound = nullptr;
    TickSystemUpdater();
}

class RecordingObserver : public SimpleSoundChangedObserver
{
public:
    void OnSimpleSoundChanged(const RefPointer<SimpleSound>& sound, bool loop) override
    {
        ++calls;
        lastSound = sound;
        lastLoop = loop;
        if (detachDuringCall != nullptr)
            detachDuringCall->Disconnect(notifier);
    }

    int calls = 0;
    RefPointer<SimpleSound> lastSound;
    bool lastLoop = false;
    RecordingObserver* detachDuringCall = nullptr;
    SimpleSoundChangedNotifier* notifier = nullptr;
};

// Opened on a thread of its own while the environment names a driver that cannot open: the
// device falls back to the silent driver, and sounds load and play. In a process of its own,
// since the device opens once per process.
TEST(SimpleSoundMixerTest, OpensOnItsOwnThreadAndFallsBackToTheSilentDriver)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            SimpleSoundMixer::Get().StartOpening();
            const std::vector<u8> bytes = WaveFile(50);
            RefPointer<SimpleSound> sound = Make<SimpleSound>();
            const bool played = sound->LoadFromMemory(bytes.data(), static_cast<u32>(bytes.size())) && sound->Play();
            std::_Exit(played ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SimpleSoundChangedNotifierTest, EveryObserverHearsOfTheChange)
{
    RefPointer<SimpleSoundChangedNotifier> notifier = Make<SimpleSoundChangedNotifier>();
    RefPointer<RecordingObserver> first = Make<RecordingObserver>();
    RefPointer<RecordingObserver> second = Make<RecordingObserver>();
    first->Connect(notifier.Get());
    second->Connect(notifier.Get());

    RefPointer<SimpleSound> sound = Make<SimpleSound>();
    notifier->Notify(sound, true);
    EXPECT_EQ(first->lastSound.Get(), sound.Get());
    EXPECT_TRUE(second->lastLoop);

    // The first observer detaches the second, which is then skipped.
    first->detachDuringCall = second.Get();
    first->notifier = notifier.Get();
    notifier->Notify(RefPointer<SimpleSound>(), false);
    EXPECT_EQ(first->calls, 2);
    EXPECT_TRUE(first->lastSound.IsNull());
    EXPECT_FALSE(first->lastLoop);
    EXPECT_EQ(second->calls, 1);
}

} // namespace
} // namespace VARO
