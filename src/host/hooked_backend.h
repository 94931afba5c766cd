// A desktop backend with the program's hooks in front: remarks go to the note hook and dialogs to
// the dialog hook when they are set, otherwise to the backend underneath. One form for every
// platform's desktop backend.
#pragma once

#include <string>
#include <utility>

#include "host/desktop.h"

namespace host {

template <class Desktop>
class HookedBackend : public Desktop {
  public:
    explicit HookedBackend(DesktopHooks hooks) : hooks_(std::move(hooks)) {}
    void note(const std::string& what, const std::string& detail) override {
        if (hooks_.note) hooks_.note(what, detail);
    }
    int show_dialog(HWND owner, const DialogRequest& request) override {
        if (hooks_.dialog) return hooks_.dialog(request);
        return Desktop::show_dialog(owner, request);
    }

  private:
    DesktopHooks hooks_;
};

}  // namespace host
