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

std::string last_error(const char* what) {
    return std::string(what) + " failed (WinHTTP error " + std::to_string(GetLastError()) + ")";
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
        return result;
    }
    const std::wstring host_name(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    const bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;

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
    std::wstring header_text;
    for (const std::string& h : headers) header_text += utf8_to_wide(h) + L"\r\n";
    if (!WinHttpSendRequest(request.get(), header_text.c_str(),
                            static_cast<DWORD>(header_text.size()), const_cast<char*>(body.data()),
                            static_cast<DWORD>(body.size()), static_cast<DWORD>(body.size()), 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
        result.error = last_error("sending the request");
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
