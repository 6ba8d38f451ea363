// The companion page's copy of the plugin's facts (site/bakkesmod/plugin_facts.js, and the plugin's
// address in index.html, which cannot import it) against plugin/facts.h: the page is served straight
// from site/, so it cannot be generated, and this is what keeps the two in step.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/facts.h"

namespace {

std::string site_file(const std::string& name) {
  std::ifstream in(std::string(LIVERYDOCK_SITE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of `export const NAME = VALUE;` (one line), or "" when the module has no such line.
std::string exported(const std::string& module, const std::string& name) {
  const std::string head = "\nexport const " + name + " = ";
  const std::size_t start = module.find(head);
  if (start == std::string::npos) return "";
  const std::size_t value = start + head.size();
  const std::size_t end = module.find(";\n", value);
  return end == std::string::npos ? "" : module.substr(value, end - value);
}

// The single-quoted strings of a JavaScript array literal.
std::vector<std::string> quoted_items(const std::string& array) {
  std::vector<std::string> items;
  for (std::size_t open = array.find('\''); open != std::string::npos; open = array.find('\'', open)) {
    const std::size_t close = array.find('\'', open + 1);
    if (close == std::string::npos) break;
    items.push_back(array.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return items;
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(PageFacts, ThePageModuleHasThePluginsPortAddressAndGameLimit) {
  const std::string module = site_file("plugin_facts.js");
  ASSERT_FALSE(module.empty()) << "site/bakkesmod/plugin_facts.js not read";
  EXPECT_EQ(exported(module, "PLUGIN_PORT"), std::to_string(facts::port));
  EXPECT_EQ(exported(module, "PLUGIN"), "'http://127.0.0.1:' + PLUGIN_PORT");
  // The page says the limit in whole seconds.
  ASSERT_EQ(facts::game_limit_ms % 1000, 0);
  EXPECT_EQ(exported(module, "GAME_LIMIT_SECONDS"), std::to_string(facts::game_limit_ms / 1000));
}

TEST(PageFacts, ThePagesLoopbackPagesAreThePluginsOriginsBesidesTheSite) {
  // The page names them in its own order (localhost first); the plugin's are the site, then the two.
  std::vector<std::string> page = quoted_items(exported(site_file("plugin_facts.js"), "LOOPBACK_PAGES"));
  std::vector<std::string> plugin(facts::allowed_origins.begin() + 1, facts::allowed_origins.end());
  std::sort(page.begin(), page.end());
  std::sort(plugin.begin(), plugin.end());
  EXPECT_EQ(page, plugin);
}

TEST(PageFacts, IndexHtmlNamesThePluginOnlyAtThePluginsAddress) {
  const std::string html = site_file("index.html");
  ASSERT_FALSE(html.empty()) << "site/bakkesmod/index.html not read";
  const std::string address = "127.0.0.1:" + std::to_string(facts::port);
  // Its content security policy lets the page call the plugin, and its lead names the address.
  EXPECT_NE(html.find("connect-src 'self' http://" + address + ";"), std::string::npos);
  EXPECT_NE(html.find("<code>" + address + "</code>"), std::string::npos);
  EXPECT_EQ(count_of(html, std::to_string(facts::port)), 2u) << "index.html names the port elsewhere too";
}

}  // namespace
