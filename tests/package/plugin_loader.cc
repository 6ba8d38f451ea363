// A minimal loader for the plugin DLL, as the host loads it: LoadLibraryA on the DLL's full path, then
// the `exports` record and the two entry points through GetProcAddress. Run under Wine by
// external_sdk_plugin.sh from a folder of its own, so no DLL of ours is found beside it.
//   plugin_loader PATH\liverydock.dll VERSION
// Exit 0: loaded and every field checked; 1: a field is wrong; 2: LoadLibraryA failed ("error N").
#include <windows.h>

#include <cstdio>
#include <cstring>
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
  if (argc != 3) {
    std::fprintf(stderr, "usage: plugin_loader PATH\\liverydock.dll VERSION\n");
    return 1;
  }
  HMODULE library = LoadLibraryA(argv[1]);
  if (library == nullptr) {
    std::printf("LoadLibraryA failed: error %lu\n", GetLastError());
    return 2;
  }
  using BakkesMod::Plugin::PluginDescription;
  using BakkesMod::Plugin::PluginFactory;
  using BakkesMod::Plugin::PluginRelease;
  const auto* record = reinterpret_cast<const PluginDescription*>(find_symbol<void*>(library, "exports"));
  const auto get_plugin = find_symbol<PluginFactory>(library, "getPlugin");
  const auto delete_me = find_symbol<PluginRelease>(library, "deleteMe");
  expect(record != nullptr && get_plugin != nullptr && delete_me != nullptr,
         "GetProcAddress finds exports, getPlugin and deleteMe");
  if (record != nullptr && get_plugin != nullptr && delete_me != nullptr) {
    expect(record->api_build_version == BakkesMod::Plugin::kApiBuildVersion,
           "API build version " + std::to_string(record->api_build_version));
    expect(ends_with(record->source_file, "liverydock.cc"),
           std::string("source file ") + record->source_file);
    expect(std::strcmp(record->class_name, "Liverydock") == 0,
           std::string("class name ") + record->class_name);
    expect(std::strcmp(record->display_name, "Liverydock") == 0,
           std::string("display name ") + record->display_name);
    expect(std::strcmp(record->version, argv[2]) == 0, std::string("version ") + record->version);
    expect(record->plugin_type == 1, "plugin type " + std::to_string(record->plugin_type));
    expect(record->factory == get_plugin, "factory is getPlugin");
    expect(record->release == delete_me, "release is deleteMe");
    // The object's life without a host: created, the same handle again, released.
    BakkesMod::Plugin::PluginHandle* handle = get_plugin();
    expect(handle != nullptr && *handle != nullptr && get_plugin() == handle,
           "getPlugin gives one handle holding an object");
    delete_me();
    expect(handle == nullptr || *handle == nullptr, "deleteMe empties the handle");
  }
  expect(FreeLibrary(library) != 0, "FreeLibrary");
  return failures == 0 ? 0 : 1;
}
