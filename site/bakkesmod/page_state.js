// The companion page's one state (the connection, what the game said, the list last read) and the
// only ways it changes: the named transitions below, each of which renders the page. The actions
// cause them, app.js reads the state; no DOM here, so the tests run it in Node.
import { GAME_NOT_LOADED, GAME_NO_ANSWER, error_text } from './plugin_client.js';

// connection: 'idle' (never tried), 'connecting', 'connected' (the plugin answered last time),
// 'failed' (the last call got no answer). version: the plugin's, from its /status.
// game: what the plugin last said of the game ('loaded', 'not_loaded', 'no_answer'), undefined
// until it said. presets, read_at: the last list read and when; stale: the list shown may be out
// of date. busy: an action is running. Frozen: a write anywhere but here throws.
let current = Object.freeze({
  connection: 'idle',
  version: undefined,
  game: undefined,
  presets: undefined,
  read_at: undefined,
  stale: false,
  busy: false,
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

export function action_started() {
  change({ busy: true });
}

export function action_finished() {
  change({ busy: false });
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
  change({ connection: 'failed', stale: true });
}

// The plugin sent the game's list of presets, read at `read_at`.
export function presets_read(presets, read_at = new Date()) {
  change({ connection: 'connected', game: 'loaded', presets, read_at, stale: false });
}

// The plugin answered a read of the list without one (an error, or a document that could not be
// read): the list shown is only what was read before.
export function presets_not_read(answer) {
  change({ connection: 'connected', game: game_after(answer), stale: true });
}

// The plugin answered an import (any status): an error may say what the game is doing.
export function game_said(answer) {
  change({ connection: 'connected', game: game_after(answer) });
}
