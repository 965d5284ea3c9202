// plugin_uris.h: the names by which LV2 hosts know the plugin and its state.
#pragma once

inline constexpr const char* kCompressorPluginUri = "urn:compressor-demo:lv2:compressor";
// The state key under which the program chunk is stored.
inline constexpr const char* kProgramStateKey = "urn:compressor-demo:lv2:compressor#program";
