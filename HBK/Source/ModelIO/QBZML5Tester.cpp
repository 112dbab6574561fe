#include "ModelIO/QBZML5Tester.h"

#include "ModelIO/ModelLoaderQBZML5.h"
#include "Resources/XMLDOMNodeAString.h"

#include <cstring>

namespace VARO {

namespace {

// Root, "BuildingInstructions", "BuildingInstruction": the depth of an instruction's own steps.
constexpr u32 InstructionDepth = 3;

bool TesterNameIs(const XMLDOMNodeAString& element, const char* name)
{
    const AString& elementName = element.GetName();
    const u32 length = static_cast<u32>(std::strlen(name));
    return elementName.GetLength() == length && std::memcmp(elementName.GetData(), name, length) == 0;
}

} // namespace

bool QBZML5Tester::Test(XMLDOMNodeAString* root)
{
    return root != nullptr && loader.CheckRoot(*root);
}

bool QBZML5Tester::Keep(const XMLDOMNodeAString* const* open, u32 count, const char* name)
{
    if (count < InstructionDepth || !TesterNameIs(*open[1], "BuildingInstructions") ||
        !TesterNameIs(*open[2], "BuildingInstruction"))
        return true;
    if (open[2] != instruction)
    {
        instruction = open[2];
        stepsSeen = 0;
        openSteps.clear();
        allowanceKnown = FindStepAllowance(*open[0]);
    }
    if (!allowanceKnown)
        return true;
    // The loader refuses the instruction at the step past its allowance, at the latest,
    // and reads nothing of it after that step's start.
    if (stepsSeen > stepAllowance)
        return false;
    if (IsCountedStep(open, count, name))
        ++stepsSeen;
    return true;
}

// The loader reads the first "Bricks" of the root, and each of its parts enters the map the
// allowance is counted from at most once. Any earlier child of the root has ended, so its
// parts are all there; a "Bricks" after the instruction is not known yet.
bool QBZML5Tester::FindStepAllowance(const XMLDOMNodeAString& root)
{
    const XMLDOMNodeAString* bricks = root.FindChild("Bricks");
    if (bricks == nullptr)
        return false;
    u64 parts = 0;
    for (const RefPointer<XMLDOMNodeAString>& brick : bricks->GetChildren())
    {
        if (!TesterNameIs(*brick, "Brick"))
            continue;
        for (const RefPointer<XMLDOMNodeAString>& part : brick->GetChildren())
        {
            if (TesterNameIs(*part, "Part"))
                ++parts;
        }
    }
    stepAllowance = ModelLoaderQBZML5::StepAllowance + static_cast<u64>(ModelLoaderQBZML5::MaximumStepsPerPart) * parts;
    return true;
}

bool QBZML5Tester::IsCountedStep(const XMLDOMNodeAString* const* open, u32 count, const char* name)
{
    // Each open step is checked once while it stays open: drop those that have ended, then
    // take in the open elements below them for as long as they are steps.
    const u32 below = count - InstructionDepth;
    while (!openSteps.empty() &&
           (openSteps.size() > below || openSteps.back() != open[InstructionDepth + openSteps.size() - 1]))
        openSteps.pop_back();
    while (openSteps.size() < below && TesterNameIs(*open[InstructionDepth + openSteps.size()], "Step"))
        openSteps.push_back(open[InstructionDepth + openSteps.size()]);
    return openSteps.size() == below && std::strcmp(name, "Step") == 0;
}

} // namespace VARO
