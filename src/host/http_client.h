// Sending a request to a web server with the system's own client: libcurl on Linux, WinHTTP on
// Windows. Proxies and certificate checks are as the system's settings have them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct HttpPostResult {
    bool answered = false;  // false: no answer came (refused, cut, timed out); see `error`
    int status = 0;
    std::string body;
    std::string error;  // one line, when not answered
    // Not answered for a reason that sending again cannot mend: the server's certificate
    // refused, no secure connection possible, an address the client cannot use.
    bool lasting = false;
};

// POSTs `body` to `url` (http:// or https://) with `headers` ("Name: value"), waiting at most
// `timeout_ms` for the whole exchange. Header values are never logged.
HttpPostResult http_post(const std::string& url, const std::vector<std::string>& headers,
                         const std::string& body, std::uint32_t timeout_ms);

}  // namespace host
