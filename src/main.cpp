// teskarn-bench: the program on the desktop backend.
#include <cstdio>
#include <string>

#include "app/entry.h"
#include "host/sdl/sdl_backend.h"

namespace {

// The desktop backend, also telling a terminal the score of every pass.
class DesktopBackend : public host::SdlBackend {
  public:
    void note(const std::string& what, const std::string& detail) override {
        if (what == "score") {
            std::printf("teskarn-bench: %s frames in 6000 ms\n", detail.c_str());
            std::fflush(stdout);
        }
    }
};

}  // namespace

int main() {
    DesktopBackend backend;
    if (!backend.ok()) {
        std::fprintf(stderr, "teskarn-bench: cannot open the display: %s\n",
                     backend.error().c_str());
        return 1;
    }
    return run_program(backend);
}
