/*
 * Looks at each waiting message before taking it, so a quit message stays queued while all the
 * others are dispatched.
 */
#include "core/message_pump.h"

#include "host/host.h"

int drain_messages() {
    host::MSG msg;
    while (host::peek_message(&msg, false)) {
        if (msg.message == host::WM_QUIT) return -1;
        host::peek_message(&msg, true);
        host::translate_message(msg);
        host::dispatch_message(msg);
    }
    return 0;
}
