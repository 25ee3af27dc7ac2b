#pragma once

#include <windows.h>

// Waits until `handle` is signalled or `timeoutMs` have passed, serving the
// messages other threads send to this one meanwhile: a worker that
// SendMessage's to a window of this thread while this thread waits for it
// would otherwise wait for this thread for ever. Posted messages stay queued
// for the thread's own loop. A null handle only pauses for `timeoutMs`.
// Returns WAIT_OBJECT_0 (signalled) or WAIT_TIMEOUT.
DWORD WaitServingSentMessages(HANDLE handle, DWORD timeoutMs);
