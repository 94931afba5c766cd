// Owning handles for the SDL objects the backend keeps.
#pragma once

#include <SDL.h>

#include <memory>

namespace host {

struct SdlWindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct SdlRendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct SdlTextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};

using SdlWindowPtr = std::unique_ptr<SDL_Window, SdlWindowDeleter>;
using SdlRendererPtr = std::unique_ptr<SDL_Renderer, SdlRendererDeleter>;
using SdlTexturePtr = std::unique_ptr<SDL_Texture, SdlTextureDeleter>;

// SDL subsystems for the lifetime of the object; SDL itself is shut down with it whatever was
// initialised.
class SdlSubsystems {
  public:
    SdlSubsystems() = default;
    ~SdlSubsystems() {
        if (flags_ != 0) SDL_QuitSubSystem(flags_);
        SDL_Quit();
    }
    SdlSubsystems(const SdlSubsystems&) = delete;
    SdlSubsystems& operator=(const SdlSubsystems&) = delete;
    // False, with SDL's error set, when they cannot be initialised; may be tried again.
    bool init(Uint32 flags) {
        if (SDL_InitSubSystem(flags) != 0) return false;
        flags_ |= flags;
        return true;
    }

  private:
    Uint32 flags_ = 0;
};

// An opened audio device, closed with the object.
class SdlAudioDevice {
  public:
    SdlAudioDevice() = default;
    explicit SdlAudioDevice(SDL_AudioDeviceID id) : id_(id) {}
    ~SdlAudioDevice() { reset(); }
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(SdlAudioDevice&& other) noexcept {
        if (this != &other) {
            reset();
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }
    void reset() {
        if (id_ != 0) SDL_CloseAudioDevice(id_);
        id_ = 0;
    }
    bool is_open() const { return id_ != 0; }

  private:
    SDL_AudioDeviceID id_ = 0;
};

}  // namespace host
