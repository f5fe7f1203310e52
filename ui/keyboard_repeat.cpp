/*
 * Converts the desktop's key repeat rate to a speed setting from 0 to 31, and delay and speed
 * settings to the milliseconds a repeating button needs.
 */
#include "ui/keyboard_repeat.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

namespace quillmark::ui {

int speedSettingForRate(double repeatsPerSecond) {
    // Speed 0 repeats about 2.5 times a second, speed 31 about 30 times, in even steps between.
    int setting = static_cast<int>(std::lround((repeatsPerSecond - 2.5) * 31.0 / 27.5));
    return std::clamp(setting, 0, 31);
}

KeyboardRepeat systemKeyboardRepeat() {
    KeyboardRepeat repeat;
    if (auto* hints = QGuiApplication::styleHints()) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
        double rate = hints->keyboardAutoRepeatRateF();
#else
        double rate = hints->keyboardAutoRepeatRate();
#endif
        // A rate of 0 or less leaves the default speed of 31.
        if (rate > 0) repeat.speedSetting = speedSettingForRate(rate);
    }
    return repeat;
}

int firstRepeatDelayMs(const KeyboardRepeat& repeat) { return repeat.delaySetting * 250 + 250; }

// Speed 0 gives 400 ms, speed 31 gives 28 ms.
int repeatIntervalMs(const KeyboardRepeat& repeat) { return 400 - repeat.speedSetting * 12; }

}  // namespace quillmark::ui
