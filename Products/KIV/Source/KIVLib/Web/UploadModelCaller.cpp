/*
 * Sends a model file with a picture to the web service as a form and reads the address of the
 * result from the XML reply. Call encodes the picture and passes it to CallWithPicture, which
 * loads the model, builds the form and opens the request. OnReply later parses the answer, fills
 * the three reply texts and ends in Succeed or Fail.
 */
#include "KIVLib/Web/UploadModelCaller.h"

#include "KIVLib/Web/HTTPCommunicator.h"
#include "Base/Base64.h"
#include "KIVLib/Web/KIVWebCommunicator.h"
#include "KIVLib/Web/WebForm.h"
#include "Resources/XMLDOM.h"
#include "Resources/XMLDOMNode.h"
#include "Storage/File.h"
#include "Storage/Path.h"

namespace VARO {

namespace {

// Above this a model does not travel: the form holds it three times over.
constexpr u64 LargestModelFile = 256ull * 1024 * 1024;

// An empty array gives an empty text without calling the encoder, so the form field is still
// present but blank.
AString Base64Of(const BasicArray<u8>& bytes)
{
    AString text;
    if (!bytes.IsEmpty())
        Base64EncodeArray(bytes, text);
    return text;
}

} // namespace

UploadModelCaller::UploadModelCaller() : KIVWebObserver(true, Timeout) {}

bool UploadModelCaller::ReadModelFile(const Path& path, BasicArray<u8>& out)
{
    const RefPointer<File> file = path.OpenFile(ModeRead, false);
    if (!file)
        return false;
    const u64 size = file->GetSize();
    // Tested before the size is narrowed to u32 below. A file of exactly 268435456 bytes is
    // accepted, one byte more is refused.
    if (size > LargestModelFile)
        return false;
    out.Resize(u32(size));
    u64 done = 0;
    // An empty file counts as read. Otherwise a short read is a failure, so a partly read model is
    // not uploaded.
    return size == 0 || (file->ReadAt(0, size, out.GetData(), &done) && done == size);
}

AString UploadModelCaller::BuildForm(const BasicArray<u8>& model, const BasicArray<u8>& picture,
                                     const AString& targetSite)
{
    WebForm form;
    // Base64 turns every 3 bytes into 4 characters, so a 3 MiB model adds 4 MiB of text here.
    form.Add("model", Base64Of(model));
    form.Add("modelImage", Base64Of(picture));
    form.Add("targetSite", targetSite);
    return form.GetText();
}

void UploadModelCaller::Call(const Path& modelFile, const KIVResources::Surface& image, const AString& targetSite)
{
    BasicArray<u8> picture;
    // The picture is optional: if encoding gives nothing, the array stays empty and the model is
    // sent with a blank modelImage.
    if (const RefPointer<DataStreamWithDataRef> png = KIVResources::EncodePNG(image))
    {
        if (png->GetData() && png->GetSize() > 0)
            picture.Assign(png->GetData(), png->GetData() + png->GetSize());
    }
    CallWithPicture(modelFile, picture, targetSite);
}

void UploadModelCaller::CallWithPicture(const Path& modelFile, const BasicArray<u8>& picture,
                                        const AString& targetSite)
{
    BasicArray<u8> model;
    // An unreadable or too large model fails here, before any request is opened.
    if (!ReadModelFile(modelFile, model))
        return Fail();
    // Set before the request is opened, so the limit is in place when the reply starts to arrive.
    SetReplyLimit(XMLReplyLimit);
    OpenServiceAddress(KIVWebCommunicator::Get()->GetUploadModelURL(), BuildForm(model, picture, targetSite));
}

bool UploadModelCaller::ReadReply(XMLDOMNode* reply)
{
    // Pairs each element name with the member it fills; the references make the loop write
    // straight into this object.
    const struct
    {
        const char* name;
        String& out;
    } texts[] = {{"resultURL", resultURL}, {"errorDescription", errorDescription}, {"error", error}};
    for (const auto& text : texts)
    {
        String value;
        // The first text that cannot be read ends the loop. Those before it in the table are
        // already stored, so after a failure on "error" the other two members hold values from
        // this reply.
        if (!ReadXMLString(reply, String(text.name), value))
            return false;
        text.out = value;
    }
    // A reply that names an error, or no result, is no upload.
    return error.IsEmpty() && !resultURL.IsEmpty();
}

void UploadModelCaller::OnReply(u32 contentLength)
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>();
    // The document is read only if it parsed, and either failure leads to the same Fail.
    if (!ReadReplyXML(contentLength, document.Get()) || !ReadReply(document.Get()))
        return Fail();
    Succeed();
}

void UploadModelCaller::Cancel()
{
    // Only closes the request; neither Succeed nor Fail is called from here.
    Close();
}

} // namespace VARO
