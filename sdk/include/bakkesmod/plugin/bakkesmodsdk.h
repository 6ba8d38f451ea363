// The SDK's ground floor: the plugin-type flags, the export markers every SDK class and plugin entry
// point carries, and the API build version a plugin declares. Included by every other SDK header.
#pragma once

// Flags of PluginInfo::pluginType: where the host lets the plugin run, and how it is unloaded.
enum PLUGINTYPE {
  PLUGINTYPE_FREEPLAY = 0x01,
  PLUGINTYPE_CUSTOM_TRAINING = 0x02,
  PLUGINTYPE_SPECTATOR = 0x04,
  PLUGINTYPE_BOTAI = 0x08,
  PLUGINTYPE_REPLAY = 0x10,
  PLUGINTYPE_THREADED = 0x20,
  PLUGINTYPE_THREADEDUNLOAD = 0x40
};

// BAKKESMOD_PLUGIN_EXPORT marks what a plugin library exports (its entry points and the plugin base
// class); BAKKESMOD_PLUGIN_IMPORT marks the SDK library's classes. PLUGINSDK_BUILDING is defined only
// while the SDK library itself is compiled, which exports its classes instead.
#if defined(_WIN32)
#if defined(PLUGINSDK_BUILDING)
#define BAKKESMOD_PLUGIN_EXPORT
#define BAKKESMOD_PLUGIN_IMPORT __declspec(dllexport)
#else
#define BAKKESMOD_PLUGIN_EXPORT __declspec(dllexport)
#define BAKKESMOD_PLUGIN_IMPORT __declspec(dllimport)
#endif
#else
#define BAKKESMOD_PLUGIN_EXPORT __attribute__((visibility("default")))
#define BAKKESMOD_PLUGIN_IMPORT __attribute__((visibility("default")))
#endif

// The API build version the host expects in PluginInfo::apiBuildVersion.
#define BAKKESMOD_PLUGIN_API_VERSION 95
