#include "wlan/FailureReason.h"

bool IsCredentialsRefusal(DWORD reasonCode)
{
    switch (reasonCode) {
    case 0x48014:
    case 0x50001:
    case 0x50002:
    case 0x50005:
    case 0x50012:
    case 0x50013: return true;
    default: return false;
    }
}
