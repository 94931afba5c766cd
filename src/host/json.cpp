#include "host/json.h"

namespace host {

bool parse_json(std::string_view text, Json& out, JsonFault& fault) {
    bool too_deep = false;
    const Json::parser_callback_t depth_guard = [&too_deep](int depth, Json::parse_event_t, Json&) {
        if (static_cast<std::size_t>(depth) > kMaxJsonDepth) too_deep = true;
        return !too_deep;
    };
    try {
        out = Json::parse(text.begin(), text.end(), depth_guard);
    } catch (const Json::parse_error& e) {
        fault.byte = e.byte;
        // The library's message names the byte again; keep its reason only.
        const std::string message = e.what();
        const std::size_t reason = message.find("syntax error");
        fault.what = reason == std::string::npos ? message : message.substr(reason);
        return false;
    } catch (const Json::exception& e) {
        // A number past a double's range ("1E400") is refused, not a fault of the reader.
        fault.byte = 0;
        const std::string message = e.what();
        const std::size_t reason = message.find("] ");
        fault.what = reason == std::string::npos ? message : message.substr(reason + 2);
        return false;
    }
    if (too_deep) {
        fault.byte = 0;
        fault.what = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }
    return true;
}

std::string json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace host
