// The local companion page: the connection state, the actions behind its buttons and where their
// outcomes are shown. Loaded after plugin_client.js and preset_cards.js, whose functions it uses.
// Everything that comes from the plugin is shown with textContent: preset names are the user's own text.
'use strict';

// A request still open after this long is most likely waiting on the game thread: say so.
const WAIT_NOTE_MS = 1000;
// How long a copy button says "Copied".
const COPIED_MS = 2000;

const RESULT_MEANINGS = {
  equipped: 'equipped as asked',
  other_paint: 'equipped, with another paint or team edition than asked',
  cleared: 'slot set back to its default item',
  not_owned: "you don't own a usable copy; nothing was equipped",
  refused: "the game didn't keep it in the preset",
};

const COLOR_MEANINGS = {
  none: 'the text had no color line',
  set: 'written',
  skipped: "at least one team's colours couldn't be written",
};

const el = (id) => document.getElementById(id);

// ---- building blocks ------------------------------------------------------------------------

function clock_time(date) {
  return [date.getHours(), date.getMinutes(), date.getSeconds()].map((n) => String(n).padStart(2, '0')).join(':');
}

// Shows a failure (or a plain text) in one of the page's message boxes; returns the box.
function show_message(box, failure) {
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

function clear_message(box) {
  box.replaceChildren();
  box.hidden = true;
}

// ---- the one connection state ---------------------------------------------------------------

// connection: 'idle' (never tried), 'connecting', 'connected' (the plugin answered last time),
// 'failed' (the last call got no answer). game: what the last /presets said of the game.
const state = {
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

// Live regions speak on every change, so text that stays the same is left alone.
function set_text(element, text) {
  if (element.textContent !== text) element.textContent = text;
}

// Brings every part of the page that shows the connection in line with `state`.
function render_state() {
  const line = el('connection-state');
  line.dataset.state = state.connection;
  set_text(line, CONNECTION_TEXT[state.connection]());

  const connected = state.connection === 'connected';
  for (const id of ['refresh', 'download', 'import-button']) el(id).disabled = !connected;
  for (const id of ['connect', 'refresh', 'download', 'import-button', 'report-copy']) {
    if (state.busy) el(id).setAttribute('aria-disabled', 'true');
    else el(id).removeAttribute('aria-disabled');
  }
  set_text(el('import-reason'), connected
    ? 'The game adds it as a new preset at the top of your list and equips it.'
    : 'Press Connect first: importing needs the plugin to answer.');
  document.body.classList.toggle('busy', state.busy);

  const summary = el('summary');
  summary.hidden = state.presets === undefined && state.game === undefined;
  el('summary-game').textContent = connected ? (GAME_TEXT[state.game] ?? 'Unknown') : 'Unknown: the plugin is not connected';
  if (state.presets) {
    const equipped = state.presets.find((preset) => preset.equipped);
    el('summary-count').textContent = String(state.presets.length);
    // The equipped preset's name leads to its card, wherever it is in a long list.
    const link = el('summary-equipped');
    link.textContent = equipped ? equipped.name : 'None';
    if (equipped) link.href = '#preset-' + state.presets.indexOf(equipped);
    else link.removeAttribute('href');
    const read = clock_time(state.read_at);
    el('summary-read').textContent = state.stale ? read + ', may be out of date' : read;
    el('presets-stale').textContent = 'As read at ' + read + ', may be out of date.';
  } else {
    for (const id of ['summary-count', 'summary-equipped', 'summary-read']) el(id).textContent = '\u2014';
    el('summary-equipped').removeAttribute('href');
  }
  el('presets-stale').hidden = !(state.presets && state.stale);
  el('presets').classList.toggle('stale', Boolean(state.presets && state.stale));
}

// A call got no answer: the plugin is not connected, and the list is only what was read before.
function lost_plugin() {
  state.connection = 'failed';
  state.stale = true;
}

function render_presets(presets) {
  el('presets-empty').textContent = presets.length === 0 ? 'You have no saved presets.' : '';
  el('presets-empty').hidden = presets.length !== 0;
  const cards = document.createDocumentFragment();
  presets.forEach((preset, index) => cards.append(render_card(preset, index)));
  el('preset-list').replaceChildren(cards);
}

// Puts `text` on the clipboard and says so on the button; when the browser refuses, says that.
async function copy_text(button, text, what) {
  let copied = true;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    copied = false;
  }
  const label = button.dataset.label ?? button.textContent;
  button.dataset.label = label;
  button.textContent = copied ? 'Copied' : "Couldn't copy";
  el('announce').textContent = copied ? 'Copied ' + what + '.'
    : "The browser didn't let the page use the clipboard, so " + what + ' was not copied.';
  clearTimeout(Number(button.dataset.timer));
  button.dataset.timer = String(setTimeout(() => { button.textContent = label; }, COPIED_MS));
}

// ---- import report --------------------------------------------------------------------------

let report_text = '';

function render_report(report, bytes) {
  report_text = new TextDecoder('utf-8').decode(bytes);
  el('report-title').textContent = 'Imported \u201c' + report.name + '\u201d';
  el('report-colors').textContent = 'Colours: ' + report.colors +
    (COLOR_MEANINGS[report.colors] ? ' \u2014 ' + COLOR_MEANINGS[report.colors] : '');
  const body = el('report-items').tBodies[0];
  body.replaceChildren();
  for (const item of report.items) {
    const row = node('tr', undefined, 'result-' + item.result);
    row.append(node('td', item.team), node('td', item.slot), node('td', item.product));
    const result = node('td');
    result.append(node('strong', item.result));
    if (RESULT_MEANINGS[item.result]) result.append(' \u2014 ' + RESULT_MEANINGS[item.result]);
    row.append(result);
    body.append(row);
  }
  el('report').hidden = false;
}

// ---- actions --------------------------------------------------------------------------------

// Reads /presets and shows it; returns its bytes. On failure tells why in `box`, keeps the old list
// marked as out of date, and returns undefined.
async function load_presets(box) {
  const section = el('presets');
  section.setAttribute('aria-busy', 'true');
  try {
    const answer = await call_plugin('/presets');
    if (answer.network) {
      lost_plugin();
      show_message(box, describe_failure(answer));
      return undefined;
    }
    state.connection = 'connected';
    if (answer.status !== 200) {
      const text = error_text(answer);
      state.game = text === GAME_NOT_LOADED ? 'not_loaded' : text === GAME_NO_ANSWER ? 'no_answer' : state.game;
      state.stale = true;
      show_message(box, describe_failure(answer));
      return undefined;
    }
    const document_json = decode_json(answer.bytes);
    if (!document_json || !Array.isArray(document_json.presets)) {
      state.stale = true;
      show_message(box, "The plugin's presets document couldn't be read.");
      return undefined;
    }
    state.game = 'loaded';
    state.presets = document_json.presets;
    state.read_at = new Date();
    state.stale = false;
    render_presets(document_json.presets);
    return answer.bytes;
  } finally {
    section.removeAttribute('aria-busy');
  }
}

async function connect() {
  for (const id of ['connection-message', 'presets-message']) clear_message(el(id));
  state.connection = 'connecting';
  render_state();
  const box = el('connection-message');
  const answer = await call_plugin('/status');
  if (answer.network || answer.status !== 200) {
    lost_plugin();
    show_message(box, describe_failure(answer));
    return undefined;
  }
  const status = decode_json(answer.bytes);
  if (!status || status.plugin !== 'liverydock') {
    lost_plugin();
    show_message(box, 'Something other than the Liverydock plugin answers at 127.0.0.1:45163.');
    return undefined;
  }
  state.connection = 'connected';
  state.version = status.version;
  render_state();
  await load_presets(box);
  return undefined;
}

// Refresh and Download report into the presets section, next to their buttons.
async function refresh() {
  const box = el('presets-message');
  clear_message(box);
  clear_message(el('connection-message'));
  await load_presets(box);
  return box.hidden ? undefined : box;
}

// Saves the presets document exactly as the plugin sent it.
async function download() {
  const box = el('presets-message');
  clear_message(box);
  const bytes = await load_presets(box);
  if (!bytes) return box;
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = 'presets.json';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
  return undefined;
}

// Returns the element that tells the outcome: the report, or the message next to the Import button.
async function import_preset() {
  const box = el('import-message');
  clear_message(box);
  el('report').hidden = true;
  const answer = await call_plugin('/import', {
    method: 'POST',
    headers: { 'Content-Type': 'text/plain' },
    body: el('preset-text').value,
  });
  if (answer.network) {
    lost_plugin();
    return show_message(box, describe_failure(answer));
  }
  state.connection = 'connected';
  if (answer.status !== 200) {
    if (error_text(answer) === GAME_NOT_LOADED) state.game = 'not_loaded';
    return show_message(box, describe_failure(answer));
  }
  const report = decode_json(answer.bytes);
  if (!report || !Array.isArray(report.items)) {
    return show_message(box, "The preset was sent, but the plugin's report couldn't be read. Press Refresh to see your presets.");
  }
  render_report(report, answer.bytes);
  // The list changed: read it again. A failure is told in the list's own section.
  const list_box = el('presets-message');
  clear_message(list_box);
  await load_presets(list_box);
  return el('report');
}

// Runs one user action. Its button says what is happening and its section is marked busy; the
// buttons are only aria-disabled meanwhile, so keyboard focus stays where it was. Afterwards the
// focus goes to the outcome the action returns, or stays on the button while it can be used.
async function run_action(button, busy_label, action) {
  if (state.busy) return;
  state.busy = true;
  const section = button.closest('section');
  const note = section.querySelector('.wait-note');
  const label = button.textContent;
  button.textContent = busy_label;
  section.setAttribute('aria-busy', 'true');
  render_state();
  const timer = setTimeout(() => {
    note.textContent = 'Still waiting for the game to answer; the plugin gives up after 5 seconds.';
    note.hidden = false;
  }, WAIT_NOTE_MS);
  let outcome;
  try {
    outcome = await action();
  } finally {
    clearTimeout(timer);
    note.hidden = true;
    button.textContent = label;
    section.removeAttribute('aria-busy');
    state.busy = false;
    // A network failure disables the plugin's buttons: move focus to what tells why before that.
    if (!outcome && state.connection !== 'connected' && button.id !== 'connect') {
      outcome = section.querySelector('.message:not([hidden])') ?? el('connect');
    }
    if (outcome) {
      outcome.scrollIntoView({ block: 'nearest' });
      outcome.focus({ preventScroll: true });
    }
    render_state();
  }
}

el('connect').addEventListener('click', () => run_action(el('connect'), 'Connecting\u2026', connect));
el('refresh').addEventListener('click', () => run_action(el('refresh'), 'Refreshing\u2026', refresh));
el('download').addEventListener('click', () => run_action(el('download'), 'Downloading\u2026', download));
el('import-form').addEventListener('submit', (event) => {
  event.preventDefault();
  if (state.connection === 'connected') run_action(el('import-button'), 'Importing\u2026', import_preset);
});
el('report-copy').addEventListener('click', () => {
  if (!state.busy) copy_text(el('report-copy'), report_text, 'the import report');
});

// One listener for every card: copy buttons, and building a card's tables as it opens. A click on
// the summary (mouse or keyboard) builds them before the card opens, so the first frame of the open
// card has them; 'toggle' (which does not bubble, so it is caught on the way down) covers a card
// opened any other way.
function fill_card_of(element) {
  const entry = element.closest('li');
  const preset = state.presets?.[Number(entry.dataset.index)];
  if (preset) fill_card_body(entry.querySelector('.preset-body'), preset);
}
el('preset-list').addEventListener('click', (event) => {
  if (event.target.closest('summary')) {
    fill_card_of(event.target);
    return;
  }
  const button = event.target.closest('button.copy');
  if (!button || !state.presets) return;
  const preset = state.presets[Number(button.closest('li').dataset.index)];
  if (preset) copy_text(button, preset_text(preset), 'the preset text of \u201c' + preset.name + '\u201d');
});
el('preset-list').addEventListener('toggle', (event) => {
  if (event.target instanceof HTMLDetailsElement && event.target.open) fill_card_of(event.target);
}, true);

render_state();
