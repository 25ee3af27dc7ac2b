#include "win/SentMessageWait.h"

DWORD WaitServingSentMessages(HANDLE handle, DWORD timeoutMs)
{
    const DWORD count = handle != nullptr ? 1 : 0;
    const ULONGLONG start = ::GetTickCount64();
    for (;;) {
        DWORD remaining = INFINITE;
        if (timeoutMs != INFINITE) {
            const ULONGLONG elapsed = ::GetTickCount64() - start;
            remaining = elapsed >= timeoutMs ? 0 : static_cast<DWORD>(timeoutMs - elapsed);
        }
        const DWORD r =
            ::MsgWaitForMultipleObjects(count, count != 0 ? &handle : nullptr, FALSE, remaining, QS_SENDMESSAGE);
        if (count != 0 && r == WAIT_OBJECT_0) return WAIT_OBJECT_0;
        if (r == WAIT_OBJECT_0 + count) {
            // Serves the sent messages; posted ones stay queued for the loop.
            MSG msg;
            while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_SENDMESSAGE)) {
            }
            continue;
        }
        if (r == WAIT_TIMEOUT) return WAIT_TIMEOUT;
        // WAIT_FAILED: the handle is unusable; poll it once more and give up.
        if (count == 0) return WAIT_TIMEOUT;
        return ::WaitForSingleObject(handle, 0) == WAIT_OBJECT_0 ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
}
