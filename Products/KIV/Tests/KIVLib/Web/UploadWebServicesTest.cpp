/*
 * Checks how the upload services pass a content checker's answers on to their listeners, by making
 * the shared checker report failures directly.
 */
#include "KIVLib/Web/UploadWebServices.h"

#include "Support/MemoryPreferencesScope.h"

#include <gtest/gtest.h>

#include <vector>

namespace VARO {
namespace {

class RecordingListener : public UploadNewContentListener
{
public:
    void OnNewContentResult(int result) override { results.push_back(result); }
    std::vector<int> results;
};

TEST(UploadWebServicesTest, EveryListenerStillListeningHearsEachAnswer)
{
    Testing::MemoryPreferencesScope preferences;
    const RefPointer<UploadWebServices> services = Make<UploadWebServices>();
    RecordingListener staying;
    RecordingListener leaving;
    services->AddNewContentListener(&staying);
    // A second add of the same listener must not double its answers.
    services->AddNewContentListener(&staying);
    services->AddNewContentListener(&leaving);
    NewContentChecker::Get()->OnNewContentFailed();
    // Removed between two answers, so it hears only the first; 4 is the result both get for a
    // failed check.
    services->RemoveNewContentListener(&leaving);
    NewContentChecker::Get()->OnNewContentFailed();
    EXPECT_EQ(staying.results, (std::vector<int>{4, 4})) << "once per answer, however often added";
    EXPECT_EQ(leaving.results, (std::vector<int>{4}));
    services->FinalRelease();
}

} // namespace
} // namespace VARO
