// Draws the companion page from its state (page_state.js): the connection line, the summary, the
// buttons and their labels while an action runs, the wait notes, the preset list, the message boxes,
// the import report and the copy buttons' outcomes. app.js hands render_state to page_state.js; the
// actions only change the state.
import { render_report } from './import_report.js';
import { action_buttons, node, plugin_buttons, ui } from './page_elements.js';
import { reset_stop } from './list_keys.js';
import { GAME_LIMIT_SECONDS } from './plugin_facts.js';
import { render_cards } from './preset_cards.js';

// Each action's button and what it says while the action runs.
const ACTION_BUTTONS = {
  connect: [ui.connect, 'Connecting\u2026'],
  refresh: [ui.refresh, 'Refreshing\u2026'],
  download: [ui.download, 'Downloading\u2026'],
  import: [ui.import_button, 'Importing\u2026'],
};
// The buttons' own labels, read once from the page.
const BUTTON_LABELS = new Map(Object.values(ACTION_BUTTONS).map(([button]) => [button, button.textContent]));
const WAIT_NOTE = `Still waiting for the game to answer; the plugin gives up after ${GAME_LIMIT_SECONDS} seconds.`;

const MESSAGE_BOXES = {
  connection: ui.connection_message,
  presets: ui.presets_message,
  import: ui.import_message,
};

const COPY_TEXT = { true: 'Copied', false: "Couldn't copy" };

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
  render_outcomes(state);
}

// Where the focus goes after an action: a message box ('connection', 'presets', 'import'), the import
// report ('report'), or the Connect button ('connect').
export function outcome_element(name) {
  if (name === 'report') return ui.report;
  if (name === 'connect') return ui.connect;
  return MESSAGE_BOXES[name];
}

// The message boxes drawn last, by box: a box is written again only when its message changed, so
// that an alert is spoken once for each message.
const drawn_messages = {};

function render_message(box, message) {
  if (drawn_messages[box] === message) return;
  drawn_messages[box] = message;
  const element = MESSAGE_BOXES[box];
  if (!message) {
    element.replaceChildren();
    element.hidden = true;
    return;
  }
  element.replaceChildren(node('p', message.text));
  if (message.causes) {
    const list = node('ol');
    for (const cause of message.causes) list.append(node('li', cause));
    element.append(list);
  }
  element.hidden = false;
}

// The running action's button says what is happening, its section is marked busy (the list's section
// also while the list is read), and after a while the section's wait note says why it takes long.
function render_action(state) {
  const running = state.action ? ACTION_BUTTONS[state.action][0] : undefined;
  for (const [name, [button, busy_label]] of Object.entries(ACTION_BUTTONS)) {
    set_text(button, state.action === name ? busy_label : BUTTON_LABELS.get(button));
  }
  const busy_section = running?.closest('section');
  for (const section of [ui.connect.closest('section'), ui.presets, ui.import_button.closest('section')]) {
    if (section === busy_section || (section === ui.presets && state.reading)) section.setAttribute('aria-busy', 'true');
    else section.removeAttribute('aria-busy');
    const note = section.querySelector('.wait-note');
    if (section === busy_section && state.waiting) {
      note.textContent = WAIT_NOTE;
      note.hidden = false;
    } else {
      note.hidden = true;
    }
  }
}

// The copy buttons' labels drawn last, by key.
let drawn_copied = {};
let drawn_announcement;

function copy_button(key) {
  if (key === 'report') return ui.report_copy;
  return ui.preset_list.querySelector(`#${key} > button.copy`);
}

// A copy button tells its outcome while its key is in state.copied, and says its own label again after.
function render_copies(state) {
  for (const key of new Set([...Object.keys(drawn_copied), ...Object.keys(state.copied)])) {
    const button = copy_button(key);
    if (!button) continue;
    button.dataset.label ??= button.textContent;
    set_text(button, key in state.copied ? COPY_TEXT[state.copied[key]] : button.dataset.label);
  }
  drawn_copied = state.copied;
  if (state.announcement && state.announcement !== drawn_announcement) ui.announce.textContent = state.announcement.text;
  drawn_announcement = state.announcement;
}

// Draws what the state says of the action running, the messages, the report and the copy buttons.
function render_outcomes(state) {
  render_action(state);
  for (const box of Object.keys(MESSAGE_BOXES)) render_message(box, state.messages[box]);
  render_report(state.report);
  render_copies(state);
}
