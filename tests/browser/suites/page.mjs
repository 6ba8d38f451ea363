// The local companion page on http://localhost:8080/bakkesmod/ against a real development host.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { PAGE_URL, browser_fixture } from '../lib/fixture.mjs';
import { host_command, save_game } from '../lib/host.mjs';
import { expected_list, read_preset_list, read_report } from '../lib/page_reader.mjs';
import { PAGE_PORT, fixtures_dir } from '../lib/paths.mjs';
import { plugin_request } from '../lib/servers.mjs';

const GARAGE = path.join(fixtures_dir, 'browser_garage.json');
const FULL_GARAGE = path.join(fixtures_dir, 'browser_full_garage.json');
const ORIGIN = `http://localhost:${PAGE_PORT}`;

// Every result word once, and both colour lines. Expected outcome in the fixture garage, per item:
// an owned copy with the same paint; a cleared slot with default 5000; a cleared slot without a
// default; a painted request met by a copy with another paint, placed by the game (slot -1); a
// product nobody owns; an unlocked product; an unlocked product in a slot the game does not put it in.
const IMPORT_TEXT = [
  'name Sunset drive',
  'color 0 12 35',
  'item 0 0 23 5 0 0',
  'item 0 1 0 0 0 0',
  'item 0 3 0 0 0 0',
  'item 1 -1 4524 7 0 0',
  'item 0 2 999 0 0 0',
  'item 1 0 1000 0 0 0',
  'item 0 2 23 0 0 0',
  'color 1 40 41',
].join('\n');
const IMPORT_REPORT_ROWS = [
  ['0', '0', '23', 'equipped'],
  ['0', '1', '5000', 'cleared'],
  ['0', '3', '0', 'cleared'],
  ['1', '-1', '4524', 'other_paint'],
  ['0', '2', '999', 'not_owned'],
  ['1', '0', '1000', 'equipped'],
  ['0', '2', '23', 'refused'],
];

async function get_presets_document() {
  const answer = await plugin_request('GET', '/presets', { origin: ORIGIN });
  assert.equal(answer.status, 200);
  return answer.body;
}

