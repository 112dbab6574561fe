#include "KIVLib/Web/UploadWebServices.h"

#include "KIVLib/Web/KIVWebCommunicator.h"

#include <algorithm>

namespace VARO {

UploadWebServices::UploadWebServices()
{
    if (NewContentChecker* checker = NewContentChecker::Get())
        NewContentCheckerObserver::Connect(checker);
}

void UploadWebServices::FinalRelease()
{
    listeners.clear();
    if (NewContentChecker* checker = NewContentChecker::Get())
        NewContentCheckerObserver::Disconnect(checker);
    UploadServices::FinalRelease();
}

bool UploadWebServices::HasUploadAddress()
{
    KIVWebCommunicator* communicator = KIVWebCommunicator::Get();
    return communicator && !communicator->GetUploadModelURL().IsEmpty();
}

bool UploadWebServices::GetGenerateGuideBeforeUpload()
{
    KIVWebCommunicator* communicator = KIVWebCommunicator::Get();
    return communicator && communicator->GetGenerateBGBeforeUpload();
}

void UploadWebServices::AddNewContentListener(UploadNewContentListener* listener)
{
    if (listener && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void UploadWebServices::RemoveNewContentListener(UploadNewContentListener* listener)
{
    std::erase(listeners, listener);
}

void UploadWebServices::CheckForNewContent(const Version& installedBrickSetVersion)
{
    if (NewContentChecker* checker = NewContentChecker::Get())
        checker->CheckForNewContent(installedBrickSetVersion);
}

void UploadWebServices::OnNewContentStatus(u32 status)
{
    // A listener may leave while it hears the answer.
    const std::vector<UploadNewContentListener*> hearing = listeners;
    for (UploadNewContentListener* listener : hearing)
    {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
            listener->OnNewContentResult(static_cast<int>(status));
    }
}

} // namespace VARO
