// libcurl: its proxies come from the environment (http_proxy, https_proxy, no_proxy) and its
// certificate checks from the system's store (SSL_CERT_FILE where set), as for every other
// program on the system.
#include <curl/curl.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "host/http_client.h"

namespace host {
namespace {

// Failures that are the same on every try: the certificate and the address.
bool lasting_failure(CURLcode code) {
    switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return true;
        default:
            return false;
    }
}

struct EasyFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// An answer larger than this is not one of a results server's.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;

std::size_t keep(char* data, std::size_t size, std::size_t count, void* out) {
    auto* body = static_cast<std::string*>(out);
    const std::size_t n = size * count;
    if (body->size() + n > kMaxAnswerBytes) return 0;
    body->append(data, n);
    return n;
}

}  // namespace

HttpPostResult http_post(const std::string& url, const std::vector<std::string>& headers,
                         const std::string& body, std::uint32_t timeout_ms) {
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpPostResult result;
    std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
    if (!curl) {
        result.error = "the HTTP client could not start";
        return result;
    }
    std::unique_ptr<curl_slist, ListFree> list;
    for (const std::string& h : headers) {
        curl_slist* grown = curl_slist_append(list.get(), h.c_str());
        if (grown == nullptr) {
            result.error = "out of memory";
            return result;
        }
        list.release();
        list.reset(grown);
    }
    char error[CURL_ERROR_SIZE] = "";
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, list.get());
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_ms));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // OpenSSL's own variable for a certificate store other than the system's; libcurl's default
    // bundle would otherwise shadow it.
    if (const char* store = std::getenv("SSL_CERT_FILE"); store != nullptr && *store != '\0')
        curl_easy_setopt(c, CURLOPT_CAINFO, store);
    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) {
        result.error = error[0] ? error : curl_easy_strerror(code);
        result.lasting = lasting_failure(code);
        result.body.clear();
        return result;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    result.answered = true;
    result.status = static_cast<int>(status);
    return result;
}

}  // namespace host
