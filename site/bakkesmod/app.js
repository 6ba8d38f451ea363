// The local companion page: talks to the Liverydock plugin's loopback server from the browser.
// Everything that comes from the plugin is shown with textContent: preset names are the user's own text.
'use strict';

const PLUGIN = 'http://127.0.0.1:45163';
// The plugin waits up to 5 s for the game thread and each connection may idle 3 s; past this the
// request is given up.
const REQUEST_TIMEOUT_MS = 15000;

const GAME_NOT_LOADED = "The game hasn't loaded your presets yet.";
const GAME_NO_ANSWER = "The game didn't answer.";

const RESULT_MEANINGS = {
  equipped: 'equipped as asked',
  other_paint: 'equipped, with another paint or team edition than asked',
  cleared: "slot set back to its default item",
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

// One plain sentence (or two) for every way a request can fail.
function describe_failure(answer) {
  if (answer.network) {
    if (answer.timed_out) {
      return 'The plugin took too long to answer. The game may be busy; try again.';
    }
    return "The plugin isn't listening at 127.0.0.1:45163, or the browser didn't let this page reach it. " +
      'Start the game with BakkesMod and load Liverydock (or run the development host, liverydock-host), ' +
      'then press Connect. If the browser asks whether this site may reach devices on your local network, allow it.';
  }
  const text = error_text(answer);
  switch (answer.status) {
    case 400:
      return "The plugin couldn't read the preset text. The first line must be \"name ...\", followed by " +
        'one to 64 "item" lines and at most two "color" lines; see the format below.';
    case 409:
      return "The game didn't add a preset. Your preset list may be full: delete a preset in the game and import again.";
    case 503:
      if (text === GAME_NOT_LOADED) {
        return "The game hasn't loaded your presets yet. Wait until you are in the game's menus, then try again.";
      }
      if (text === GAME_NO_ANSWER) {
        return "The game didn't answer within 5 seconds; it may be loading. An import may still happen " +
          'once the game catches up, so press Refresh before you import again.';
      }
      return 'The plugin is not ready: ' + (text || 'no reason given') + '.';
    case 500:
      return 'The plugin failed: ' + (text || 'no reason given') +
        ' Try again; if it keeps failing, reload the plugin.';
    default:
      return 'The plugin answered with status ' + answer.status + (text ? ': ' + text : '.');
  }
}

// ---- messages and state ---------------------------------------------------------------------

function show_message(text, kind = 'error') {
  const box = el('message');
  box.textContent = text;
  box.dataset.kind = kind;
  box.hidden = false;
}

function clear_message() {
  const box = el('message');
  box.textContent = '';
  box.hidden = true;
}

const ui = { connected: false, busy: false };

// Connect always works when idle; the other buttons need a plugin that has answered.
function update_buttons() {
  el('connect').disabled = ui.busy;
  for (const id of ['refresh', 'download', 'import-button']) el(id).disabled = ui.busy || !ui.connected;
  document.body.classList.toggle('busy', ui.busy);
}

function set_connection(state, text) {
  const line = el('connection-state');
  line.dataset.state = state;
  line.textContent = text;
  ui.connected = state === 'connected';
  update_buttons();
}

// Runs one user action with the buttons locked, so two requests never overlap.
async function run_action(action) {
  ui.busy = true;
  update_buttons();
  try {
    await action();
  } finally {
    ui.busy = false;
    update_buttons();
  }
}

// ---- building the page ----------------------------------------------------------------------

function node(tag, text, class_name) {
  const element = document.createElement(tag);
  if (text !== undefined) element.textContent = String(text);
  if (class_name) element.className = class_name;
  return element;
}

function render_team(team, index) {
  const section = node('section', undefined, 'team');
  section.append(node('h4', 'Team ' + index));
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

function render_presets(document_json) {
  const list = el('preset-list');
  list.replaceChildren();
  const presets = document_json.presets;
  el('presets-empty').textContent = presets.length === 0 ? 'You have no saved presets.' : '';
  el('presets-empty').hidden = presets.length !== 0;
  for (const preset of presets) {
    const entry = node('li', undefined, preset.equipped ? 'preset equipped' : 'preset');
    const title = node('h3');
    title.append(node('span', preset.name, 'preset-name'));
    if (preset.equipped) title.append(node('span', 'equipped', 'badge'));
    entry.append(title);
    const teams = node('div', undefined, 'teams');
    const pair = Array.isArray(preset.teams) ? preset.teams : [null, null];
    teams.append(render_team(pair[0], 0), render_team(pair[1], 1));
    entry.append(teams);
    list.append(entry);
  }
}

function render_report(report) {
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

// Reads /presets, shows it and returns its bytes; on failure shows why and returns undefined.
async function load_presets() {
  const answer = await call_plugin('/presets');
  if (answer.network || answer.status !== 200) {
    show_message(describe_failure(answer));
    return undefined;
  }
  const document_json = decode_json(answer.bytes);
  if (!document_json || !Array.isArray(document_json.presets)) {
    show_message("The plugin's presets document couldn't be read.");
    return undefined;
  }
  render_presets(document_json);
  return answer.bytes;
}

async function connect() {
  clear_message();
  set_connection('connecting', 'Connecting\u2026');
  const answer = await call_plugin('/status');
  if (answer.network || answer.status !== 200) {
    set_connection('failed', 'Not connected.');
    show_message(describe_failure(answer));
    return;
  }
  const status = decode_json(answer.bytes);
  if (!status || status.plugin !== 'liverydock') {
    set_connection('failed', 'Not connected.');
    show_message('Something other than the Liverydock plugin answers at 127.0.0.1:45163.');
    return;
  }
  set_connection('connected', 'Connected to Liverydock, plugin version ' + status.version + '.');
  await load_presets();
}

async function refresh() {
  clear_message();
  await load_presets();
}

// Saves the presets document exactly as the plugin sent it.
async function download() {
  clear_message();
  const bytes = await load_presets();
  if (!bytes) return;
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/json' }));
  const link = document.createElement('a');
  link.href = url;
  link.download = 'presets.json';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

async function import_preset() {
  clear_message();
  const answer = await call_plugin('/import', {
    method: 'POST',
    headers: { 'Content-Type': 'text/plain' },
    body: el('preset-text').value,
  });
  if (answer.network || answer.status !== 200) {
    show_message(describe_failure(answer));
    return;
  }
  const report = decode_json(answer.bytes);
  if (!report || !Array.isArray(report.items)) {
    show_message("The preset was sent, but the plugin's report couldn't be read. Press Refresh to see your presets.");
    return;
  }
  render_report(report);
  await load_presets();
}

el('connect').addEventListener('click', () => run_action(connect));
el('refresh').addEventListener('click', () => run_action(refresh));
el('download').addEventListener('click', () => run_action(download));
el('import-form').addEventListener('submit', (event) => {
  event.preventDefault();
  if (!ui.busy) run_action(import_preset);
});
