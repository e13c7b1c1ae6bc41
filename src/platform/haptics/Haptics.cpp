#include "platform/haptics/Haptics.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace gd::haptics {

#ifdef __EMSCRIPTEN__
// A plain function in the page's script: EM_ASM's $0 placeholders are not standard C++.
EM_JS(void, gd_vibrate, (int milliseconds), {
  if (navigator.vibrate) navigator.vibrate(milliseconds);
});

void Vibrate(long milliseconds) { gd_vibrate(static_cast<int>(milliseconds)); }
void Cancel() { gd_vibrate(0); }
#else
void Vibrate(long) {}
void Cancel() {}
#endif

}  // namespace gd::haptics
