// "Copy as preset text" on each card gives text that the plugin imports back into the same preset, and
// the import report's Copy gives the report as the plugin sent it. Uses the sample garage.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { browser_fixture } from '../lib/fixture.mjs';
import { PAGE_PORT } from '../lib/paths.mjs';
import { plugin_request } from '../lib/servers.mjs';

const ORIGIN = `http://localhost:${PAGE_PORT}`;

async function presets_document() {
  const answer = await plugin_request('GET', '/presets', { origin: ORIGIN });
  assert.equal(answer.status, 200);
  return JSON.parse(answer.body);
}

// A preset as the import can reproduce it. The instance id and the attribute type names belong to the
// user's copy, which the import picks again by product, paint and editions: among copies alike in
// those it takes the first, whose other attributes (certified, say) may differ. The import writes
// colours but never the finish ids inside the paint records (bytes 8 to 15 of each 16-byte record);
// the finishes themselves are the products in slots 7 and 12, compared as items and as
// primary_finish and accent_finish.
function comparable(preset) {
  const without_finish_ids = (hex) => hex.replace(/(.{16}).{16}/g, '$1................');
  return {
    name: preset.name,
    teams: preset.teams.map((team) => team && {
      ...team,
      items: team.items.map(({ instance, types, ...item }) => item),
      paint_raw: without_finish_ids(team.paint_raw),
    }),
  };
}

function clipboard(page) {
  return page.evaluate(() => navigator.clipboard.readText());
}

describe('companion page: copy as text', { timeout: 120000 }, () => {
  // One page, connected to the sample garage, for both tests.
  const fx = browser_fixture({ host: {}, clipboard: ORIGIN });
  let page;

  before(async () => {
    page = await fx.connect();
  });

  it('the text of every sample preset imports back into an equal preset', async () => {
    const original = await presets_document();
    assert.equal(original.presets.length, 8);
    // All texts first: each import puts a new preset on top of the page's list.
    const texts = [];
    for (let i = 0; i < original.presets.length; i++) {
      await page.click(`#preset-list > li:nth-child(${i + 1}) button.copy`);
      await page.waitForFunction((name) => document.querySelector('#announce').textContent ===
                                   `Copied the preset text of \u201c${name}\u201d.`, original.presets[i].name);
      texts.push(await clipboard(page));
    }
    assert.match(texts[0], /^name Night run\ncolor 0 \d+ \d+\ncolor 1 \d+ \d+\n(item 0 .*\n)+(item 1 .*\n)+$/);

    for (const [i, text] of texts.entries()) {
      const preset = original.presets[i];
      const answer = await plugin_request('POST', '/import', { origin: ORIGIN, body: text });
      assert.equal(answer.status, 200, `${preset.name}: ${answer.body}`);
      const report = JSON.parse(answer.body);
      assert.equal(report.colors, 'set', preset.name);
      assert.deepEqual(report.items.filter((item) => item.result !== 'equipped'), [], preset.name);
      const imported = (await presets_document()).presets[0];
      assert.equal(imported.equipped, true, preset.name);
      assert.deepEqual(comparable(imported), comparable(preset), preset.name);
    }
  });

  it('Copy on the import report gives the report as the plugin sent it', async () => {
    await page.fill('#preset-text', 'name Report copy\nitem 0 0 23 0 0 0\nitem 0 2 999 0 0 0\n');
    const [response] = await Promise.all([
      page.waitForResponse((candidate) => candidate.url().endsWith('/import')),
      page.click('#import-button'),
    ]);
    const sent = await response.text();
    await page.waitForSelector('#report:not([hidden])');
    await page.click('#report-copy');
    await page.waitForFunction(() => document.querySelector('#announce').textContent === 'Copied the import report.');
    assert.equal(await clipboard(page), sent);
    assert.match(sent, /"result":"not_owned"/);
  });
});
