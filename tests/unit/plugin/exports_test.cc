// The description record the host reads first, and the two entry points it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plugin/liverydock_plugin.h"
#include "pluginsdk/plugin.h"

PLUGIN_EXPORT BakkesMod::Plugin::PluginDescription exports;
PLUGIN_EXPORT BakkesMod::Plugin::PluginHandle* getPlugin();
PLUGIN_EXPORT void deleteMe();

namespace {

TEST(Exports, DescribeThePluginAndNameItsEntryPoints) {
  EXPECT_EQ(exports.api_build_version, 95);
  ASSERT_NE(exports.source_file, nullptr);
  std::string source = exports.source_file;
  std::replace(source.begin(), source.end(), '\\', '/');
  const std::string tail = "src/plugin/liverydock.cc";
  ASSERT_GE(source.size(), tail.size()) << source;
  EXPECT_EQ(source.substr(source.size() - tail.size()), tail) << source;
  EXPECT_STREQ(exports.class_name, "Liverydock");
  EXPECT_STREQ(exports.display_name, "Liverydock");
  EXPECT_STREQ(exports.version, LIVERYDOCK_PROJECT_VERSION);
  EXPECT_EQ(exports.plugin_type, 1);
  EXPECT_EQ(exports.factory, &getPlugin);
  EXPECT_EQ(exports.release, &deleteMe);

  // The factory makes a Liverydock; the release entry empties the handle again.
  BakkesMod::Plugin::PluginHandle* handle = exports.factory();
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(dynamic_cast<plugin::Liverydock*>(handle->get()), nullptr);
  exports.release();
  EXPECT_FALSE(*handle);
}

}  // namespace
