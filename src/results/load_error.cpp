/*
 * Joins a LoadError's known parts with ": ", leaving out an empty file, a zero line and an empty
 * field.
 */
#include "results/load_error.h"

namespace results {

std::string error_text(const LoadError& e) {
    std::string text = e.file;
    if (e.line > 0)
        text += (text.empty() ? "" : ": ") + std::string(e.row ? "row " : "line ") +
                std::to_string(e.line);
    if (!e.field.empty()) text += (text.empty() ? "" : ": ") + e.field;
    return text + (text.empty() ? "" : ": ") + e.message;
}

}  // namespace results
