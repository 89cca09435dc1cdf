/*
 * Asks the Windows multimedia timer for a period of 1 ms.
 */
#include <windows.h>
#include <mmsystem.h>

#include "platform/win32/win32_backend.h"

namespace korvel {

void useFineTimerResolution() { timeBeginPeriod(1); }

}  // namespace korvel
