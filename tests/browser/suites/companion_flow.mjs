// What a player does on the local page, in each browser the tests drive (Chromium, and Firefox ESR
// over WebDriver BiDi): connect, read the list, open a card, copy it, paste the copy into the import
// box and import it, have a text refused, and see the plugin go away. Uses the sample garage.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { text_of, wait_until } from '../lib/browser.mjs';
import { browser_fixture, wait_until_idle } from '../lib/fixture.mjs';
import { host_command, save_game } from '../lib/host.mjs';
import { expected_list, read_preset_list } from '../lib/page_reader.mjs';
import { PAGE_PORT } from '../lib/paths.mjs';
import { plugin_request } from '../lib/servers.mjs';

const ORIGIN = `http://localhost:${PAGE_PORT}`;

// Clears the import box and pastes the clipboard into it with the keyboard, as a player would; again
// until something arrives, since the copy is written to the clipboard asynchronously.
async function paste_into_import_box(page) {
  const deadline = Date.now() + 5000;
  for (;;) {
    await page.$eval('#preset-text', (box) => { box.value = ''; });
    await page.focus('#preset-text');
    await page.keyboard.down('Control');
    await page.keyboard.press('KeyV');
    await page.keyboard.up('Control');
    const value = await page.$eval('#preset-text', (box) => box.value);
    if (value !== '' || Date.now() > deadline) return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function import_and_wait(page, outcome) {
  await page.click('#import-button');
  await page.waitForSelector(outcome);
  await wait_until_idle(page);
}

for (const browser of ['chromium', 'firefox']) {
  describe(`the companion flow in ${browser}`, { timeout: 180000 }, () => {
    const fx = browser_fixture({ browser, host: {}, clipboard: ORIGIN });
    let page;
    let sent;

    before(async () => {
      page = await fx.connect();
      sent = JSON.parse((await plugin_request('GET', '/presets', { origin: ORIGIN })).body);
    });

    it('connects and lists every preset as the plugin sends it', async () => {
      assert.equal(await page.$eval('#connection-state', (element) => element.dataset.state), 'connected');
      assert.deepEqual(await read_preset_list(page), expected_list(sent));
    });

    it('opens a card, copies it, and imports the pasted copy into an equal preset on top', async () => {
      const index = sent.presets.findIndex((preset) => !preset.equipped);
      const preset = sent.presets[index];
      const card = `#preset-list > li:nth-child(${index + 1})`;
      // Opening builds the card's tables, one per team with a loadout.
      await page.$eval(`${card} details`, (details) => { details.open = false; });
      await page.click(`${card} summary`);
      await wait_until(page, (selector) => document.querySelector(selector).open &&
                       document.querySelectorAll(`${selector} table`).length > 0, `${card} details`);
      assert.equal(await page.$$eval(`${card} table`, (tables) => tables.length),
                   preset.teams.filter((team) => team !== null).length);

      await page.click(`${card} button.copy`);
      const text = await paste_into_import_box(page);
      assert.match(text, new RegExp(`^name ${preset.name.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}\n(color|item) `));
      const items = text.split('\n').filter((line) => line.startsWith('item ')).length;

      await import_and_wait(page, '#report:not([hidden])');
      const results = await page.$$eval('#report tbody tr', (rows) => rows.map((row) => row.cells[3].textContent.trim()));
      assert.equal(results.length, items);
      for (const result of results) assert.match(result, /^equipped\b/);
      await wait_until(page, (count) => document.querySelectorAll('#preset-list > li').length === count,
                       sent.presets.length + 1);
      assert.equal(await text_of(page, '#preset-list > li:first-child .preset-name'), preset.name);
      const game = await save_game(fx.host);
      assert.equal(game.presets[0].name, preset.name);
      assert.equal(game.equipped, 0);
    });

    it('shows a refused text next to Import, without a report, and changes nothing', async () => {
      const before_import = await save_game(fx.host);
      await page.locator('#preset-text').fill('name only a name');
      await import_and_wait(page, '#import-message:not([hidden])');
      assert.ok((await text_of(page, '#import-message')).trim().length > 0);
      assert.equal(await page.$eval('#report', (report) => report.hidden), true);
      assert.deepEqual(await save_game(fx.host), before_import);
    });

    it('says it is not connected once the plugin is unloaded, and keeps the old list', async () => {
      await host_command(fx.host, 'plugin unload');
      await page.click('#refresh');
      await page.waitForSelector('#connection-state[data-state="failed"]');
      await page.waitForSelector('#presets-message:not([hidden])');
      await wait_until_idle(page);
      assert.equal(await page.$eval('#import-button', (button) => button.disabled), true);
      assert.equal(await page.$$eval('#preset-list > li', (entries) => entries.length), sent.presets.length + 1);
    });
  });
}
