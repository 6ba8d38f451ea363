// The companion page at a glance, with the sample garage that scripts/run starts (the host's built-in
// one) in a 1280 px wide window: the summary under the connection line, the cards collapsed but the
// equipped one, and a card's item tables built when it is opened. Also makes the README's screenshots.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';
import { browser_fixture } from '../lib/fixture.mjs';
import { expected_list } from '../lib/page_reader.mjs';
import { PAGE_PORT, repo_root } from '../lib/paths.mjs';
import { plugin_request } from '../lib/servers.mjs';

const VIEWPORT = { width: 1280, height: 800 };

// What each card shows while closed.
function read_cards(page) {
  return page.$$eval('#preset-list > li', (entries) => entries.map((entry) => ({
    name: entry.querySelector('summary .preset-name').textContent,
    equipped: entry.querySelector('summary .badge')?.textContent === 'equipped',
    open: entry.querySelector('details').open,
    colors: [...entry.querySelectorAll('summary .team-colors > span')].map((span) => span.textContent),
    tables: entry.querySelectorAll('table').length,
  })));
}

// The README's pictures are refreshed only on request, so a test run leaves the work tree alone.
async function save_screenshot(page, name) {
  const folder = process.env.LIVERYDOCK_UPDATE_SCREENSHOT ? path.join(repo_root, 'docs') : os.tmpdir();
  fs.writeFileSync(path.join(folder, name), await page.screenshot({ fullPage: true }));
}

describe('companion page: the presets at a glance', { timeout: 120000 }, () => {
  const fx = browser_fixture({ host: {}, launch: { viewport: VIEWPORT } });

  it('sums up the game and the list, and opens only the equipped preset, on the first screen', async () => {
    const page = await fx.open();
    // Before Connect, Import says why it cannot be used.
    assert.equal(await page.isDisabled('#import-button'), true);
    assert.match(await page.textContent('#import-reason'), /Press Connect first/);

    await fx.connect({ page });
    const sent = JSON.parse((await plugin_request('GET', '/presets', { origin: `http://localhost:${PAGE_PORT}` })).body);
    const equipped = sent.presets.find((preset) => preset.equipped);
    assert.equal(sent.presets.length, 8);

    assert.equal(await page.textContent('#summary-game'), 'Presets loaded');
    assert.equal(await page.textContent('#summary-count'), '8');
    assert.equal(await page.textContent('#summary-equipped'), equipped.name);
    assert.match(await page.textContent('#summary-read'), /^\d\d:\d\d:\d\d$/);
    assert.equal(await page.isVisible('#presets-stale'), false);

    const colors = (team, index) => `${['Blue (team 0)', 'Orange (team 1)'][index]}: ${team.primary} / ${team.accent}`;
    assert.deepEqual(await read_cards(page), sent.presets.map((preset) => ({
      name: preset.name,
      equipped: preset.equipped,
      open: preset.equipped,
      colors: preset.teams.map(colors),
      tables: preset.equipped ? 2 : 0,
    })));
    // The equipped card, not just its title, fits in the first screen.
    const box = await page.locator('#preset-list > li.equipped').boundingBox();
    assert.ok(box.y + box.height <= VIEWPORT.height, `the equipped card ends at ${box.y + box.height} px`);

    await save_screenshot(page, 'page.png');
    await page.emulateMedia({ colorScheme: 'dark' });
    await save_screenshot(page, 'page-dark.png');
    await page.emulateMedia({ colorScheme: 'light' });

    // Opening a closed card builds its tables, named by team, with the items the plugin sent.
    const closed = sent.presets.findIndex((preset) => !preset.equipped);
    const card = page.locator(`#preset-list > li:nth-child(${closed + 1})`);
    await card.locator('summary').click();
    await card.locator('table').nth(1).waitFor();
    assert.deepEqual(await card.locator('.team h4').allTextContents(), ['Blue (team 0)', 'Orange (team 1)']);
    assert.deepEqual(await card.locator('caption').allTextContents(), ['Items of Blue (team 0)', 'Items of Orange (team 1)']);
    const rows = await card.locator('table').evaluateAll((tables) => tables.map((table) =>
      [...table.tBodies[0].rows].map((row) => [...row.cells].map((cell) => cell.textContent))));
    assert.deepEqual(rows, expected_list(sent)[closed].teams.map((team) => team.rows));
  });
});
