// The page's state (the connection, the list, the action running, the messages, the report, the copy
// buttons) changes only through the named transitions of page_state.js, each of which renders once
// with the state it leaves; one mapping from the plugin's answer to the game's state serves the read
// of the list and the import alike. In Node: no browser, no host.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import * as page from '../../../site/bakkesmod/page_state.js';
import { GAME_NOT_LOADED, GAME_NO_ANSWER } from '../../../site/bakkesmod/plugin_client.js';

function answer(status, body) {
  return { status, bytes: new TextEncoder().encode(typeof body === 'string' ? body : JSON.stringify(body)) };
}

const LIST = [{ name: 'Night run', equipped: true }];
const LIST_AGAIN = [{ name: 'Night run', equipped: false }, { name: 'Imported', equipped: true }];
const READ_AT = new Date(2026, 0, 1, 12, 0, 0);
const FAILURE = { text: "The plugin didn't answer.", causes: ['Load the plugin.'] };
const REPORT = { name: 'Imported', colors: 'set', items: [] };
const NO_MESSAGES = { connection: undefined, presets: undefined, import: undefined };
const READ_AGAIN_AT = new Date(2026, 0, 1, 12, 5, 0);

// [what happens, the transition, the fields it changes]; each step starts from the one before.
const SESSION = [
  ['Connect pressed', () => page.connecting(), { connection: 'connecting' }],
  ['the plugin answers nothing', () => page.plugin_lost(), { connection: 'failed', stale: true }],
  ['the connection box says why', () => page.message_shown('connection', FAILURE),
    { messages: { ...NO_MESSAGES, connection: FAILURE } }],
  ['Connect pressed again', () => page.action_started('connect'), { busy: true, action: 'connect' }],
  ['old messages go', () => page.messages_cleared('connection', 'presets', 'import'), { messages: NO_MESSAGES }],
  ['asking who it is', () => page.connecting(), { connection: 'connecting' }],
  ['the plugin says who it is', () => page.connected('1.4.0'), { connection: 'connected', version: '1.4.0' }],
  ['the list is asked for', () => page.presets_reading(), { reading: true }],
  ['the list is read', () => page.presets_read(LIST, READ_AT),
    { game: 'loaded', presets: LIST, read_at: READ_AT, stale: false, reading: false }],
  ['Connect ends', () => page.action_finished(), { busy: false, action: undefined }],
  ['a card is copied', () => page.copy_told('preset-0', true, 'Copied it.'),
    { copied: { 'preset-0': true }, announcement: { text: 'Copied it.' } }],
  ['Refresh starts', () => page.action_started('refresh'), { busy: true, action: 'refresh' }],
  ['it takes long', () => page.action_waiting(), { waiting: true }],
  ['the game has not loaded the list', () => page.presets_not_read(answer(503, { error: GAME_NOT_LOADED })),
    { game: 'not_loaded', stale: true }],
  ['the presets box says why', () => page.message_shown('presets', 'Not yet.'),
    { messages: { ...NO_MESSAGES, presets: { text: 'Not yet.' } } }],
  ['Refresh ends', () => page.action_finished(), { busy: false, action: undefined, waiting: false }],
  // The old list and the game's last word stay, marked out of date.
  ['the plugin goes away', () => page.plugin_lost(), { connection: 'failed' }],
  ['the plugin is back', () => page.connected('1.4.1'), { connection: 'connected', version: '1.4.1' }],
  ['an unreadable document', () => page.presets_not_read(answer(200, '{"presets":')), {}],
  ['an import is refused', () => page.game_said(answer(409, { error: "The game didn't add a preset." })), {}],
  ['an import is reported', () => page.report_shown(REPORT, '{"name":"Imported"}'),
    { report: { report: REPORT, text: '{"name":"Imported"}' } }],
  ['its report is copied', () => page.copy_told('report', false, 'Not copied.'),
    { copied: { 'preset-0': true, report: false }, announcement: { text: 'Not copied.' } }],
  // The new list's cards are new: only the report's copy button still tells its outcome.
  ['the list is read again', () => page.presets_read(LIST_AGAIN, READ_AGAIN_AT),
    { game: 'loaded', presets: LIST_AGAIN, read_at: READ_AGAIN_AT, stale: false, copied: { report: false } }],
  ['the report button is itself again', () => page.copy_ended('report'), { copied: {} }],
  ['the next import starts', () => page.report_hidden(), { report: undefined }],
];

// [answer, the game's state after it, from 'loaded'].
const ANSWERS = [
  [answer(503, { error: GAME_NOT_LOADED }), 'not_loaded'],
  [answer(503, { error: GAME_NO_ANSWER }), 'no_answer'],
  [answer(503, { error: 'Some other reason.' }), 'loaded'],
  [answer(500, { error: 'The plugin failed inside the game.' }), 'loaded'],
  [answer(409, { error: "The game didn't add a preset. Is your preset list full?" }), 'loaded'],
  [answer(400, { error: GAME_NOT_LOADED }), 'loaded'],
  [answer(200, 'not json'), 'loaded'],
];

describe('companion page: the state and its transitions', () => {
  const renders = [];
  before(() => page.render_with((state) => renders.push(state)));

  it('starts idle, rendered once', () => {
    assert.equal(renders.length, 1);
    assert.equal(renders[0], page.page_state());
    assert.deepEqual({ ...renders[0] }, {
      connection: 'idle', version: undefined, game: undefined, presets: undefined, read_at: undefined,
      stale: false, reading: false, busy: false, action: undefined, waiting: false, messages: NO_MESSAGES,
      report: undefined, copied: {}, announcement: undefined,
    });
  });

  it('changes only by a transition, which renders once with the state it leaves', () => {
    for (const [name, transition, changes] of SESSION) {
      const from = page.page_state();
      const rendered = renders.length;
      transition();
      const state = page.page_state();
      assert.equal(renders.length, rendered + 1, `${name}: renders once`);
      assert.equal(renders.at(-1), state, `${name}: renders the new state`);
      assert.deepEqual({ ...state }, { ...from, ...changes }, name);
      assert.throws(() => { state.connection = 'idle'; }, TypeError, `${name}: the state is read-only`);
      assert.throws(() => { state.messages.import = FAILURE; }, TypeError, `${name}: its messages are read-only`);
      assert.throws(() => { state.copied.report = true; }, TypeError, `${name}: its copy buttons are read-only`);
    }
  });

  // The import used to keep the game's state after "The game didn't answer."; the read did not.
  it("maps an answer to the game's state by one rule, for the read of the list and the import", () => {
    for (const [name, transition, stale] of [['read', page.presets_not_read, true], ['import', page.game_said, false]]) {
      for (const [reply, game] of ANSWERS) {
        const label = `${name}: ${reply.status} ${new TextDecoder().decode(reply.bytes)}`;
        page.plugin_lost();
        page.presets_read(LIST, READ_AT);
        transition(reply);
        const state = page.page_state();
        assert.equal(state.game, game, label);
        assert.equal(state.connection, 'connected', label);
        assert.equal(state.stale, stale, label);
      }
    }
  });
});
