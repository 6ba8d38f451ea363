// The companion page's one connection state and its rendering: the connection line, the summary, the
// buttons, the preset list and the message boxes all follow `state`. Used by the actions and app.js.
import { action_buttons, node, plugin_buttons, ui } from './page_elements.js';
import { reset_stop } from './list_keys.js';
import { render_cards } from './preset_cards.js';

// connection: 'idle' (never tried), 'connecting', 'connected' (the plugin answered last time),
// 'failed' (the last call got no answer). game: what the last /presets said of the game.
export const state = {
  connection: 'idle',
  version: undefined,
  game: undefined,
  presets: undefined,
  read_at: undefined,
  stale: false,
  busy: false,
};

const CONNECTION_TEXT = {
  idle: () => 'Not connected yet. Start the game with the plugin loaded, then press Connect.',
  connecting: () => 'Connecting\u2026',
  connected: () => 'Connected to Liverydock, plugin version ' + state.version + '.',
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

// Brings every part of the page that shows the connection in line with `state`.
export function render_state() {
  ui.connection_state.dataset.state = state.connection;
  set_text(ui.connection_state, CONNECTION_TEXT[state.connection]());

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

// A call got no answer: the plugin is not connected, and the list is only what was read before.
export function lost_plugin() {
  state.connection = 'failed';
  state.stale = true;
}

// Replaces the list with a card for each preset, in one write.
export function render_presets(presets) {
  ui.presets_empty.textContent = presets.length === 0 ? 'You have no saved presets.' : '';
  ui.presets_empty.hidden = presets.length !== 0;
  render_cards(ui.preset_list, presets);
  reset_stop(ui.preset_list);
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
