// What the companion page's buttons do: read the presets (Connect, Refresh, Download), import a preset
// text, copy a text. Each action is the sequence of calls to the plugin and the named transitions of
// page_state.js they lead to; page_view.js draws the page from the state. An action returns where its
// outcome is told (outcome_element in page_view.js); run_action moves the focus there and keeps the
// page busy meanwhile.
import { describe_failure } from './failure_text.js';
import { ui } from './page_elements.js';
import {
  action_finished, action_started, action_waiting, connected, connecting, copy_ended, copy_told, game_said,
  message_shown, messages_cleared, page_state, plugin_lost, presets_not_read, presets_read, presets_reading,
  report_hidden, report_shown,
} from './page_state.js';
import { outcome_element } from './page_view.js';
import { call_plugin, decode_json } from './plugin_client.js';
import { PLUGIN_PORT } from './plugin_facts.js';
import { check_preset_text } from './preset_check.js';

// A request still open after this long is most likely waiting on the game thread: say so.
const WAIT_NOTE_MS = 1000;
// How long a copy button says "Copied".
const COPIED_MS = 2000;

// Reads /presets into the state; returns its bytes. On failure tells why in message box `box`, keeps
// the old list marked as out of date, and returns undefined.
async function load_presets(box) {
  presets_reading();
  const answer = await call_plugin('/presets');
  if (answer.network) {
    plugin_lost();
    message_shown(box, describe_failure(answer, 'read'));
    return undefined;
  }
  if (answer.status !== 200) {
    presets_not_read(answer);
    message_shown(box, describe_failure(answer, 'read'));
    return undefined;
  }
  const document_json = decode_json(answer.bytes);
  if (!document_json || !Array.isArray(document_json.presets)) {
    presets_not_read(answer);
    message_shown(box, "The plugin's presets document couldn't be read.");
    return undefined;
  }
  presets_read(document_json.presets);
  return answer.bytes;
}

// Asks the plugin who it is, then reads the presets. Old errors go first: what shows afterwards is
// about this attempt.
export async function connect() {
  messages_cleared('connection', 'presets', 'import');
  connecting();
  const answer = await call_plugin('/status');
  if (answer.network || answer.status !== 200) {
    plugin_lost();
    message_shown('connection', describe_failure(answer, 'read'));
    return undefined;
  }
  const status = decode_json(answer.bytes);
  if (!status || status.plugin !== 'liverydock') {
    plugin_lost();
    message_shown('connection', `Something other than the Liverydock plugin answers at 127.0.0.1:${PLUGIN_PORT}.`);
    return undefined;
  }
  connected(status.version);
  await load_presets('connection');
  return undefined;
}

// Refresh and Download report into the presets section, next to their buttons.
export async function refresh() {
  messages_cleared('presets', 'connection');
  await load_presets('presets');
  return page_state().messages.presets ? 'presets' : undefined;
}

// Saves the presets document exactly as the plugin sent it.
export async function download() {
  messages_cleared('presets');
  const bytes = await load_presets('presets');
  if (!bytes) return 'presets';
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

// Sends the text box's preset, once it reads as the plugin reads it; returns the report, or the
// message next to the Import button. A text with a bad line is not sent: the message names the line.
export async function import_preset() {
  messages_cleared('import');
  report_hidden();
  const text = ui.preset_text.value;
  const problem = check_preset_text(text);
  if (problem) {
    const where = problem.line ? `Line ${problem.line}: ` : '';
    const first = where ? where + problem.reason : problem.reason[0].toUpperCase() + problem.reason.slice(1);
    message_shown('import', first + '. The text was not sent; see the format below.');
    return 'import';
  }
  const answer = await call_plugin('/import', {
    method: 'POST',
    headers: { 'Content-Type': 'text/plain' },
    body: text,
  });
  if (answer.network) {
    plugin_lost();
    message_shown('import', describe_failure(answer, 'import'));
    return 'import';
  }
  game_said(answer);
  if (answer.status !== 200) {
    message_shown('import', describe_failure(answer, 'import'));
    return 'import';
  }
  const report = decode_json(answer.bytes);
  if (!report || !Array.isArray(report.items)) {
    message_shown('import', "The preset was sent, but the plugin's report couldn't be read. Press Refresh to see your presets.");
    return 'import';
  }
  report_shown(report, new TextDecoder('utf-8').decode(answer.bytes));
  // The list changed: read it again. A failure is told in the list's own section.
  messages_cleared('presets');
  await load_presets('presets');
  return 'report';
}

// Each copy button's timer that puts its label back, by key.
const copy_timers = new Map();

// Puts `text` on the clipboard; the copy button `key` ('report', or 'preset-N') says whether it did,
// for a while, and so does the announcement for screen readers.
export async function copy_text(key, text, what) {
  let copied = true;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    copied = false;
  }
  copy_told(key, copied, copied ? 'Copied ' + what + '.'
    : "The browser didn't let the page use the clipboard, so " + what + ' was not copied.');
  clearTimeout(copy_timers.get(key));
  copy_timers.set(key, setTimeout(() => copy_ended(key), COPIED_MS));
}

// Each action's message box: where a failure that disabled the plugin's buttons is told.
const ACTION_BOX = { connect: 'connection', refresh: 'presets', download: 'presets', import: 'import' };

// Runs one user action ('connect', 'refresh', 'download' or 'import'). Its button says what is
// happening and its section is marked busy; the buttons are only aria-disabled meanwhile, so keyboard
// focus stays where it was. Afterwards the focus goes to the outcome the action returns, or stays on
// the button while it can be used.
export async function run_action(name, action) {
  if (page_state().busy) return;
  action_started(name);
  const timer = setTimeout(action_waiting, WAIT_NOTE_MS);
  let outcome;
  try {
    outcome = await action();
  } finally {
    clearTimeout(timer);
    action_finished();
    if (!outcome && page_state().connection !== 'connected' && name !== 'connect') {
      // A network failure has disabled the plugin's buttons: focus goes to what tells why.
      outcome = page_state().messages[ACTION_BOX[name]] ? ACTION_BOX[name] : 'connect';
    }
    if (outcome) {
      const element = outcome_element(outcome);
      element.scrollIntoView({ block: 'nearest' });
      element.focus({ preventScroll: true });
    }
  }
}
