// plugin_uris.h: the names by which LV2 hosts know the plugin and its state.
#pragma once

inline constexpr const char* kCompressorPluginUri = "urn:compressor-demo:lv2:compressor";
// The state key under which the program chunk is stored.
inline constexpr const char* kProgramStateKey = "urn:compressor-demo:lv2:compressor#program";
// The band curves as a property of the plugin: patch:Set / patch:Get messages
// on the message ports carry them as one 1300-byte atom:Chunk.
inline constexpr const char* kCurvesPropertyUri = "urn:compressor-demo:lv2:compressor#curves";
// The plugin's editor (compressor_ui.so).
inline constexpr const char* kCompressorUiUri = "urn:compressor-demo:lv2:compressor#ui";
