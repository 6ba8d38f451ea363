// The local companion page: talks to the Liverydock plugin's loopback server from the browser.
// Everything that comes from the plugin is shown with textContent: preset names are the user's own text.
'use strict';

const PLUGIN = 'http://127.0.0.1:45163';
// The plugin waits up to 5 s for the game thread and each connection may idle 3 s; past this the
// request is given up.
const REQUEST_TIMEOUT_MS = 15000;
// A request still open after this long is most likely waiting on the game thread: say so.
const WAIT_NOTE_MS = 1000;
// How long a copy button says "Copied".
const COPIED_MS = 2000;

// The page origins the plugin always allows besides the companion site.
const LOOPBACK_PAGES = ['http://localhost:8080', 'http://127.0.0.1:8080'];

const GAME_NOT_LOADED = "The game hasn't loaded your presets yet.";
const GAME_NO_ANSWER = "The game didn't answer.";

// The teams as the game numbers them in a preset (team 0 first).
const TEAM_NAMES = ['Blue (team 0)', 'Orange (team 1)'];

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

// ---- talking to the plugin ------------------------------------------------------------------

// Sends one request and reads the whole answer as bytes. A request that fails at the network level
// is sent once more: Chromium opens the connection before it asks the user for the local-network
// permission, the plugin closes a connection that stays silent for 3 seconds, and the request sent
// over it once the user has answered then fails. Answers with any HTTP status are never resent.
// Resolves to {status, bytes} or {network: true, timed_out}.
async function call_plugin(path, init = {}) {
  for (let attempt = 0; attempt < 2; attempt++) {
    let response;
    try {
      response = await fetch(PLUGIN + path, {
        ...init,
        cache: 'no-store',
        credentials: 'omit',
        signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS),
      });
    } catch (error) {
      if (error && (error.name === 'TimeoutError' || error.name === 'AbortError')) {
        // The request may have reached the plugin; sending it again could import twice.
        return { network: true, timed_out: true };
      }
      continue;
    }
    try {
      return { status: response.status, bytes: new Uint8Array(await response.arrayBuffer()) };
    } catch (error) {
      // The plugin has answered, so the request is not sent again.
      return { network: true, timed_out: Boolean(error && error.name === 'TimeoutError') };
    }
  }
  return { network: true, timed_out: false };
}

function decode_json(bytes) {
  try {
    return JSON.parse(new TextDecoder('utf-8').decode(bytes));
  } catch {
    return undefined;
  }
}

function error_text(answer) {
  const body = decode_json(answer.bytes);
  return body && typeof body.error === 'string' ? body.error : '';
}

// A failure told to the user: a sentence, and for a network failure the likely causes, most likely
// first. The plugin's refusals of a page it does not allow look like network failures to the page.
function describe_failure(answer) {
  if (answer.network) {
    if (answer.timed_out) {
      return { text: 'The plugin took too long to answer. The game may be busy; try again.' };
    }
    const causes = [
      'The game with Liverydock loaded, or the development host (liverydock-host), is not running. ' +
        'Start it, then press Connect.',
      `This page's address, ${location.origin}, is not one the plugin allows: it answers only the pages ` +
        'on http://localhost:8080 and http://127.0.0.1:8080 and the companion site.',
      "The browser's permission to reach devices on your local network was refused for this site. " +
        "Allow it in the site's settings, then press Connect.",
    ];
    // The two loopback pages are always allowed; naming them as a cause would mislead.
    if (LOOPBACK_PAGES.includes(location.origin)) causes.splice(1, 1);
    return { text: "The plugin didn't answer at 127.0.0.1:45163. The likely causes, most likely first:", causes };
  }
  const text = error_text(answer);
  switch (answer.status) {
    case 400:
      return { text: "The plugin couldn't read the preset text. The first line must be \"name ...\", followed by " +
        'one to 64 "item" lines and at most two "color" lines; see the format below.' };
    case 409:
      return { text: "The game didn't add a preset. Your preset list may be full: delete a preset in the game and import again." };
    case 503:
      if (text === GAME_NOT_LOADED) {
        return { text: "The game hasn't loaded your presets yet. Wait until you are in the game's menus, then try again." };
      }
      if (text === GAME_NO_ANSWER) {
        return { text: "The game didn't answer within 5 seconds; it may be loading. An import may still happen " +
          'once the game catches up, so press Refresh before you import again.' };
      }
      return { text: 'The plugin is not ready: ' + (text || 'no reason given') + '.' };
    case 500:
      return { text: 'The plugin failed: ' + (text || 'no reason given') +
        ' Try again; if it keeps failing, reload the plugin.' };
    default:
      return { text: 'The plugin answered with status ' + answer.status + (text ? ': ' + text : '.') };
  }
}

