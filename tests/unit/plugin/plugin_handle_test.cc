/*
 * Checks the life of the one plugin object kept behind a shared handle: asking for the handle
 * creates the object or returns the one already there, releasing destroys it, and asking again
 * creates one with empty wrappers. The last test unloads a plugin that has no server, twice in a
 * row.
 */
#include "plugin/plugin_handle.h"

#include <gtest/gtest.h>

#include <memory>

#include "plugin/liverydock_plugin.h"

namespace plugin {

namespace {

TEST(PluginHandle, HoldsOneObjectUntilReleasedThenMakesAFreshOne) {
  release_plugin_handle();  // on an empty handle: nothing happens
  release_plugin_handle();

  PluginHandle* first = get_plugin_handle();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(*first);
  BakkesMod::Plugin::BakkesModPlugin* object = first->get();
  // A weak pointer sees the object's end without keeping it alive, so the use count below stays 1.
  const std::weak_ptr<BakkesMod::Plugin::BakkesModPlugin> watch = *first;

  PluginHandle* second = get_plugin_handle();
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->get(), object);
  EXPECT_EQ(first->use_count(), 1);

  // Handles the host filled are dropped with the object.
  auto console = std::make_shared<CVarManagerWrapper>(0, typeid(void));
  (*first)->cvarManager = console;
  release_plugin_handle();
  EXPECT_FALSE(*first);
  EXPECT_TRUE(watch.expired());
  // Back to the local variable alone: the destroyed object gave up its copy.
  EXPECT_EQ(console.use_count(), 1);

  PluginHandle* fresh = get_plugin_handle();
  ASSERT_TRUE(*fresh);
  EXPECT_EQ((*fresh)->cvarManager, nullptr);
  EXPECT_EQ((*fresh)->gameWrapper, nullptr);
  const auto* plugin = dynamic_cast<const Liverydock*>(fresh->get());
  ASSERT_NE(plugin, nullptr);
  EXPECT_EQ(plugin->server(), nullptr);
  release_plugin_handle();
}

TEST(Liverydock, UnloadWithoutServerDoesNothing) {
  Liverydock plugin;
  plugin.onUnload();
  plugin.onUnload();
  EXPECT_EQ(plugin.server(), nullptr);
}

}  // namespace

}  // namespace plugin
