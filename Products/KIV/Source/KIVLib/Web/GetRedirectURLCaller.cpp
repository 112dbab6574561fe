/*
 * Posts a query to the service and takes a page address out of the body that comes back. OnReply
 * copies the body into a terminated buffer and hands it to ExtractRedirectURL, which picks one of
 * two readers by a marker in the text and then checks the address. The caller succeeds only when
 * an address was found and accepted.
 */
#include "KIVLib/Web/GetRedirectURLCaller.h"

#include "Base/Base64.h"
#include "Base/BasicArray.h"
#include "KIVLib/Web/HTTPCommunicator.h"

#include <string>
#include <vector>

namespace VARO {

namespace {

bool IsBase64Character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool ExtractQuoted(const std::string& text, std::string& out)
{
    size_t quote = text.find("'https:");
    const size_t plain = text.find("'http:");
    // The earlier quote wins. With neither present quote stays npos, and the whole text up to "';"
    // is taken.
    if (quote == std::string::npos || (plain != std::string::npos && plain < quote))
        quote = plain;
    const std::string candidate = quote == std::string::npos ? text : text.substr(quote + 1);
    const size_t end = candidate.find("';");
    if (end == std::string::npos)
        return false;
    out = candidate.substr(0, end);
    return true;
}

bool ExtractEncoded(const std::string& text, std::string& out)
{
    // Relies on the caller having found "url="; otherwise npos + 4 would wrap round to 3.
    const size_t start = text.find("url=") + 4;
    size_t end = start;
    while (end < text.size() && IsBase64Character(text[end]))
        ++end;
    std::string encoded = text.substr(start, end - start);
    // The padding, when there is some, belongs to the text; missing padding is made up.
    for (size_t pad = 0; pad < 2 && end < text.size() && text[end] == '='; ++pad, ++end)
        encoded += '=';
    // Ten characters, for example, get two "=" to make twelve.
    while (encoded.size() % 4 != 0)
        encoded += '=';
    BasicArray<u8> decoded;
    if (encoded.empty() || !Base64Decode(AString(encoded.c_str()), decoded))
        return false;
    out.assign(reinterpret_cast<const char*>(decoded.GetData()), decoded.GetSize());
    // Cuts at the first zero byte; without one, npos keeps everything.
    out = out.substr(0, out.find('\0'));
    return true;
}

} // namespace

GetRedirectURLCaller::GetRedirectURLCaller() : KIVWebObserver(true, Timeout)
{
    SetReplyLimit(XMLReplyLimit);
}

void GetRedirectURLCaller::Call(const String& url)
{
    const u32 query = url.Find(u'?');
    // Without a "?" an empty form is posted.
    const String form = query == String::npos ? String() : url.SubString(query + 1);
    OpenServiceAddress(url, form.ToAString());
}

bool GetRedirectURLCaller::ExtractRedirectURL(const AString& body, String& out)
{
    const std::string text(body.GetData());
    std::string address;
    bool found = false;
    if (text.find("?id=") != std::string::npos)
        found = ExtractQuoted(text, address);
    else if (text.find("url=") != std::string::npos)
        found = ExtractEncoded(text, address);
    if (!found)
        return false;
    const String url(address.c_str(), u32(address.size()));
    if (!IsServiceAddress(url))
        return false;
    out = url;
    return true;
}

void GetRedirectURLCaller::OnReply(u32 contentLength)
{
    HTTPCommunicator* http = GetCommunicator();
    // The extra zero byte ends the text, as CopyBody writes the body alone.
    std::vector<char> body(u64(contentLength) + 1, '\0');
    String url;
    if (!http || !http->CopyBody(body.data()) ||
        !ExtractRedirectURL(AString(body.data()), url))
        return Fail();
    redirectURL = url;
    Succeed();
}

} // namespace VARO
