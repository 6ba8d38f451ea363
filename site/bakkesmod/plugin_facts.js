// The facts of the plugin the page relies on, written here once for every page module: where the
// plugin listens, the page origins it always allows besides the companion site, and how long it waits
// for the game. The plugin's own copy is src/plugin/facts.h.in; tests/unit/plugin/page_facts_test.cc
// holds the two (and index.html's address of the plugin) to the same values.

export const PLUGIN_PORT = 45163;
// The plugin's origin, which the page calls.
export const PLUGIN = 'http://127.0.0.1:' + PLUGIN_PORT;
// The loopback page origins the plugin allows, as the page names them.
export const LOOPBACK_PAGES = ['http://localhost:8080', 'http://127.0.0.1:8080'];
// How long the plugin waits for the game thread before it answers 503, in seconds.
export const GAME_LIMIT_SECONDS = 5;
