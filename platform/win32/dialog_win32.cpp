#include "platform/win32/win32_backend.h"

namespace korvel {

namespace {
bool available() { return false; }
int open(char*, int, int&, PlayerSettings&) { return 0; }
const DialogOps kWin32Dialog{"win32", available, open};
}  // namespace

const DialogOps* win32DialogOps() { return &kWin32Dialog; }

}  // namespace korvel
