// What each request asks of the server: who may ask it, and the answer. One database connection
// per worker thread.
#pragma once

#include <string>

#include "http_server.h"

namespace results_server {

struct ServiceSettings {
    std::string conninfo;
    // Pages and the reading API without a read token: on by default only on loopback.
    bool open_reading = true;
};

class Service {
  public:
    explicit Service(ServiceSettings settings) : settings_(std::move(settings)) {}
    HttpResponse handle(const HttpRequest& request);

  private:
    ServiceSettings settings_;
};

// The token in an "Authorization: Bearer TOKEN" header, or the password of HTTP basic
// authentication; empty when there is neither.
std::string presented_token(const std::string& authorization);

}  // namespace results_server
