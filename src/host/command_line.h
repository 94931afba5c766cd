// The command line of the tools in UTF-8, as every text and path inside the program. Linux hands
// the arguments over as they are; Windows reads its UTF-16 command line, since the ANSI one turns
// every character its code page lacks into '?'.
#pragma once

#include <string>
#include <vector>

namespace host {

// The arguments, the program's name first; argv as given where the system has no other form.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// The arguments in the argc/argv form main() passes on, valid as long as this lives.
class Utf8Arguments {
  public:
    Utf8Arguments(int argc, char** argv) : texts_(utf8_arguments(argc, argv)) {
        for (std::string& t : texts_) pointers_.push_back(t.data());
        pointers_.push_back(nullptr);
    }
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

    int argc() const { return static_cast<int>(texts_.size()); }
    char** argv() { return pointers_.data(); }

  private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

}  // namespace host
