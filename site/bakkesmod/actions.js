// What the companion page's buttons do: read the presets (Connect, Refresh, Download), import a preset
// text, copy a text. Each action returns the element that tells its outcome; run_action moves the
// focus there and keeps the page busy meanwhile.
import { describe_failure } from './failure_text.js';
import { hide_report, render_report } from './import_report.js';
import { ui } from './page_elements.js';
import {
  action_finished, action_started, connected, connecting, game_said, page_state, plugin_lost, presets_not_read,
  presets_read,
} from './page_state.js';
import { clear_message, show_message } from './page_view.js';
import { call_plugin, decode_json } from './plugin_client.js';
import { GAME_LIMIT_SECONDS, PLUGIN_PORT } from './plugin_facts.js';
import { check_preset_text } from './preset_check.js';

// A request still open after this long is most likely waiting on the game thread: say so.
const WAIT_NOTE_MS = 1000;
// How long a copy button says "Copied".
const COPIED_MS = 2000;

// Reads /presets and shows it; returns its bytes. On failure tells why in `box`, keeps the old list
// marked as out of date, and returns undefined.
async function load_presets(box) {
  ui.presets.setAttribute('aria-busy', 'true');
  try {
    const answer = await call_plugin('/presets');
    if (answer.network) {
      plugin_lost();
      show_message(box, describe_failure(answer, 'read'));
      return undefined;
    }
    if (answer.status !== 200) {
      presets_not_read(answer);
      show_message(box, describe_failure(answer, 'read'));
      return undefined;
    }
    const document_json = decode_json(answer.bytes);
    if (!document_json || !Array.isArray(document_json.presets)) {
      presets_not_read(answer);
      show_message(box, "The plugin's presets document couldn't be read.");
      return undefined;
    }
    presets_read(document_json.presets);
    return answer.bytes;
  } finally {
    ui.presets.removeAttribute('aria-busy');
  }
}

// Asks the plugin who it is, then reads the presets. Old errors go first: what shows afterwards is
// about this attempt.
export async function connect() {
  for (const box of [ui.connection_message, ui.presets_message, ui.import_message]) clear_message(box);
  connecting();
  const box = ui.connection_message;
  const answer = await call_plugin('/status');
  if (answer.network || answer.status !== 200) {
    plugin_lost();
    show_message(box, describe_failure(answer, 'read'));
    return undefined;
  }
  const status = decode_json(answer.bytes);
  if (!status || status.plugin !== 'liverydock') {
    plugin_lost();
    show_message(box, `Something other than the Liverydock plugin answers at 127.0.0.1:${PLUGIN_PORT}.`);
    return undefined;
  }
  connected(status.version);
  await load_presets(box);
  return undefined;
}

// Refresh and Download report into the presets section, next to their buttons.
export async function refresh() {
  const box = ui.presets_message;
  clear_message(box);
  clear_message(ui.connection_message);
  await load_presets(box);
  return box.hidden ? undefined : box;
}

// Saves the presets document exactly as the plugin sent it.
export async function download() {
  const box = ui.presets_message;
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

// Sends the text box's preset, once it reads as the plugin reads it; returns the report, or the
// message next to the Import button. A text with a bad line is not sent: the message names the line.
export async function import_preset() {
  const box = ui.import_message;
  clear_message(box);
  hide_report();
  const text = ui.preset_text.value;
  const problem = check_preset_text(text);
  if (problem) {
    const where = problem.line ? `Line ${problem.line}: ` : '';
    const first = where ? where + problem.reason : problem.reason[0].toUpperCase() + problem.reason.slice(1);
    return show_message(box, first + '. The text was not sent; see the format below.');
  }
  const answer = await call_plugin('/import', {
    method: 'POST',
    headers: { 'Content-Type': 'text/plain' },
    body: text,
  });
  if (answer.network) {
    plugin_lost();
    return show_message(box, describe_failure(answer, 'import'));
  }
  game_said(answer);
  if (answer.status !== 200) return show_message(box, describe_failure(answer, 'import'));
  const report = decode_json(answer.bytes);
  if (!report || !Array.isArray(report.items)) {
    return show_message(box, "The preset was sent, but the plugin's report couldn't be read. Press Refresh to see your presets.");
  }
  render_report(report, answer.bytes);
  // The list changed: read it again. A failure is told in the list's own section.
  clear_message(ui.presets_message);
  await load_presets(ui.presets_message);
  return ui.report;
}

// Puts `text` on the clipboard and says so on the button; when the browser refuses, says that.
export async function copy_text(button, text, what) {
  let copied = true;
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    copied = false;
  }
  const label = button.dataset.label ?? button.textContent;
  button.dataset.label = label;
  button.textContent = copied ? 'Copied' : "Couldn't copy";
  ui.announce.textContent = copied ? 'Copied ' + what + '.'
    : "The browser didn't let the page use the clipboard, so " + what + ' was not copied.';
  clearTimeout(Number(button.dataset.timer));
  button.dataset.timer = String(setTimeout(() => { button.textContent = label; }, COPIED_MS));
}

// Runs one user action. Its button says what is happening and its section is marked busy; the
// buttons are only aria-disabled meanwhile, so keyboard focus stays where it was. Afterwards the
// focus goes to the outcome the action returns, or stays on the button while it can be used.
export async function run_action(button, busy_label, action) {
  if (page_state().busy) return;
  const section = button.closest('section');
  const note = section.querySelector('.wait-note');
  const label = button.textContent;
  button.textContent = busy_label;
  section.setAttribute('aria-busy', 'true');
  action_started();
  const timer = setTimeout(() => {
    note.textContent = `Still waiting for the game to answer; the plugin gives up after ${GAME_LIMIT_SECONDS} seconds.`;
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
    // A network failure has disabled the plugin's buttons: focus goes to what tells why.
    if (!outcome && page_state().connection !== 'connected' && button !== ui.connect) {
      outcome = section.querySelector('.message:not([hidden])') ?? ui.connect;
    }
    if (outcome) {
      outcome.scrollIntoView({ block: 'nearest' });
      outcome.focus({ preventScroll: true });
    }
    action_finished();
  }
}
