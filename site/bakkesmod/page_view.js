// Draws the companion page's state (page_state.js): the connection line, the summary, the buttons
// and the preset list follow it; and the message boxes that tell an action's outcome. app.js hands
// render_state to page_state.js; the actions show and clear the messages.
import { action_buttons, node, plugin_buttons, ui } from './page_elements.js';
import { reset_stop } from './list_keys.js';
import { render_cards } from './preset_cards.js';

const CONNECTION_TEXT = {
  idle: () => 'Not connected yet. Start the game with the plugin loaded, then press Connect.',
  connecting: () => 'Connecting\u2026',
  connected: (state) => 'Connected to Liverydock, plugin version ' + state.version + '.',
  failed: () => 'Not connected. Press Connect to try again.',
};

const GAME_TEXT = {
  loaded: 'Presets loaded',
  not_loaded: "Hasn't loaded your presets yet",
  no_answer: 'Not answering',
};

function clock_time(date) {
  return [date.getHours(), date.getMinutes(), date.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':');
}

// Live regions speak on every change, so text that stays the same is left alone.
function set_text(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

// Replaces the list with a card for each preset, in one write.
function render_presets(presets) {
  ui.presets_empty.textContent = presets.length === 0 ? 'You have no saved presets.' : '';
  ui.presets_empty.hidden = presets.length !== 0;
  render_cards(ui.preset_list, presets);
  reset_stop(ui.preset_list);
}

// The list the cards show. They are written again only when a list has been read, not at every
// render: writing them closes the cards the user opened.
let drawn_presets;

// Brings every part of the page that shows the connection in line with `state`.
export function render_state(state) {
  if (state.presets && state.presets !== drawn_presets) render_presets(state.presets);
  drawn_presets = state.presets;

  ui.connection_state.dataset.state = state.connection;
  set_text(ui.connection_state, CONNECTION_TEXT[state.connection](state));

  const connected = state.connection === 'connected';
  for (const button of plugin_buttons) button.disabled = !connected;
  for (const button of action_buttons) {
    if (state.busy) button.setAttribute('aria-disabled', 'true');
    else button.removeAttribute('aria-disabled');
  }
  set_text(ui.import_reason, connected
    ? 'The game adds it as a new preset at the top of your list and equips it.'
    : 'Press Connect first: importing needs the plugin to answer.');
  document.body.classList.toggle('busy', state.busy);

  ui.summary.hidden = state.presets === undefined && state.game === undefined;
  set_text(ui.summary_game, connected ? (GAME_TEXT[state.game] ?? 'Unknown') : 'Unknown: the plugin is not connected');
  const link = ui.summary_equipped;
  if (state.presets) {
    const equipped = state.presets.findIndex((preset) => preset.equipped);
    set_text(ui.summary_count, String(state.presets.length));
    // The equipped preset's name leads to its card, wherever it is in a long list.
    set_text(link, equipped === -1 ? 'None' : state.presets[equipped].name);
    if (equipped === -1) link.removeAttribute('href');
    else link.href = '#preset-' + equipped;
    const read = clock_time(state.read_at);
    set_text(ui.summary_read, state.stale ? read + ', may be out of date' : read);
    set_text(ui.presets_stale, 'As read at ' + read + ', may be out of date.');
  } else {
    for (const element of [ui.summary_count, link, ui.summary_read]) set_text(element, '\u2014');
    link.removeAttribute('href');
  }
  ui.presets_stale.hidden = !(state.presets && state.stale);
  ui.presets.classList.toggle('stale', Boolean(state.presets && state.stale));
}

// Shows a failure (or a plain text) in one of the page's message boxes; returns the box.
export function show_message(box, failure) {
  const { text, causes } = typeof failure === 'string' ? { text: failure } : failure;
  box.replaceChildren(node('p', text));
  if (causes) {
    const list = node('ol');
    for (const cause of causes) list.append(node('li', cause));
    box.append(list);
  }
  box.hidden = false;
  return box;
}

export function clear_message(box) {
  box.replaceChildren();
  box.hidden = true;
}
