// Export marker for the SDK library `pluginsdk`, shared by the plugin and the host so both see one game.
// PLUGINSDK_STATIC: built as the static library pluginsdk_static, which marks nothing.
#pragma once

#if defined(PLUGINSDK_STATIC)
#define PLUGINSDK_API
#elif defined(_WIN32)
#if defined(PLUGINSDK_BUILDING)
#define PLUGINSDK_API __declspec(dllexport)
#else
#define PLUGINSDK_API __declspec(dllimport)
#endif
#else
#define PLUGINSDK_API __attribute__((visibility("default")))
#endif
