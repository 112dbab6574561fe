#pragma once

#include "Base/AString.h"
#include "Base/BasicArray.h"
#include "Base/String.h"
#include "KIVLib/Core/KIVResources.h"
#include "KIVLib/Web/KIVWebObserver.h"

namespace VARO {

class Path;

// Sends the user's model and its picture, Base64-encoded in one form, to the upload
// address of the current brand; the service answers with a result address or an error.
class UploadModelCaller : public KIVWebObserver
{
public:
    static constexpr u32 Timeout = 3000000;

    UploadModelCaller();

    // Fails before connecting when the model file cannot be read.
    virtual void Call(const Path& modelFile, const KIVResources::Surface& image, const AString& targetSite);
    // The same with the picture already encoded (PNG bytes, may be empty).
    void CallWithPicture(const Path& modelFile, const BasicArray<u8>& picture, const AString& targetSite);
    void OnReply(u32 contentLength) override;
    // Closes the connection; the call ends failed.
    void Cancel();

    // Only a reply with a result address and an empty "error" succeeds.
    const String& GetResultURL() const { return resultURL; }
    const String& GetErrorDescription() const { return errorDescription; }
    const String& GetError() const { return error; }

    static bool ReadModelFile(const Path& path, BasicArray<u8>& out);
    static AString BuildForm(const BasicArray<u8>& model, const BasicArray<u8>& picture, const AString& targetSite);
    // Reads the three texts of a reply into the fields; false when the reply is a failure.
    bool ReadReply(XMLDOMNode* reply);

private:
    String resultURL;
    String errorDescription;
    String error;
};

} // namespace VARO
