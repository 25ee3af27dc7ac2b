// The simulated sensapi.dll: reachability follows the simulated interfaces,
// which live in wlanapi.dll of the same process.
#include "simwlan/WlanSimControl.h"

#include <windows.h>
#include <sensapi.h>

extern "C" BOOL WINAPI IsNetworkAlive(LPDWORD lpdwFlags)
{
    if (!lpdwFlags) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A failed SENS query: FALSE with a non-zero last error.
    if (DWORD error = WlanSimNetworkAliveFault()) {
        *lpdwFlags = 0;
        SetLastError(error);
        return FALSE;
    }
    *lpdwFlags = WlanSimNetworkAliveFlags();
    // Last error 0 with FALSE is the documented "no connection" answer.
    SetLastError(ERROR_SUCCESS);
    return *lpdwFlags != 0;
}
