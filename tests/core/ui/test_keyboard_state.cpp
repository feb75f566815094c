// The Caps Lock state read from the keyboard LEDs the kernel lists.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestTempFolder.h"
#include "platform/KeyboardState.h"

namespace {

// Lays out a temporary folder the way the kernel lists LEDs, one subfolder per LED with a
// brightness file, and checks whether Caps Lock reads as on. One lit caps lock LED is enough,
// whichever keyboard has it.
struct TLed {
  std::string Name;
  std::string Brightness;  // empty: no brightness file
};

TEST(KeyboardState, CapsLockFollowsAnyKeyboardsLed) {
  struct TCase {
    const char* What;
    std::vector<TLed> Leds;
    bool On;
  } cases[] = {
      {"no LEDs at all", {}, false},
      {"caps lock dark", {{"input3::capslock", "0\n"}}, false},
      {"caps lock lit", {{"input3::capslock", "1\n"}}, true},
      {"another lock lit", {{"input3::numlock", "1\n"}, {"input3::capslock", "0\n"}}, false},
      {"second keyboard lit", {{"input3::capslock", "0\n"}, {"input7::capslock", "255\n"}}, true},
      {"unreadable brightness", {{"input3::capslock", ""}}, false},
      {"garbage brightness", {{"input3::capslock", "on\n"}}, false},
  };
  for (const TCase& c : cases) {
    // A new folder for each case keeps the LEDs of one from showing up in the next.
    kovtest::TTempFolder dir{"leds"};
    for (const TLed& led : c.Leds) {
      std::filesystem::create_directories(dir.Path() / led.Name);
      // An empty Brightness leaves the LED's folder without the file, which has to read as off.
      if (!led.Brightness.empty()) std::ofstream(dir.Path() / led.Name / "brightness") << led.Brightness;
    }
    EXPECT_EQ(kov::CapsLockIsOn(dir.Path()), c.On) << c.What;
  }
  EXPECT_FALSE(kov::CapsLockIsOn("/no/such/folder")) << "a missing LED folder reads as off";
}

}  // namespace
