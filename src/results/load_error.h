// What went wrong reading a run: the file, the line (or CSV row) and the field where it did.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace results {

struct LoadError {
    std::string file;
    std::size_t line = 0;  // 1-based line of JSON text, or CSV row (the header is row 1); 0: none
    bool row = false;      // `line` counts CSV rows rather than lines
    std::string field;     // the member or column at fault; empty: not one field
    std::string message;
    bool operator==(const LoadError&) const = default;
};

// Where a reader is in a file, to name it in the errors it finds there.
struct LoadPlace {
    std::string file;
    std::size_t line = 0;
    bool row = false;
    LoadError fault(const std::string& field, const std::string& message) const {
        return {file, line, row, field, message};
    }
};

// "r.csv: row 3: frames: '1e3' is not a whole number", leaving out what is not known.
std::string error_text(const LoadError& e);

// A value or the error that stood in its way.
template <typename T>
class Expected {
  public:
    Expected(T value) : value_(std::move(value)) {}
    Expected(LoadError error) : error_(std::move(error)) {}

    explicit operator bool() const { return value_.has_value(); }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    const LoadError& error() const { return error_; }

  private:
    std::optional<T> value_;
    LoadError error_;
};

}  // namespace results
