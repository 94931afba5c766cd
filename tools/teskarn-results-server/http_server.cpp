/*
 * Serves HTTP through libmicrohttpd. start builds a State holding the settings, the handler and a
 * per-address RateLimit, and hands it to the daemon as on_request's context. microhttpd calls
 * on_request several times per request: first with headers only, then once per body chunk, then
 * with nothing left. A Connection stored in the request context carries the HttpRequest across
 * those calls until on_completed frees it. Early refusals are queued on the first call, and the
 * rest of the body is discarded.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace results_server {

namespace {

constexpr int kTooManyRequests = 429;
constexpr int kPayloadTooLarge = 413;
// Addresses idle this long are forgotten by the request limit.
constexpr double kForgetAfterSeconds = 600;
constexpr std::size_t kForgetSweepEvery = 4096;

// A token bucket per address.
class RateLimit {
  public:
    RateLimit(double per_second, double burst) : rate_(per_second), burst_(burst) {}
    bool allow(const std::string& address) {
        // A rate of zero or less turns the limit off.
        if (rate_ <= 0) return true;
        const double now = seconds();
        std::lock_guard<std::mutex> lock(mutex_);
        // Every 4096th call sweeps out addresses idle for over 600 seconds, so the map does not
        // grow with every address ever seen.
        if (++calls_ % kForgetSweepEvery == 0) {
            for (auto it = buckets_.begin(); it != buckets_.end();)
                it = now - it->second.at > kForgetAfterSeconds ? buckets_.erase(it) : ++it;
        }
        // A new address starts with a full burst; a known one refills at rate_ per second, up to
        // burst_. With rate 2 and burst 10, an address left at 0.5 tokens for 3 seconds has 6.5,
        // so this request is allowed and 5.5 remain.
        auto [it, fresh] = buckets_.try_emplace(address, Bucket{burst_, now});
        Bucket& b = it->second;
        if (!fresh) {
            b.tokens = std::min(burst_, b.tokens + (now - b.at) * rate_);
            b.at = now;
        }
        if (b.tokens < 1) return false;
        b.tokens -= 1;
        return true;
    }

  private:
    struct Bucket {
        double tokens;
        double at;
    };
    static double seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    double rate_, burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::size_t calls_ = 0;
};

// Per-request state kept in microhttpd's request context. answered means a response is already
// queued and any further body is dropped.
struct Connection {
    HttpRequest request;
    bool answered = false;
};

std::string peer_address(MHD_Connection* c) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) return "unknown";
    char text[INET6_ADDRSTRLEN] = "";
    const sockaddr* sa = info->client_addr;
    if (sa->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, text, sizeof text);
    else if (sa->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(sa)->sin6_addr, text,
                  sizeof text);
    // An address family other than IPv4 or IPv6 returns an empty string.
    return text;
}

MHD_Result add_argument(void* cls, MHD_ValueKind, const char* key, const char* value) {
    // Keeps query arguments in arrival order, duplicates included, for arg and args.
    static_cast<HttpRequest*>(cls)->query.emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

MHD_Result queue(MHD_Connection* c, const HttpResponse& r, bool close) {
    MHD_Response* response = MHD_create_response_from_buffer(
        r.body.size(), const_cast<char*>(r.body.data()), MHD_RESPMEM_MUST_COPY);
    if (response == nullptr) return MHD_NO;
    MHD_add_response_header(response, "Content-Type", r.type.c_str());
    MHD_add_response_header(response, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(response, "Cache-Control", "no-store");
    // Pages carry no script and load nothing from elsewhere.
    MHD_add_response_header(response, "Content-Security-Policy",
                            "default-src 'none'; style-src 'unsafe-inline'; img-src data:; "
                            "form-action 'self'; frame-ancestors 'none'");
    MHD_add_response_header(response, "Referrer-Policy", "no-referrer");
    // The handler's own headers follow the fixed ones.
    for (const auto& [name, value] : r.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    if (close) MHD_add_response_header(response, "Connection", "close");
    const MHD_Result q = MHD_queue_response(c, static_cast<unsigned>(r.status), response);
    // The queued response keeps its own reference, so it can be released here.
    MHD_destroy_response(response);
    return q;
}

HttpResponse plain(int status, const std::string& text) {
    HttpResponse r;
    r.status = status;
    r.body = text + "\n";
    return r;
}

}  // namespace

struct HttpServer::State {
    HttpSettings settings;
    HttpHandler handler;
    std::unique_ptr<RateLimit> limit;
    MHD_Daemon* daemon = nullptr;
};

namespace {

MHD_Result on_request(void* cls, MHD_Connection* c, const char* url, const char* method,
                      const char*, const char* upload_data, std::size_t* upload_size,
                      void** context) {
    auto* state = static_cast<HttpServer::State*>(cls);
    auto* conn = static_cast<Connection*>(*context);
    // First call, with headers only. The request is filled in and checked; unless it is refused
    // here, answering waits for the last call.
    if (conn == nullptr) {
        conn = new Connection;
        *context = conn;
        HttpRequest& q = conn->request;
        q.method = method;
        q.path = url;
        q.address = peer_address(c);
        MHD_get_connection_values(c, MHD_GET_ARGUMENT_KIND, add_argument, &q);
        if (const char* a = MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Authorization"))
            q.authorization = a;
        // Refusals ask for the connection to close after the answer.
        if (!state->limit->allow(q.address)) {
            conn->answered = true;
            return queue(c, plain(kTooManyRequests, "too many requests from this address; wait"),
                         true);
        }
        // Refused before a byte of it is read.
        if (const char* length =
                MHD_lookup_connection_value(c, MHD_HEADER_KIND, "Content-Length")) {
            const unsigned long long n = std::strtoull(length, nullptr, 10);
            if (n > state->settings.body_cap) {
                conn->answered = true;
                return queue(c,
                             plain(kPayloadTooLarge, "the body is larger than " +
                                                         std::to_string(state->settings.body_cap) +
                                                         " bytes"),
                             true);
            }
        }
        return MHD_YES;
    }
    if (conn->answered) {
        *upload_size = 0;
        return MHD_YES;
    }
    if (*upload_size != 0) {
        HttpRequest& q = conn->request;
        // A body without a length (chunked) is cut off at the cap the same way.
        if (q.body.size() + *upload_size > state->settings.body_cap)
            q.body_too_large = true;
        else
            q.body.append(upload_data, *upload_size);
        *upload_size = 0;
        return MHD_YES;
    }
    // A call with no data left means the body is complete, so the handler runs now.
    conn->answered = true;
    if (conn->request.body_too_large)
        return queue(
            c,
            plain(kPayloadTooLarge,
                  "the body is larger than " + std::to_string(state->settings.body_cap) + " bytes"),
            true);
    return queue(c, state->handler(conn->request), false);
}

void on_completed(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    // Runs for every ended request, answered or not, so each Connection is freed exactly once.
    delete static_cast<Connection*>(*context);
    *context = nullptr;
}

}  // namespace

// The first value for key; an absent key and an empty value both give an empty string.
std::string HttpRequest::arg(const std::string& key) const {
    for (const auto& [k, v] : query)
        if (k == key) return v;
    return {};
}

std::vector<std::string> HttpRequest::args(const std::string& key) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : query)
        if (k == key) out.push_back(v);
    return out;
}

HttpServer::HttpServer() = default;
HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::start(const HttpSettings& settings, HttpHandler handler, std::string& error) {
    state_ = std::make_unique<State>();
    state_->settings = settings;
    state_->handler = std::move(handler);
    state_->limit = std::make_unique<RateLimit>(settings.requests_per_second, settings.burst);

    sockaddr_storage where{};
    addrinfo hints{};
    // Numeric host and port only, so no name lookup happens and a hostname is refused as not an IP
    // address.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port_text = std::to_string(settings.port);
    if (getaddrinfo(settings.address.c_str(), port_text.c_str(), &hints, &found) != 0 ||
        found == nullptr) {
        error = "cannot listen on " + settings.address + ": not an IP address";
        return false;
    }
    // The address is copied out before freeaddrinfo releases it.
    std::memcpy(&where, found->ai_addr, found->ai_addrlen);
    const bool v6 = found->ai_family == AF_INET6;
    freeaddrinfo(found);

    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG;
    if (v6) flags |= MHD_USE_IPv6;
    const bool tls = !settings.cert_pem.empty();
    if (tls) flags |= MHD_USE_TLS;
    std::vector<MHD_OptionItem> options = {
        {MHD_OPTION_SOCK_ADDR, 0, &where},
        {MHD_OPTION_THREAD_POOL_SIZE, settings.threads, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, settings.connection_limit, nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, settings.per_address_connections, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, settings.timeout_seconds, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&on_completed), nullptr},
    };
    if (tls) {
        // The PEM texts point into state_'s copy of the settings, which lives as long as the
        // server, not into the caller's settings.
        options.push_back(
            {MHD_OPTION_HTTPS_MEM_CERT, 0, const_cast<char*>(state_->settings.cert_pem.c_str())});
        options.push_back(
            {MHD_OPTION_HTTPS_MEM_KEY, 0, const_cast<char*>(state_->settings.key_pem.c_str())});
    }
    options.push_back({MHD_OPTION_END, 0, nullptr});
    state_->daemon =
        MHD_start_daemon(flags, static_cast<uint16_t>(settings.port), nullptr, nullptr, &on_request,
                         state_.get(), MHD_OPTION_ARRAY, options.data(), MHD_OPTION_END);
    if (state_->daemon == nullptr) {
        error = "cannot listen on " + settings.address + " port " + port_text +
                (tls ? " (or the certificate and key are not a pair in PEM)" : "") +
                ": the port may be taken";
        return false;
    }
    return true;
}

// A second call does nothing, because the daemon pointer is cleared.
void HttpServer::stop() {
    if (state_ && state_->daemon) {
        MHD_stop_daemon(state_->daemon);
        state_->daemon = nullptr;
    }
}

int HttpServer::port() const {
    if (!state_ || !state_->daemon) return 0;
    // The port the daemon actually bound, or 0 when it is not running.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(state_->daemon, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

bool loopback_address(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
}

}  // namespace results_server
