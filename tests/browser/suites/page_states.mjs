// What the page says when the game does not answer in time (the plugin withdraws the task, so a
// Refresh and an Import are told apart and neither "may still happen"), and that Connect clears the
// errors of earlier attempts.
import assert from 'node:assert/strict';
import { after, afterEach, before, describe, it } from 'node:test';
import { launch_browser } from '../lib/browser.mjs';
import { host_command, start_host, stop_host } from '../lib/host.mjs';
import { PAGE_PORT } from '../lib/paths.mjs';
import { plugin_request, start_page_server, stop_page_server } from '../lib/servers.mjs';

const ORIGIN = `http://localhost:${PAGE_PORT}`;
const PAGE = `${ORIGIN}/bakkesmod/`;
const MESSAGES = ['#connection-message', '#presets-message', '#import-message'];

function idle(page) {
  return page.waitForFunction(() => !document.body.classList.contains('busy'));
}

async function shown_messages(page) {
  const shown = [];
  for (const box of MESSAGES) if (await page.isVisible(box)) shown.push(box);
  return shown;
}

describe('companion page: withdrawn tasks and old errors', { timeout: 180000 }, () => {
  let host;
  let page_server;
  let browser;
  let page;

  before(async () => {
    page_server = await start_page_server(PAGE_PORT);
    browser = await launch_browser();
  });

  after(async () => {
    await browser?.close();
    await stop_page_server(page_server);
  });

  afterEach(async () => {
    await page?.close();
    page = undefined;
    await stop_host(host);
    host = undefined;
  });

  it('words a withdrawn Refresh and a withdrawn Import apart, and the import never runs', async () => {
    host = await start_host();
    page = await browser.context.newPage();
    await page.goto(PAGE);
    await page.click('#connect');
    await page.waitForSelector('#preset-list > li');
    await idle(page);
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

    // The game answers again: the withdrawn import has not run, and does not later.
    await host_command(host, 'sim drop off');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const answer = await plugin_request('GET', '/presets', { origin: ORIGIN });
    assert.equal(answer.status, 200);
    assert.equal(JSON.parse(answer.body).presets.some((preset) => preset.name === 'Withdrawn'), false);
  });

  it('Connect clears the errors of earlier attempts', async () => {
    host = await start_host();
    page = await browser.context.newPage();
    await page.goto(PAGE);
    await page.click('#connect');
    await page.waitForSelector('#preset-list > li');
    await idle(page);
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
