/*
 * Plays a two-phase brick show over the building view. Do builds ConceptBrick objects from the
 * scene and hands them to the fall animation; when that stops, the observer callback passes the
 * bricks it is given to the rebuild animation. Just the fall is observed, so the end of the
 * rebuild starts nothing further. Scene changes refresh the enabled state, and a preference change
 * reloads the sound.
 */
#include "KIVLib/Commands/DeconstructionCommand.h"

#include "Base/Assertions.h"
#include "Base/Preferences.h"
#include "Connectivity/Scene.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/ConceptBrick.h"
#include "KIVLib/BuildingView/FallingBricks.h"
#include "KIVLib/Core/KIVResources.h"
#include "Resources/SimpleSound.h"

namespace VARO {

namespace {

// One phase's settings, passed on to FallingBricks::Start by StartRun, which gives both phases the
// same flight distance and remaining flags.
struct FallingBricksRun
{
    bool reverse;
    u32 totalTime;
    float staggerFactor;
    u32 easing;
};

constexpr FallingBricksRun kFall{false, 8000, 0.0f, 2};
constexpr FallingBricksRun kRebuild{true, 6000, 1.5f, 0};
constexpr float kFlightDistance = 100.0f;
constexpr u8 kFullVolume = 255;

void StartRun(FallingBricks& animation, const BasicArray<RefPointer<ConceptBrick>>& bricks,
              const FallingBricksRun& run)
{
    animation.Start(bricks, run.reverse, run.totalTime, run.staggerFactor, kFlightDistance, true, run.easing, false,
                    true, nullptr);
}

} // namespace

DeconstructionCommand::DeconstructionCommand(BrickConnectSceneControl* view, Render* renderer)
    : Command(true, false), sceneControl(view), fall(Make<FallingBricks>(view, renderer)),
      rebuild(Make<FallingBricks>(view, renderer))
{
    // Observing the rebuild as well would make its own end start it again.
    FallingBricksObserver::Connect(fall.Get());
    LoadExplosionSound();
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        PreferencesObserver::Connect(preferences.Get());
    BrickConnectSceneControlObserver::Connect(view);
}

void DeconstructionCommand::LoadExplosionSound()
{
    KIVResources* resources = KIVResources::Get();
    // Without resources the pointer is null, and Do then runs the show without sound.
    explosion = resources ? resources->LoadSound(String("sound_explosion.mp3")) : nullptr;
}

void DeconstructionCommand::UpdateCommandEnable()
{
    Scene* scene = sceneControl ? sceneControl->GetScene() : nullptr;
    SetEnable(scene && !scene->IsEmpty());
}

void DeconstructionCommand::OnConnect(BrickConnectSceneControl* /*view*/)
{
    UpdateCommandEnable();
}

void DeconstructionCommand::OnElementsChanged()
{
    UpdateCommandEnable();
}

void DeconstructionCommand::Do()
{
    // Stopping a running fall starts the rebuild, which the second stop ends at once.
    StopAnimations();
    BasicArray<RefPointer<ConceptBrick>> bricks;
    ConceptBrick::CreateFromScene(bricks, sceneControl->GetScene());
    StartRun(*fall, bricks, kFall);
    if (explosion)
    {
        explosion->SetVolume(kFullVolume);
        explosion->Play();
    }
}

void DeconstructionCommand::OnFallingBricksStopped(const BasicArray<RefPointer<ConceptBrick>>& bricks,
                                                   bool /*reverse*/)
{
    StartRun(*rebuild, bricks, kRebuild);
}

void DeconstructionCommand::OnPreferenceChanged(const String& key)
{
    // The key is compared without regard to case; the reload replaces the held sound, so the next
    // Do uses the new result.
    if (key.EqualsNoCase(String("PLAYSOUND")))
        LoadExplosionSound();
}

void DeconstructionCommand::StopAnimations()
{
    // The order matters: stopping the fall can start the rebuild through OnFallingBricksStopped,
    // so a rebuild stopped first could be running again afterwards and trip the assertion.
    fall->Stop();
    rebuild->Stop();
    VARO_ASSERT(!fall->IsRunning() && !rebuild->IsRunning(), "a stopped show still moves its bricks");
}

void DeconstructionCommand::FinalRelease()
{
    BrickConnectSceneControlObserver::Disconnect();
    PreferencesObserver::Disconnect();
    FallingBricksObserver::Disconnect();
    Command::FinalRelease();
}

} // namespace VARO
