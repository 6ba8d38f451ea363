// The companion page's one state (the connection, what the game said, the list last read, the action
// running, the messages, the import report, the copy buttons' outcomes) and the only ways it changes:
// the named transitions below, each of which renders the page. The actions cause them, page_view.js
// draws the page from the state; no DOM here, so the tests run it in Node.
import { GAME_NOT_LOADED, GAME_NO_ANSWER, error_text } from './plugin_client.js';

const NO_MESSAGES = Object.freeze({ connection: undefined, presets: undefined, import: undefined });
const NO_COPIES = Object.freeze({});

// connection: 'idle' (never tried), 'connecting', 'connected' (the plugin answered last time),
// 'failed' (the last call got no answer). version: the plugin's, from its /status.
// game: what the plugin last said of the game ('loaded', 'not_loaded', 'no_answer'), undefined
// until it said. presets, read_at: the last list read and when; stale: the list shown may be out
// of date; reading: the list is being read.
// busy: an action is running; action: which ('connect', 'refresh', 'download', 'import'); waiting:
// it has waited long enough that the page says the game may be holding it.
// messages: what each message box says ({text, causes} or undefined), by box: 'connection',
// 'presets', 'import'. report: the last import's report, {report, text} (parsed and as sent), or
// undefined when none is shown. copied: the copy buttons that tell their outcome, by key ('report',
// or 'preset-N' for the card of presets[N]), true when copied. announcement: the last thing said to
// screen readers, {text}. Frozen: a write anywhere but here throws.
let current = Object.freeze({
  connection: 'idle',
  version: undefined,
  game: undefined,
  presets: undefined,
  read_at: undefined,
  stale: false,
  reading: false,
  busy: false,
  action: undefined,
  waiting: false,
  messages: NO_MESSAGES,
  report: undefined,
  copied: NO_COPIES,
  announcement: undefined,
});

let render = () => {};

export function page_state() {
  return current;
}

// Renders the page with `renderer` now and after every transition (app.js passes the view).
export function render_with(renderer) {
  render = renderer;
  render(current);
}

function change(fields) {
  current = Object.freeze({ ...current, ...fields });
  render(current);
}

// The game's state after an answer of the plugin to /presets or /import: its two 503 texts say
// what the game is doing (docs/api.md), alike for both routes; any other answer leaves what was known.
function game_after(answer) {
  if (answer.status !== 503) return current.game;
  const text = error_text(answer);
  if (text === GAME_NOT_LOADED) return 'not_loaded';
  if (text === GAME_NO_ANSWER) return 'no_answer';
  return current.game;
}

// A user action ('connect', 'refresh', 'download' or 'import') starts; the page is busy until it ends.
export function action_started(action) {
  change({ busy: true, action, waiting: false });
}

// The action still waits for the plugin after a while: most likely for the game thread.
export function action_waiting() {
  change({ waiting: true });
}

export function action_finished() {
  change({ busy: false, action: undefined, waiting: false });
}

// Connect was pressed: the plugin is asked who it is.
export function connecting() {
  change({ connection: 'connecting' });
}

// The plugin said who it is.
export function connected(version) {
  change({ connection: 'connected', version });
}

// A call got no answer, or something other than the plugin answered: not connected, and the list
// is only what was read before.
export function plugin_lost() {
  change({ connection: 'failed', stale: true, reading: false });
}

// The list is asked for.
export function presets_reading() {
  change({ reading: true });
}

// The plugin sent the game's list of presets, read at `read_at`. The cards are new, so no copy button
// tells an outcome any more.
export function presets_read(presets, read_at = new Date()) {
  const copied = 'report' in current.copied ? Object.freeze({ report: current.copied.report }) : NO_COPIES;
  change({ connection: 'connected', game: 'loaded', presets, read_at, stale: false, reading: false, copied });
}

// The plugin answered a read of the list without one (an error, or a document that could not be
// read): the list shown is only what was read before.
export function presets_not_read(answer) {
  change({ connection: 'connected', game: game_after(answer), stale: true, reading: false });
}

// The plugin answered an import (any status): an error may say what the game is doing.
export function game_said(answer) {
  change({ connection: 'connected', game: game_after(answer) });
}

// The message box `box` ('connection', 'presets' or 'import') tells `message`: a text, or a failure
// as failure_text.js words it ({text, causes}).
export function message_shown(box, message) {
  const shown = Object.freeze(typeof message === 'string' ? { text: message } : { ...message });
  change({ messages: Object.freeze({ ...current.messages, [box]: shown }) });
}

// The boxes named are emptied: what shows afterwards is about the new attempt.
export function messages_cleared(...boxes) {
  const messages = { ...current.messages };
  for (const box of boxes) messages[box] = undefined;
  change({ messages: Object.freeze(messages) });
}

// An import's report arrived: `report` parsed, `text` as the plugin sent it (for its Copy button).
export function report_shown(report, text) {
  change({ report: Object.freeze({ report, text }) });
}

export function report_hidden() {
  change({ report: undefined });
}

// A copy button (`key`) tells whether its text reached the clipboard, and `text` says so to screen
// readers; copy_ended puts the button back.
export function copy_told(key, copied, text) {
  change({ copied: Object.freeze({ ...current.copied, [key]: copied }), announcement: Object.freeze({ text }) });
}

export function copy_ended(key) {
  if (!(key in current.copied)) return;
  const copied = { ...current.copied };
  delete copied[key];
  change({ copied: Object.freeze(copied) });
}
