// WinHTTP, part of every Windows: the system's proxy settings (automatic where Windows finds
// one) and its certificate store decide, as for the system's own programs.
#include <windows.h>
#include <winhttp.h>

#include <memory>

#include "host/http_client.h"
#include "host/win32/wide_text.h"

namespace host {
namespace {

struct HandleClose {
    void operator()(void* h) const { WinHttpCloseHandle(h); }
};
using Handle = std::unique_ptr<void, HandleClose>;

constexpr std::size_t kMaxAnswerBytes = 1 << 20;

// Why Windows refused the server's certificate: a flag of WinHTTP's secure-failure notice with
// ERROR_WINHTTP_SECURE_FAILURE, or an error of its own; the most telling first.
struct CertificateFault {
    DWORD flag;
    DWORD code;
    const char* words;
};
constexpr CertificateFault kCertificateFaults[] = {
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, ERROR_WINHTTP_SECURE_INVALID_CA,
     "its certificate authority is not in the Windows Trusted Root store"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, ERROR_WINHTTP_SECURE_CERT_CN_INVALID,
     "it is not made out to this server's name"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, ERROR_WINHTTP_SECURE_CERT_DATE_INVALID,
     "it has expired or is not valid yet"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, ERROR_WINHTTP_SECURE_CERT_REVOKED, "it is revoked"},
    {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED, ERROR_WINHTTP_SECURE_CERT_REV_FAILED,
     "its revocation could not be checked"},
    {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, ERROR_WINHTTP_SECURE_INVALID_CERT,
     "it is not a valid certificate"},
    {0, ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE, "it is not made for a server"},
};

// The other failures a user meets, in words; every other by its number alone.
struct KnownError {
    DWORD code;
    const char* words;
};
constexpr KnownError kKnownErrors[] = {
    {ERROR_WINHTTP_CANNOT_CONNECT, "cannot connect to the server"},
    {ERROR_WINHTTP_TIMEOUT, "the server did not answer in time"},
    {ERROR_WINHTTP_NAME_NOT_RESOLVED, "the server's name is not known"},
    {ERROR_WINHTTP_CONNECTION_ERROR, "the connection was cut"},
    {ERROR_WINHTTP_INVALID_SERVER_RESPONSE, "the answer is not HTTP"},
    // Some WinHTTPs give this one for a refused certificate too, with no notice saying why.
    {ERROR_WINHTTP_SECURE_CHANNEL_ERROR,
     "no secure connection (the server's certificate was not accepted, or the two sides share "
     "no way to encrypt)"},
};

// A refused certificate or a secure channel the two sides cannot make: the same on every try.
bool lasting_failure(DWORD code) {
    if (code == ERROR_WINHTTP_SECURE_FAILURE || code == ERROR_WINHTTP_SECURE_CHANNEL_ERROR)
        return true;
    for (const CertificateFault& f : kCertificateFaults)
        if (code == f.code) return true;
    return false;
}

std::string last_error(const char* what, DWORD certificate_flags = 0) {
    const DWORD code = GetLastError();
    const char* why = nullptr;
    const bool refused = code == ERROR_WINHTTP_SECURE_FAILURE;
    for (const CertificateFault& f : kCertificateFaults) {
        if (why != nullptr) break;
        if (code == f.code || (refused && (certificate_flags & f.flag) != 0)) why = f.words;
    }
    std::string words;
    if (refused || why != nullptr) {
        words = "the server's certificate is not trusted";
        if (why != nullptr) words += std::string(" (") + why + ")";
    }
    for (const KnownError& e : kKnownErrors)
        if (e.code == code) words = e.words;
    const std::string number = "WinHTTP error " + std::to_string(code);
    if (words.empty()) return std::string(what) + " failed (" + number + ")";
    return std::string(what) + " failed: " + words + " (" + number + ")";
}

// Keeps the flags of the secure-failure notice in the DWORD the request's context points to;
// WinHTTP sends the notice before the send fails.
void CALLBACK note_secure_failure(HINTERNET, DWORD_PTR context, DWORD status, void* info,
                                  DWORD length) {
    if (status == WINHTTP_CALLBACK_STATUS_SECURE_FAILURE && context != 0 && info != nullptr &&
        length >= sizeof(DWORD))
        *reinterpret_cast<DWORD*>(context) = *static_cast<const DWORD*>(info);
}

}  // namespace

HttpPostResult http_post(const std::string& url, const std::vector<std::string>& headers,
                         const std::string& body, std::uint32_t timeout_ms) {
    HttpPostResult result;
    std::wstring wide_url = utf8_to_wide(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = static_cast<DWORD>(-1);
    parts.dwUrlPathLength = static_cast<DWORD>(-1);
    parts.dwExtraInfoLength = static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wide_url.c_str(), 0, 0, &parts)) {
        result.error = "not a web address: " + url;
        result.lasting = true;
        return result;
    }
    const std::wstring host_name(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    // Outlives the request, whose notices write it.
    DWORD certificate_flags = 0;

    Handle session(WinHttpOpen(L"teskarn-score", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                               WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session) {
        result.error = last_error("WinHttpOpen");
        return result;
    }
    const int timeout = static_cast<int>(timeout_ms);
    WinHttpSetTimeouts(session.get(), timeout, timeout, timeout, timeout);
    Handle connection(WinHttpConnect(session.get(), host_name.c_str(), parts.nPort, 0));
    if (!connection) {
        result.error = last_error("WinHttpConnect");
        return result;
    }
    Handle request(WinHttpOpenRequest(connection.get(), L"POST", path.c_str(), nullptr,
                                      WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) {
        result.error = last_error("WinHttpOpenRequest");
        return result;
    }
    // The certificate is checked as Windows checks it (its store, its name, its dates); no
    // check is turned off. Only the reason for a refusal is listened for.
    if (secure)
        WinHttpSetStatusCallback(request.get(), note_secure_failure,
                                 WINHTTP_CALLBACK_FLAG_SECURE_FAILURE, 0);
    std::wstring header_text;
    for (const std::string& h : headers) header_text += utf8_to_wide(h) + L"\r\n";
    if (!WinHttpSendRequest(request.get(), header_text.c_str(),
                            static_cast<DWORD>(header_text.size()), const_cast<char*>(body.data()),
                            static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()),
                            reinterpret_cast<DWORD_PTR>(&certificate_flags)) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
        const DWORD code = GetLastError();
        result.error = last_error("sending the request", certificate_flags);
        result.lasting = lasting_failure(code);
        return result;
    }
    DWORD status = 0, size = sizeof status;
    if (!WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX)) {
        result.error = last_error("reading the answer's status");
        return result;
    }
    for (;;) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(request.get(), &available)) {
            result.error = last_error("reading the answer");
            return result;
        }
        if (available == 0) break;
        if (result.body.size() + available > kMaxAnswerBytes) {
            result.error = "the answer is larger than any results server's";
            return result;
        }
        const std::size_t at = result.body.size();
        result.body.resize(at + available);
        DWORD read = 0;
        if (!WinHttpReadData(request.get(), result.body.data() + at, available, &read)) {
            result.error = last_error("reading the answer");
            return result;
        }
        result.body.resize(at + read);
    }
    result.answered = true;
    result.status = static_cast<int>(status);
    return result;
}

}  // namespace host
