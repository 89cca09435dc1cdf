// Without any display a message box is standard error only and never waits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editions/linux/linux_backends.h"
#include "platform/message_box.h"

namespace korvel {
namespace {

TEST(MessageBoxTest, WithoutADisplayTheTextGoesToStandardErrorAtOnce) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("KORVEL_NO_MESSAGE_BOX");
  useMessageBoxOps(linuxMessageBoxOps());
  for (const char* text : {"bad command line", "再生フレーム数 120/500"}) {
    ::testing::internal::CaptureStderr();
    showMessageBox(text);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string("KORVEL: ") + text + "\n");
  }
}

}  // namespace
}  // namespace korvel
