#pragma once
// The keyboard's repeat delay and speed, in the system's two settings: delay 0 to 3 (a quarter of
// a second more per step) and speed 0 to 31 (about 2.5 to 30 repeats a second). Held arrow buttons
// repeat at the same pace as a held key.

namespace quillmark::ui {

struct KeyboardRepeat {
    int delaySetting = 1;   // 0..3
    int speedSetting = 31;  // 0..31
};

// From the desktop's key repeat rate; Qt reports no repeat delay, so the delay keeps its default.
KeyboardRepeat systemKeyboardRepeat();

// Repeat speed setting for a rate in repeats per second, clamped to 0..31.
int speedSettingForRate(double repeatsPerSecond);

// Milliseconds before the first repeat: delay setting x 250 + 250.
int firstRepeatDelayMs(const KeyboardRepeat& repeat);
// Milliseconds between further repeats: 400 - speed setting x 12.
int repeatIntervalMs(const KeyboardRepeat& repeat);

}  // namespace quillmark::ui
