// The HTTP(S) side, on libmicrohttpd: a pool of threads on epoll, connection limits and
// timeouts, bodies over the cap refused before they are read, per-address request limits.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace results_server {

struct HttpRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> query;  // in order, repeated keys kept
    std::string authorization;
    std::string body;
    std::string address;  // the peer's
    bool body_too_large = false;

    // The first value of `key` in the query; empty when none.
    std::string arg(const std::string& key) const;
    std::vector<std::string> args(const std::string& key) const;
};

struct HttpResponse {
    int status = 200;
    std::string type = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

struct HttpSettings {
    std::string address = "127.0.0.1";
    int port = 0;          // 0: a free one, read back with HttpServer::port()
    std::string cert_pem;  // both empty: plain HTTP
    std::string key_pem;
    unsigned threads = 8;
    unsigned connection_limit = 512;
    unsigned per_address_connections = 64;
    unsigned timeout_seconds = 30;
    double requests_per_second = 50;  // per address; 0: no limit
    double burst = 200;
    std::size_t body_cap = 1 << 20;
};

class HttpServer {
  public:
    HttpServer();
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    bool start(const HttpSettings& settings, HttpHandler handler, std::string& error);
    void stop();
    int port() const;

    struct State;

  private:
    std::unique_ptr<State> state_;
};

// Whether `address` is a loopback address (127.0.0.0/8, ::1).
bool loopback_address(const std::string& address);

}  // namespace results_server
