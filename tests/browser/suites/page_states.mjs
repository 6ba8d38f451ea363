// What the page says when the game does not answer in time (the plugin withdraws the task, so a
// Refresh and an Import are told apart and neither "may still happen"), and that Connect clears the
// errors of earlier attempts. The plugin's game limit is a tenth of the game's (GAME_LIMIT_MS).
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { browser_fixture, wait_until_idle as idle } from '../lib/fixture.mjs';
import { host_command } from '../lib/host.mjs';
import { PAGE_PORT } from '../lib/paths.mjs';
import { plugin_request } from '../lib/servers.mjs';

const ORIGIN = `http://localhost:${PAGE_PORT}`;
const MESSAGES = ['#connection-message', '#presets-message', '#import-message'];
const GAME_LIMIT_MS = 500;

async function shown_messages(page) {
  const shown = [];
  for (const box of MESSAGES) if (await page.isVisible(box)) shown.push(box);
  return shown;
}

describe('companion page: withdrawn tasks and old errors', { timeout: 180000 }, () => {
  const fx = browser_fixture();

  it('words a withdrawn Refresh and a withdrawn Import apart, and the import never runs', async () => {
    const host = await fx.start_host({ game_limit_ms: GAME_LIMIT_MS });
    const page = await fx.connect();
    await host_command(host, 'sim drop on');

    await page.click('#refresh');
    await page.waitForSelector('#presets-message:not([hidden])', { timeout: 15000 });
    await idle(page);
    const refresh_text = await page.textContent('#presets-message');
    assert.match(refresh_text, /^The game didn't answer within 5 seconds, so the plugin withdrew the request: your presets were not read\./);

    await page.fill('#preset-text', 'name Withdrawn\nitem 0 0 23 0 0 0\n');
    await page.click('#import-button');
    await page.waitForSelector('#import-message:not([hidden])', { timeout: 15000 });
    await idle(page);
    const import_text = await page.textContent('#import-message');
    assert.match(import_text, /^The game didn't answer within 5 seconds, so the plugin withdrew the import: it will not run and no preset was added\./);
    for (const text of [refresh_text, import_text]) assert.doesNotMatch(text, /may still|catches up/);

    // The game answers again: the withdrawn import has not run, and does not later (the dropped task is
    // gone, and this read runs on the game thread after anything queued before it).
    await host_command(host, 'sim drop off');
    const answer = await plugin_request('GET', '/presets', { origin: ORIGIN });
    assert.equal(answer.status, 200);
    assert.equal(JSON.parse(answer.body).presets.some((preset) => preset.name === 'Withdrawn'), false);
  });

  it('Connect clears the errors of earlier attempts', async () => {
    const host = await fx.start_host();
    const page = await fx.connect();
    // An import error, then the plugin goes away: a Refresh error and a Connect error.
    await page.fill('#preset-text', 'name X\n');
    await page.click('#import-button');
    await page.waitForSelector('#import-message:not([hidden])');
    await host_command(host, 'plugin unload');
    await page.click('#refresh');
    await page.waitForSelector('#presets-message:not([hidden])');
    await idle(page);
    await page.click('#connect');
    await page.waitForSelector('#connection-message:not([hidden])');
    await idle(page);
    assert.deepEqual(await shown_messages(page), MESSAGES.slice(0, 1), 'a failed Connect shows its own error only');

    await host_command(host, 'plugin load');
    await page.click('#connect');
    await page.waitForSelector('#connection-state[data-state="connected"]');
    await idle(page);
    assert.deepEqual(await shown_messages(page), []);
  });
});
