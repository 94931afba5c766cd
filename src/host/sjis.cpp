#include "host/sjis.h"

#include <map>
#include <memory>
#include <string>

namespace host {

const char* sjis(const char* utf8_literal) {
    static std::map<const char*, std::unique_ptr<std::string>> interned;
    auto it = interned.find(utf8_literal);
    if (it == interned.end()) {
        it = interned
                 .emplace(utf8_literal, std::make_unique<std::string>(utf8_to_cp932(utf8_literal)))
                 .first;
    }
    return it->second->c_str();
}

}  // namespace host
