#pragma once

#include "KIVLib/BuildingInstructions/BGAutomaticApplication.h"
#include "KIVLib/BuildingInstructions/BIBrickPrimitive.h"
#include "KIVLib/BuildingInstructions/BI.h"
#include "KIVLib/BuildingInstructions/BIStorage.h"
#include "KIVLib/BuildingInstructions/BuildingGuideGenerator.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "Platform/Qt/Application.h"

#include <vector>

namespace VARO::Testing {

// A generator that ends its generation on its third update as told, the way the real one
// does: a success stores a one-step guide first, a cancel marks the application cancelled.
class ScriptedGuideGenerator : public BuildingGuideGenerator
{
public:
    enum class Outcome
    {
        Generated,
        Failed,
        Cancelled,
    };

    ScriptedGuideGenerator(BrickConnectSceneControl* building, Outcome end)
        : BuildingGuideGenerator(building), view(building), outcome(end)
    {
    }

    bool Generate(bool clearFirst) override
    {
        clears.push_back(clearFirst);
        updates = 0;
        return true;
    }

    void Update() override
    {
        ++updates;
        Application* program = Application::Get();
        modalUpdates.push_back(program && program->IsModal());
        if (updates < 3)
            return;
        if (outcome == Outcome::Cancelled)
            GetApplication()->Cancel();
        if (outcome == Outcome::Generated)
        {
            RefPointer<BIStorage> guide = Make<BIStorage>();
            guide->GetEvents().Append(Make<BIStorage::Step>());
            BI::From(view->GetBI())->SetStorage(guide);
        }
        Notify(&BuildingGuideGeneratorObserver::OnGenerationFinished, outcome != Outcome::Failed &&
                                                                           outcome != Outcome::Cancelled);
    }

    BrickConnectSceneControl* view;
    Outcome outcome;
    int updates = 0;
    std::vector<bool> clears;
    // Per update: whether a modal loop held the program.
    std::vector<bool> modalUpdates;
};

} // namespace VARO::Testing