describe('companion page on localhost:8080', { timeout: 180000 }, () => {
  const fx = browser_fixture();

  it('connects, shows the version and lists every preset as the plugin sends it, names as plain text', async () => {
    await fx.start_host({ garage: GARAGE });
    const page = await fx.connect();
    assert.equal(await page.textContent('#connection-state'), 'Connected to Liverydock, plugin version 4.');
    await page.waitForSelector('#preset-list > li');

    const shown = await read_preset_list(page);
    const sent = JSON.parse(await get_presets_document());
    assert.deepEqual(shown, expected_list(sent));
    // The fixture's first preset is the equipped one; the second has no team 0 loadout and a name
    // written as HTML, which must stay text.
    assert.deepEqual(shown.map((preset) => preset.equipped), [true, false]);
    assert.equal(shown[1].teams[0], null);
    assert.equal(shown[1].name, 'Duo <i>late</i> & "friends"');
    assert.equal(await page.locator('#preset-list i').count(), 0);
    assert.equal(await page.locator('.message:not([hidden])').count(), 0);
  });

  it('imports a preset, shows the report and the colours word, and lists the new preset first and equipped', async () => {
    await fx.start_host({ garage: GARAGE });
    const page = await fx.connect();
    await page.fill('#preset-text', IMPORT_TEXT);
    await page.click('#import-button');
    await page.waitForSelector('#report:not([hidden])');

    const report = await read_report(page);
    assert.equal(report.title, 'Imported \u201cSunset drive\u201d');
    assert.match(report.colors, /^Colours: set\b/);
    assert.deepEqual(report.rows, IMPORT_REPORT_ROWS);

    // The list is read again after the import: three presets, the new one on top and equipped.
    await page.waitForFunction(() => document.querySelectorAll('#preset-list > li').length === 3);
    const shown = await read_preset_list(page);
    assert.deepEqual(shown.map((preset) => [preset.name, preset.equipped]),
                     [['Sunset drive', true], ['Night run', false],
                      ['Duo <i>late</i> & "friends"', false]]);
    assert.deepEqual(shown[0].teams[0].colors,
                     { 'Primary colour': '12', 'Accent colour': '35', 'Primary finish': '0', 'Accent finish': '0' });
    assert.deepEqual(shown[0].teams[0].rows.map((row) => row.slice(0, 3)), [['0', '23', '5'], ['1', '5000', '0']]);
    assert.deepEqual(shown, expected_list(JSON.parse(await get_presets_document())));

    // And the game agrees: the new preset is first and equipped.
    const game = await save_game(fx.host);
    assert.equal(game.presets[0].name, 'Sunset drive');
    assert.equal(game.equipped, 0);
  });

  it('downloads the presets document as presets.json, byte for byte', async () => {
    await fx.start_host({ garage: GARAGE });
    const page = await fx.connect();
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.equal(download.suggestedFilename(), 'presets.json');
    const saved = fs.readFileSync(await download.path());
    assert.ok(saved.equals(await get_presets_document()), 'the saved file differs from GET /presets');
    // The fixture's names hold quotes and markup: the bytes, escapes and all, are kept.
    assert.ok(saved.includes(Buffer.from('\\"friends\\"')));
  });

  // Each row sets the game up through the host console (or stops the host), does one thing on the
  // page and expects the message next to the button it pressed, and what the summary then says of
  // the game. A network failure lists its likely causes in order (this page's own address is always
  // allowed, so that cause is left out).
  const failures = [
    { name: 'preset text refused before it is sent', action: 'import', text: 'name only a name',
      message: /^There is no item line: at least one is needed\. The text was not sent/, game: 'Presets loaded' },
    { name: 'preset list full (409)', garage: FULL_GARAGE, action: 'import', text: 'name X\nitem 0 0 23 0 0 0',
      message: /didn't add a preset\. Your preset list may be full/, game: 'Presets loaded' },
    { name: 'presets not loaded (503)', commands: ['sim presets off'], action: 'refresh',
      message: /hasn't loaded your presets yet/, game: "Hasn't loaded your presets yet" },
    { name: 'game thread not answering (503)', commands: ['sim drop on'], game_limit_ms: 500, action: 'import',
      text: 'name X\nitem 0 0 23 0 0 0',
      message: /didn't answer within 5 seconds, so the plugin withdrew the import: it will not run/,
      game: 'Not answering' },
    { name: 'plugin gone (network failure)', stop_host: true, action: 'refresh',
      message: /didn't answer at 127\.0\.0\.1:45163/, game: 'Unknown: the plugin is not connected',
      causes: [/^Load the plugin: type plugin load liverydock/, /^Start the game.*development host \(liverydock-host\)/,
               /^Free the port/, /permission to reach devices on your local network/] },
  ];
  for (const row of failures) {
    it(`says plainly what went wrong: ${row.name}`, async () => {
      await fx.start_host({ garage: row.garage ?? GARAGE, game_limit_ms: row.game_limit_ms });
      const page = await fx.connect();
      for (const command of row.commands ?? []) await host_command(fx.host, command);
      if (row.stop_host) await fx.stop_host();
      const box = row.action === 'import' ? '#import-message' : '#presets-message';
      if (row.action === 'import') {
        await page.fill('#preset-text', row.text);
        await page.click('#import-button');
      } else {
        await page.click('#refresh');
      }
      await page.waitForSelector(`${box}:not([hidden])`, { timeout: 20000 });
      assert.match(await page.textContent(`${box} > p`), row.message);
      const causes = await page.$$eval(`${box} li`, (items) => items.map((item) => item.textContent));
      assert.equal(causes.length, row.causes?.length ?? 0, causes.join('\n'));
      row.causes?.forEach((cause, i) => assert.match(causes[i], cause));
      assert.equal(await page.isHidden('#report'), true);
      assert.equal(await page.textContent('#summary-game'), row.game);
    });
  }

  it('says the plugin is not listening when nothing answers on Connect', async () => {
    const page = await fx.connect({ state: 'failed' });
    assert.match(await page.textContent('#connection-message'), /didn't answer at 127\.0\.0\.1:45163/);
    assert.equal(await page.isDisabled('#import-button'), true);
  });

  it('sends a request again once after a network failure, but never an answered one', async () => {
    await fx.start_host({ garage: GARAGE });
    const page = await fx.new_page();
    const sent = [];
    let fail_next = 0;
    await page.route('http://127.0.0.1:45163/**', async (route) => {
      sent.push(`${route.request().method()} ${new URL(route.request().url()).pathname}`);
      if (fail_next > 0) {
        fail_next--;
        await route.abort('connectionclosed');
      } else {
        await route.continue();
      }
    });

    // The first connection closes unanswered, as while the browser asks for the local-network
    // permission: the second attempt connects.
    fail_next = 1;
    await page.goto(PAGE_URL);
    await fx.connect({ page });
    assert.deepEqual(sent, ['GET /status', 'GET /status', 'GET /presets']);

    // An answered import is not sent again.
    sent.length = 0;
    await page.fill('#preset-text', 'name Once\nitem 0 0 23 0 0 0\n');
    await page.click('#import-button');
    await page.waitForSelector('#report:not([hidden])');
    assert.deepEqual(sent.filter((request) => request.startsWith('POST')), ['POST /import']);

    // Two failures in a row: one retry only, then the message.
    sent.length = 0;
    fail_next = 2;
    await page.click('#refresh');
    await page.waitForFunction(() => /didn't answer/.test(document.querySelector('#presets-message').textContent));
    assert.deepEqual(sent, ['GET /presets', 'GET /presets']);
  });
});
