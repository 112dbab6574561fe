/*
 * Builds one of each engine part and checks the type number it reports and the parent it names.
 * The parts are held through their common base, so the calls go through the interface that they
 * share. Analyzers must name their producer as parent and strategies their program, while a
 * generator has no parent.
 */
#include "BIGeneratorHost.h"

#include "Base/AString.h"
#include "KIVLib/BuildingInstructions/BIGeneratorConstructive.h"
#include "KIVLib/BuildingInstructions/BIGeneratorDestructive.h"
#include "KIVLib/BuildingInstructions/BIProgramGeneric.h"

#include <gtest/gtest.h>

namespace VARO::Testing {
namespace {

TEST(BIFacadeTest, EveryPartOfTheEngineTellsItsKindAndWhoHoldsIt)
{
    GeneratorHost host;
    RefPointer<BIProducer> producer = Make<BIProducer>("Test", host);
    RefPointer<BIProgramGeneric> program = Make<BIProgramGeneric>(true, true, 0.5f, 0.5f, 0.5f);
    const RefPointer<BIFacade> parts[] = {
        Make<BIGeneratorConstructive>(host), Make<BIGeneratorDestructive>(host), program, producer,
        producer->GetAnalyzers()[0],         program->GetEntries()[0].second};
    // Listed in the order of parts: both generators are 1, the program and the analyzer 2, the
    // producer 5 and the strategy 4.
    const int types[] = {1, 1, 2, 5, 2, 4};
    for (u32 i = 0; i < std::size(types); ++i)
        EXPECT_EQ(parts[i]->GetType(), types[i]) << parts[i]->GetName().ToUTF8().GetData();
    EXPECT_EQ(parts[0]->GetName(), String("Constructive"));
    EXPECT_EQ(parts[1]->GetName(), String("Destructive"));
    for (const RefPointer<BIAnalyzer>& analyzer : producer->GetAnalyzers())
        EXPECT_EQ(analyzer->GetParent(), producer.Get());
    for (const BIFilter::Entry& entry : program->GetEntries())
        EXPECT_EQ(entry.second->GetParent(), program.Get());
    // Strategies reached through a relaxed program still answer to the program it was made from.
    EXPECT_EQ(program->CreateRelaxed()->GetEntries()[0].second->GetParent(), program.Get());
    EXPECT_FALSE(parts[0]->GetParent());
}

} // namespace
} // namespace VARO::Testing
