// libasound writes its own errors on stderr ("ALSA lib ..."): eight lines on a machine without a
// sound card while SDL looks for a device. The program goes on without sound and says so itself.
#pragma once

namespace host {

// Hands libasound's error messages to a handler that drops them, in the copy of the library
// that SDL loads too; once per process, and nothing at all where libasound is not installed.
void silence_alsa_errors();

}  // namespace host
