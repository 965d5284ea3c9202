// demo_resource_ids.h: the numeric ids and sizes of the demo program's own
// bitmaps and icons.
#pragma once

namespace demo_resources {

enum : int {
    kBypassBitmap = 109,
    kPresetBitmap = 110,
    kPlayBitmap = 111,
    kStopBitmap = 112,
    kToolbarBitmap = 113,
    kOpenBitmap = 114,
    kInfoBitmap = 115,
    kGermanHelpBitmap = 116,
    kEnglishHelpBitmap = 117,
    kLargeIcon = 118,
    kSmallIcon = 119,
};

// Transport keys: released image above the pressed one.
inline constexpr int kKeyWidth = 23;
inline constexpr int kKeyHeight = 22;
// Second-strip switches (Bypass, Preset).
inline constexpr int kSwitchWidth = 34;
inline constexpr int kSwitchHeight = 14;
inline constexpr int kToolbarWidth = 800;
inline constexpr int kToolbarHeight = 31;

inline constexpr int kHelpWidth = 600;
inline constexpr int kEnglishHelpHeight = 2167;
inline constexpr int kGermanHelpHeight = 2395;
// The flags' click areas in help-bitmap coordinates (58 x 45 each); the
// flags are drawn inside them.
inline constexpr int kEnglishFlagX = 415;
inline constexpr int kGermanFlagX = 492;
inline constexpr int kFlagY = 3;
inline constexpr int kFlagAreaWidth = 58;
inline constexpr int kFlagAreaHeight = 45;

inline constexpr int kLargeIconSize = 32;
inline constexpr int kSmallIconSize = 16;

}  // namespace demo_resources
