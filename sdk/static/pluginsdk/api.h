// Export marker of the SDK stand-in as installed for static linking (the `sdk` install component):
// the SDK's classes are linked into the plugin itself, so nothing is imported from a DLL.
#pragma once

#define PLUGINSDK_API
