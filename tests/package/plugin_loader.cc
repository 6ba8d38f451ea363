// A minimal loader for the plugin DLL, as the host loads it: LoadLibraryA on the DLL's full path, then
// the `exports` record and the two entry points through GetProcAddress. Run under Wine by
// external_sdk_plugin.sh from a folder of its own, so no DLL of ours is found beside it.
// The host has its pluginsdk.dll loaded before it loads a plugin; given SDK_DLL, the loader does too.
//   plugin_loader PATH\liverydock.dll VERSION [PATH\pluginsdk.dll]
// Exit 0: loaded and every field checked; 1: a field is wrong; 2: LoadLibraryA failed ("error N").
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "bakkesmod/plugin/bakkesmodplugin.h"

namespace {

int failures = 0;

void expect(bool holds, const std::string& what) {
  std::printf("%s %s\n", holds ? "ok  " : "FAIL", what.c_str());
  if (!holds) ++failures;
}

bool ends_with(const char* text, const char* tail) {
  const std::size_t length = std::strlen(text), tail_length = std::strlen(tail);
  return length >= tail_length && std::strcmp(text + length - tail_length, tail) == 0;
}

// GetProcAddress's result as T, through the generic function type that casts to any other.
template <typename T>
T find_symbol(HMODULE library, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: plugin_loader PATH\\liverydock.dll VERSION [PATH\\pluginsdk.dll]\n");
    return 1;
  }
  if (argc == 4 && LoadLibraryA(argv[3]) == nullptr) {
    std::printf("LoadLibraryA of the SDK failed: error %lu\n", GetLastError());
    return 2;
  }
  HMODULE library = LoadLibraryA(argv[1]);
  if (library == nullptr) {
    std::printf("LoadLibraryA failed: error %lu\n", GetLastError());
    return 2;
  }
  using BakkesMod::Plugin::deleteFunc;
  using BakkesMod::Plugin::GetPluginFunc;
  using BakkesMod::Plugin::PluginInfo;
  const auto* record = reinterpret_cast<const PluginInfo*>(find_symbol<void*>(library, "exports"));
  const auto get_plugin = find_symbol<GetPluginFunc>(library, "getPlugin");
  const auto delete_me = find_symbol<deleteFunc>(library, "deleteMe");
  expect(record != nullptr && get_plugin != nullptr && delete_me != nullptr,
         "GetProcAddress finds exports, getPlugin and deleteMe");
  if (record != nullptr && get_plugin != nullptr && delete_me != nullptr) {
    expect(record->apiBuildVersion == BAKKESMOD_PLUGIN_API_VERSION,
           "API build version " + std::to_string(record->apiBuildVersion));
    expect(ends_with(record->fileName, "liverydock.cc"), std::string("source file ") + record->fileName);
    expect(std::strcmp(record->className, "Liverydock") == 0, std::string("class name ") + record->className);
    expect(std::strcmp(record->pluginName, "Liverydock") == 0,
           std::string("display name ") + record->pluginName);
    expect(std::strcmp(record->pluginVersion, argv[2]) == 0, std::string("version ") + record->pluginVersion);
    expect(record->pluginType == 1, "plugin type " + std::to_string(record->pluginType));
    expect(record->initializeFunc == get_plugin, "initializeFunc is getPlugin");
    expect(record->delFunc == delete_me, "delFunc is deleteMe");
    // The object's life without a host: created, the same handle again, released.
    using Handle = std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>;
    auto* handle = reinterpret_cast<Handle*>(get_plugin());
    expect(
        handle != nullptr && *handle != nullptr && get_plugin() == reinterpret_cast<std::uintptr_t>(handle),
        "getPlugin gives one handle holding an object");
    delete_me();
    expect(handle == nullptr || *handle == nullptr, "deleteMe empties the handle");
  }
  expect(FreeLibrary(library) != 0, "FreeLibrary");
  return failures == 0 ? 0 : 1;
}
