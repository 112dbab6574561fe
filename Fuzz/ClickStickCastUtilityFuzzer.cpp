// A click-and-stick recording ("cstRecording.dat") replayed as the developer replays a
// drag: every frame read from the file, answered by searches that depend only on the
// placement they are given, until the replay ends.

#include "Base/Types.h"
#include "Connectivity/ClickStickCastSimpleUtility.h"
#include "Storage/File.h"
#include "Support/FuzzMemoryFolder.h"
#include "Support/FuzzTarget.h"

#include <cmath>

using namespace VARO;

namespace {

// Searches that answer from the placement alone, so each input replays the same way.
class ReplayCast : public ClickStickCastSimpleUtility
{
public:
    void OnReplayEnded(bool completed) override
    {
        ended = true;
        endedWhole = completed;
    }

    bool ended = false;
    bool endedWhole = false;

protected:
    bool SearchCone(const Vector3&, const Vector3&, const Matrix3D& start, float,
                    Scene::ConnectionResult& found, bool& placed) override
    {
        placed = start.GetTranslation().x > 0.0f;
        found.transformation = start;
        if (start.GetTranslation().y > 1.0f)
            found.connections.Append(PrimitiveConnectionInfo());
        return start.GetTranslation().y > 1.0f;
    }
    bool SearchSphere(const Matrix3D& start, float, Scene::ConnectionResult& found, bool& placed) override
    {
        placed = false;
        found.transformation = start;
        if (start.GetTranslation().z > 0.0f)
            found.connections.Append(PrimitiveConnectionInfo());
        return start.GetTranslation().z > 0.0f;
    }
};

} // namespace

KIVMAKER_FUZZ_TARGET(ClickStickCastUtilityFuzzer)
{
    Fuzz::InitializeProgram();
    Fuzz::FuzzMemoryFolder folder;
    if (!folder.WriteFile("cstRecording.dat", data, size))
        return;
    RefPointer<File> file = folder.Get()->OpenFile(String("cstRecording.dat"), ModeRead, false, nullptr);
    if (!file)
        return;
    ReplayCast cast;
    if (!cast.StartReplay(file.Get()))
    {
        Fuzz::Check(!cast.IsReplaying(), "a refused file starts no replay");
        return;
    }
    // Each cast reads at least one result record, so the file bounds the frames.
    const u32 mostFrames = static_cast<u32>(size / ClickStickCastUtility::ResultRecordSize) + 1;
    for (u32 step = 0; cast.IsReplaying() && step <= mostFrames; ++step)
    {
        // The next frame's tag says which cast recorded it; anything else is a full one.
        u8 tag[4] = {};
        u64 done = 0;
        // A short read shows in `done`, which the check below reads.
        (void)file->ReadAt(file->GetPosition(), sizeof tag, tag, &done);
        const bool whole =
            !(done == sizeof tag && tag[0] == '1' && tag[1] == '0' && tag[2] == 'D' && tag[3] == '3');
        const bool going =
            whole ? cast.Cast(Vector3(0, 10, 0), Vector3(0, -1, 0), 100.0f) : cast.CastSimple(Matrix3D());
        Fuzz::Check(going || cast.ended, "a cast refuses only when the replay ended");
        if (!going)
            break;
    }
    Fuzz::Check(!cast.IsReplaying(), "every replay ends within the file");
    Fuzz::Check(cast.ended, "the end of a replay is reported");
    Fuzz::Check(cast.GetFrame() <= mostFrames, "no frame without a result record");
}
