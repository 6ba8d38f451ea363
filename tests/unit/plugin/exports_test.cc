// The description record the host reads first, and the two entry points it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "bakkesmod/plugin/bakkesmodplugin.h"
#include "plugin/liverydock_plugin.h"

extern "C" {
extern BakkesMod::Plugin::PluginInfo exports;
std::uintptr_t getPlugin();
void deleteMe();
}

namespace {

TEST(Exports, DescribeThePluginAndNameItsEntryPoints) {
  EXPECT_EQ(exports.apiBuildVersion, 95);
  ASSERT_NE(exports.fileName, nullptr);
  std::string source = exports.fileName;
  std::replace(source.begin(), source.end(), '\\', '/');
  const std::string tail = "src/plugin/liverydock.cc";
  ASSERT_GE(source.size(), tail.size()) << source;
  EXPECT_EQ(source.substr(source.size() - tail.size()), tail) << source;
  EXPECT_STREQ(exports.className, "Liverydock");
  EXPECT_STREQ(exports.pluginName, "Liverydock");
  EXPECT_STREQ(exports.pluginVersion, LIVERYDOCK_PROJECT_VERSION);
  EXPECT_EQ(exports.pluginType, 1u);
  EXPECT_EQ(exports.initializeFunc, &getPlugin);
  EXPECT_EQ(exports.delFunc, &deleteMe);

  // The factory makes a Liverydock and gives the address of its handle; the release entry empties it.
  auto* handle =
      reinterpret_cast<std::shared_ptr<BakkesMod::Plugin::BakkesModPlugin>*>(exports.initializeFunc());
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(dynamic_cast<plugin::Liverydock*>(handle->get()), nullptr);
  EXPECT_EQ(exports.initializeFunc(), reinterpret_cast<std::uintptr_t>(handle));
  exports.delFunc();
  EXPECT_FALSE(*handle);
}

}  // namespace