// ---- building blocks ------------------------------------------------------------------------

function node(tag, text, class_name) {
  const element = document.createElement(tag);
  if (text !== undefined) element.textContent = String(text);
  if (class_name) element.className = class_name;
  return element;
}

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

// ---- preset cards ---------------------------------------------------------------------------

function team_colors_text(team, index) {
  if (team === null || typeof team !== 'object') return TEAM_NAMES[index] + ': no loadout';
  return TEAM_NAMES[index] + ': ' + team.primary + ' / ' + team.accent;
}

function render_team(team, index) {
  const section = node('section', undefined, 'team');
  section.append(node('h4', TEAM_NAMES[index]));
  if (team === null || typeof team !== 'object') {
    section.append(node('p', 'The game has no loadout for this team.', 'muted'));
    return section;
  }
  const colors = node('dl', undefined, 'colors');
  for (const [label, value] of [['Primary colour', team.primary], ['Accent colour', team.accent],
                                ['Primary finish', team.primary_finish], ['Accent finish', team.accent_finish]]) {
    colors.append(node('dt', label), node('dd', value));
  }
  section.append(colors);

  const items = Array.isArray(team.items) ? team.items : [];
  if (items.length === 0) {
    section.append(node('p', 'No items.', 'muted'));
    return section;
  }
  const table = node('table', undefined, 'items');
  table.append(node('caption', 'Items of ' + TEAM_NAMES[index], 'visually-hidden'));
  const head = node('thead');
  const head_row = node('tr');
  for (const title of ['Slot', 'Product', 'Paint', 'Team edition', 'Special edition']) {
    const cell = node('th', title);
    cell.scope = 'col';
    head_row.append(cell);
  }
  head.append(head_row);
  const body = node('tbody');
  for (const item of items) {
    const row = node('tr');
    for (const value of [item.slot, item.product, item.paint, item.team, item.edition]) {
      row.append(node('td', value));
    }
    body.append(row);
  }
  table.append(head, body);
  section.append(table);
  return section;
}

// A card's item tables are built when it is first opened: a large garage has thousands of rows.
function fill_card_body(body, preset) {
  if (body.hasChildNodes()) return;
  const teams = node('div', undefined, 'teams');
  const pair = Array.isArray(preset.teams) ? preset.teams : [null, null];
  teams.append(render_team(pair[0], 0), render_team(pair[1], 1));
  body.append(teams);
}

function render_card(preset, index) {
  const entry = node('li', undefined, preset.equipped ? 'preset equipped' : 'preset');
  entry.dataset.index = String(index);
  entry.id = 'preset-' + index;
  const details = node('details');
  const summary = node('summary');
  const title = node('h3', undefined, 'preset-title');
  const name = node('span', preset.name, 'preset-name');
  name.id = 'preset-name-' + index;
  title.append(name);
  if (preset.equipped) title.append(node('span', 'equipped', 'badge'));
  const pair = Array.isArray(preset.teams) ? preset.teams : [null, null];
  const colors = node('span', undefined, 'team-colors');
  colors.append(node('span', team_colors_text(pair[0], 0)), node('span', team_colors_text(pair[1], 1)));
  summary.append(title, colors);
  const body = node('div', undefined, 'preset-body');
  details.append(summary, body);
  if (preset.equipped) {
    details.open = true;
    fill_card_body(body, preset);
  }
  const copy = node('button', 'Copy as preset text', 'copy secondary');
  copy.type = 'button';
  copy.setAttribute('aria-describedby', name.id);
  entry.append(details, copy);
  return entry;
}

function render_presets(presets) {
  el('presets-empty').textContent = presets.length === 0 ? 'You have no saved presets.' : '';
  el('presets-empty').hidden = presets.length !== 0;
  const cards = document.createDocumentFragment();
  presets.forEach((preset, index) => cards.append(render_card(preset, index)));
  el('preset-list').replaceChildren(cards);
}

// ---- preset text ----------------------------------------------------------------------------

// The preset in the text the plugin's import reads: its name, each team's colours, each item.
// Instance ids are not part of it: the import picks the user's copy by product, paint and editions.
function preset_text(preset) {
  // The name line ends at the first line break; the import drops control characters anyway.
  const lines = ['name ' + String(preset.name).replace(/[\u0000-\u001f\u007f]/g, '')];
  const pair = Array.isArray(preset.teams) ? preset.teams : [];
  pair.forEach((team, index) => {
    if (team) lines.push(`color ${index} ${team.primary} ${team.accent}`);
  });
  pair.forEach((team, index) => {
    if (!team) return;
    for (const item of team.items) {
      lines.push(`item ${index} ${item.slot} ${item.product} ${item.paint} ${item.team} ${item.edition}`);
    }
  });
  return lines.join('\n') + '\n';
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
