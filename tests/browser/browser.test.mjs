// The browser tests run in one process, one suite after another, because they share fixed ports
// (45163 for the plugin, 8080, 8081 and 8443 for pages).
import './suites/static_server.mjs';
import './suites/schemas.mjs';
import './suites/page_transitions.mjs';
import './suites/page.mjs';
import './suites/page_overview.mjs';
import './suites/page_feedback.mjs';
import './suites/page_copy.mjs';
import './suites/page_recipe.mjs';
import './suites/page_check.mjs';
import './suites/page_keyboard.mjs';
import './suites/page_states.mjs';
import './suites/page_phone.mjs';
import './suites/page_accessibility.mjs';
import './suites/companion_flow.mjs';
import './suites/origins.mjs';
import './suites/companion.mjs';
import './suites/probing_page.mjs';
