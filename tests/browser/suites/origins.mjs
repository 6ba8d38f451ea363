// A page served from an origin the plugin does not list (http://127.0.0.1:8081) can neither read the
// plugin's documents nor change the game.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { browser_fixture } from '../lib/fixture.mjs';
import { save_game } from '../lib/host.mjs';
import { FOREIGN_PAGE_PORT, PAGE_PORT, fixtures_dir } from '../lib/paths.mjs';
import { plugin_request } from '../lib/servers.mjs';

const FOREIGN_PAGE = `http://127.0.0.1:${FOREIGN_PAGE_PORT}/bakkesmod/`;
const ALLOWED_PAGE = `http://127.0.0.1:${PAGE_PORT}/bakkesmod/`;
const PRESET_TEXT = 'name Sneaky\nitem 0 0 23 0 0 0\n';

// Sends the import from inside the page the way another site could: a CORS request and a no-cors
// one (which the browser sends without letting the page see the answer). Resolves to what the page
// saw of each.
function post_import_from(page) {
  return page.evaluate(async (body) => {
    const outcomes = [];
    for (const mode of ['cors', 'no-cors']) {
      try {
        const response = await fetch('http://127.0.0.1:45163/import', {
          method: 'POST', mode, headers: { 'Content-Type': 'text/plain' }, body,
        });
        outcomes.push(`${mode}: ${response.type} ${response.status}`);
      } catch (error) {
        outcomes.push(`${mode}: ${error.name}`);
      }
    }
    return outcomes;
  }, PRESET_TEXT);
}

describe('a page from a disallowed origin', { timeout: 120000 }, () => {
  const fx = browser_fixture({
    servers: [{ port: FOREIGN_PAGE_PORT }, { port: PAGE_PORT }],
    host: { garage: path.join(fixtures_dir, 'browser_garage.json') },
  });

  it('cannot read /status or /presets', async () => {
    const page = await fx.new_page();
    await page.goto(FOREIGN_PAGE);
    const failed = page.waitForEvent('requestfailed', (request) => request.url() === 'http://127.0.0.1:45163/status');
    await page.click('#connect');
    await failed;
    await page.waitForSelector('#connection-state[data-state="failed"]');
    // The page names the likely causes in order, its own address and the allowed ones among them.
    const causes = await page.$$eval('#connection-message li', (items) => items.map((item) => item.textContent));
    assert.equal(causes.length, 5, causes.join('\n'));
    assert.match(causes[1], /liverydock-host/);
    assert.match(causes[3], /local network was refused/);
    assert.match(causes[4], new RegExp(`^This page's address, http://127\\.0\\.0\\.1:${FOREIGN_PAGE_PORT}, is not one ` +
                                       'the plugin allows: .*http://localhost:8080 and http://127\\.0\\.0\\.1:8080 and the companion site'));

    const read = await page.evaluate(async () => {
      try {
        const response = await fetch('http://127.0.0.1:45163/presets');
        return `read ${response.status}: ${await response.text()}`;
      } catch (error) {
        return error.name;
      }
    });
    assert.equal(read, 'TypeError');
    await page.close();

    // What the browser got and kept from the page: a 403 without Access-Control-Allow-Origin.
    const answer = await plugin_request('GET', '/presets', { origin: `http://127.0.0.1:${FOREIGN_PAGE_PORT}` });
    assert.equal(answer.status, 403);
    assert.equal(answer.body.toString(), '{"error":"origin"}');
    assert.equal(answer.headers['access-control-allow-origin'], undefined);
  });

  it('cannot import: the game is unchanged, while the same requests from the allowed page import', async () => {
    const before_import = await save_game(fx.host);
    const foreign = await fx.open(FOREIGN_PAGE);
    assert.deepEqual(await post_import_from(foreign), ['cors: TypeError', 'no-cors: opaque 0']);
    assert.deepEqual(await save_game(fx.host), before_import);
    await foreign.close();

    // The control: the same two requests from http://127.0.0.1:8080 reach the game (two presets).
    const allowed = await fx.open(ALLOWED_PAGE);
    assert.deepEqual(await post_import_from(allowed), ['cors: cors 200', 'no-cors: opaque 0']);
    const after_import = await save_game(fx.host);
    assert.deepEqual(after_import.presets.slice(0, 2).map((preset) => preset.name), ['Sneaky', 'Sneaky']);
    assert.equal(after_import.presets.length, before_import.presets.length + 2);
    await allowed.close();
  });
});
