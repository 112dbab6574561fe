/*
 * Sends a form that identifies the installation and fills a result from the XML that answers it.
 * Call gathers the form from the preferences, the text locale and the application's identity;
 * OnReply parses the body and passes it to ReadReply, which reads the required elements first and
 * the optional ones after. The form, address and version steps are static and need no caller
 * object. One missing required element fails the request.
 */
#include "KIVLib/Web/InitializeFabrikorCaller.h"

#include "KIVLib/Web/HTTPCommunicator.h"
#include "Base/Preferences.h"
#include "Base/Version.h"
#include "KIVLib/Web/WebForm.h"
#include "Resources/TextLocale.h"
#include "Resources/XMLDOM.h"
#include "Resources/XMLDOMNode.h"

namespace VARO {

InitializeFabrikorCaller::InitializeFabrikorCaller() : KIVWebObserver(true, Timeout)
{
    SetTotalTimeLimit(XMLCallTimeLimit);
}

AString InitializeFabrikorCaller::BuildForm()
{
    String identifier;
    // Without preferences or a locale the form is still built, with empty values.
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        preferences->GetPreference(String("ApplicationID"), identifier);
    String locale;
    if (const RefPointer<TextLocale> textLocale = TextLocale::Get())
        locale = textLocale->GetLanguage();
    String name;
    Version version{0, 0, 0, 0};
    // Drops whatever a failed lookup left behind, so the form then carries 0 for each number.
    if (!GetApplicationIdentity(name, version))
        version = Version{0, 0, 0, 0};

    WebForm form;
    form.Add("id", identifier);
    form.Add("locale", locale);
    form.Add("platform", String("linux"));
    form.Add("applicationName", name);
    form.Add("applicationVersionMajor", version.major);
    form.Add("applicationVersionMinor", version.minor);
    form.Add("applicationVersionProduct", version.revision);
    form.Add("collections", String());
    return form.GetText();
}

String InitializeFabrikorCaller::GetServiceURL()
{
    String url;
    if (const RefPointer<Preferences> preferences = Preferences::Get())
        preferences->GetPreference(String("initialiseFabrikorURL"), url);
    return url;
}

void InitializeFabrikorCaller::Call()
{
    Open(GetServiceURL(), BuildForm());
}

// Reading stops at the first failure; numbers read before it stay in version, and the fourth slot
// is not touched.
bool InitializeFabrikorCaller::ReadOfferedVersion(XMLDOMNode* reply, u32 (&version)[4])
{
    return ReadXMLInt(reply, String("applicationVersionMajor"), version[0]) &&
           ReadXMLInt(reply, String("applicationVersionMinor"), version[1]) &&
           ReadXMLInt(reply, String("applicationVersionProduct"), version[2]);
}

bool InitializeFabrikorCaller::ReadRequired(XMLDOMNode* reply)
{
    if (!ReadOfferedVersion(reply, result.applicationVersion))
        return false;
    const struct
    {
        const char* name;
        // Refers into result, so the loop fills the fields directly, in this order.
        String& out;
    } texts[] = {
        {"collectionURL", result.collectionURL},     {"collections", result.collections},
        {"geometryURL", result.geometryURL},         {"installerURL_PC", result.installerURL_PC},
        {"installerURL_MAC", result.installerURL_MAC}, {"shipToCountries", result.shipToCountries},
    };
    for (const auto& text : texts)
    {
        // A local takes the value, so a failed read leaves the field as it was, while earlier
        // fields keep their new text.
        String value;
        if (!ReadXMLString(reply, String(text.name), value))
            return false;
        text.out = value;
    }
    return true;
}

bool InitializeFabrikorCaller::ReadReply(XMLDOMNode* reply)
{
    if (!reply || !ReadRequired(reply))
        return false;
    bool generate = true;
    // A missing or unreadable flag counts as true, whatever the reader left in generate.
    result.generateBGBeforeUpload = ReadXMLBool(reply, String("generateBGBeforeUpload"), generate) ? generate : true;
    result.configURLs = reply->FindChild(String("configURLs"));
    result.countryCurrency = reply->FindChild(String("countryCurrency"));
    // Read after the currencies; optional.
    if (!ReadXMLString(reply, String("installerURL_LINUX"), result.installerURL_LINUX))
        result.installerURL_LINUX = String();
    return true;
}

void InitializeFabrikorCaller::OnReply(u32 contentLength)
{
    const RefPointer<XMLDOM> document = Make<XMLDOM>();
    if (!ReadReplyXML(contentLength, document.Get()) || !ReadReply(document.Get()))
        return Fail();
    Succeed();
}

} // namespace VARO
