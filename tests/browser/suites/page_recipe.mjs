// "Copy as preset text" is the recipe of docs/api.md: the page's preset_text.js is the document's
// JavaScript example, its Python example writes the same texts, and every card of a garage that
// tests the recipe's rules (more than 64 items, names empty or of spaces or control characters only,
// numbers out of range) copies as a text that imports back into the preset the recipe promises.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import { preset_text } from '../../../site/bakkesmod/preset_text.js';
import { browser_fixture, wait_until_idle } from '../lib/fixture.mjs';
import { PAGE_PORT, repo_root } from '../lib/paths.mjs';
import { plugin_request } from '../lib/servers.mjs';

const ORIGIN = `http://localhost:${PAGE_PORT}`;
const API_MD = fs.readFileSync(path.join(repo_root, 'docs/api.md'), 'utf8');
const MODULE = fs.readFileSync(path.join(repo_root, 'site/bakkesmod/preset_text.js'), 'utf8');

// 40 slots, each with an unlocked product 1000 + slot; three owned copies of product 1003 (slot 3)
// with a paint in range, above 999999 and below 0.
function recipe_garage() {
  const slots = Array.from({ length: 40 }, (_, index) => ({ index, default: null }));
  const products = Object.fromEntries(slots.map(({ index }) => [String(1000 + index), index]));
  const owned = [[7, '0:a7'], [1000000, '0:a8'], [-5, '0:a9']].map(([paint, instance]) => ({
    product: 1003, instance, attributes: [{ type: 'ProductAttribute_Painted_TA', value: paint }] }));
  const full_team = (primary) => ({ products: slots.map(({ index }) => 1000 + index), primary, accent: 200 - primary });
  const team = (entries) => {
    const products_by_slot = [];
    const instances = [];
    for (const [slot, product, instance = '0:0'] of entries) {
      while (products_by_slot.length < slot) { products_by_slot.push(0); instances.push('0:0'); }
      products_by_slot[slot] = product;
      instances[slot] = instance;
    }
    return { products: products_by_slot, instances, primary: 40, accent: 41 };
  };
  return {
    products, slots, owned, unlocked: slots.map(({ index }) => 1000 + index), equipped: 0, preset_limit: 50,
    presets: [
      { name: '', teams: [full_team(10), full_team(20)] },
      { name: '    ', teams: [full_team(11), null] },
      { name: '\t\u0001', teams: [null, full_team(12)] },
      { name: '  Spaced\u0001 out\u007f  ', teams: [team([[4, 1004]]), team([[5, 1005]])] },
      // Kept: slot 3 with paint 7, slot 4. Left out: product 1000000, paints 1000000 and -5, slot 64.
      { name: 'Out of range', teams: [team([[0, 1000000], [1, 1003, '0:a8'], [2, 1003, '0:a9'], [3, 1003, '0:a7'],
                                            [4, 1004], [64, 1004]]), null] },
      { name: 'A name far longer than thirty-two bytes', teams: [team([[6, 1006]]), null] },
    ],
  };
}

// What the recipe promises for `preset`: the name the plugin keeps (cut to 32 bytes), the colours of
// each team given, and each team's items in range, the first 64 in all.
function promised(preset) {
  const cleaned = [...preset.name].filter((c) => c >= ' ' && c !== '\x7f').join('').replace(/^ +| +$/g, '') || 'Imported preset';
  let name = Buffer.from(cleaned);
  if (name.length > 32) name = name.subarray(0, 32);
  let budget = 64;
  const teams = preset.teams.map((loadout) => {
    if (loadout === null) return { items: [] };
    const in_range = loadout.items.filter((item) => item.slot >= 0 && item.slot <= 63 &&
      [item.product, item.paint, item.team, item.edition].every((id) => id >= 0 && id <= 999999));
    const items = in_range.slice(0, budget).map(({ slot, product, paint, team, edition }) => ({ slot, product, paint, team, edition }));
    budget -= items.length;
    return { primary: loadout.primary, accent: loadout.accent, items };
  });
  return { name: name.toString(), teams };
}

// What an imported preset holds, in the shape of promised(); colours only where the text gave them.
function read_back(imported, wanted) {
  return {
    name: imported.name,
    teams: imported.teams.map((loadout, index) => {
      const items = (loadout?.items ?? []).map(({ slot, product, paint, team, edition }) => ({ slot, product, paint, team, edition }));
      return 'primary' in wanted.teams[index] ? { primary: loadout.primary, accent: loadout.accent, items } : { items };
    }),
  };
}

async function presets_document() {
  const answer = await plugin_request('GET', '/presets', { origin: ORIGIN });
  assert.equal(answer.status, 200);
  return JSON.parse(answer.body);
}

// The fenced block of `language` that follows the first line of api.md starting with `lead`.
function doc_block(lead, language) {
  const from = API_MD.indexOf('\n' + lead);
  assert.notEqual(from, -1, `docs/api.md has no paragraph starting "${lead}"`);
  const start = API_MD.indexOf('```' + language + '\n', from) + language.length + 4;
  return API_MD.slice(start, API_MD.indexOf('```\n', start));
}

describe('companion page: copy as preset text follows the documented recipe', { timeout: 180000 }, () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'liverydock-recipe-'));
  const garage = path.join(work, 'garage.json');
  const fx = browser_fixture({
    prepare: () => fs.writeFileSync(garage, JSON.stringify(recipe_garage())),
    host: () => ({ garage }),
    clipboard: ORIGIN,
  });
  let page;
  let document_json;

  before(async () => {
    fx.on_end(() => fs.rmSync(work, { recursive: true, force: true }));
    document_json = await presets_document();
    page = await fx.connect();
  });

  it("api.md's JavaScript recipe is the page's module, and its Python recipe writes the same texts", () => {
    // The module below its opening comment (the paragraph up to the first blank line).
    const page_code = MODULE.slice(MODULE.indexOf('\n\n') + 2).replace(/^export /gm, '');
    assert.equal(doc_block('The same recipe in JavaScript', 'js'), page_code);

    const python = doc_block('Reads the presets, turns the first into an import text', 'python');
    const definition = python.slice(python.indexOf('def preset_text'), python.indexOf('\n\n\n', python.indexOf('def preset_text')));
    const program = `${definition}\n\nimport json, sys\nprint(json.dumps([preset_text(p) for p in json.load(sys.stdin)['presets']]))\n`;
    const from_python = JSON.parse(execFileSync('python3', ['-c', program], { input: JSON.stringify(document_json) }));
    assert.deepEqual(from_python, document_json.presets.map(preset_text));
  });

  it('every card copies as a text that imports (200) into the preset the recipe promises', async () => {
    const texts = [];
    for (const [i, preset] of document_json.presets.entries()) {
      await page.click(`#preset-list > li:nth-child(${i + 1}) button.copy`);
      await page.waitForFunction((name) => document.querySelector('#announce').textContent ===
                                   `Copied the preset text of \u201c${name}\u201d.`, preset.name);
      texts.push(await page.evaluate(() => navigator.clipboard.readText()));
    }
    // The caps and fallbacks at work.
    assert.equal(texts[0].match(/^item /gm).length, 64);
    assert.match(texts[0], /^name Imported preset\ncolor 0 10 190\ncolor 1 20 180\nitem 0 0 1000 0 0 0\n/);
    assert.match(texts[1], /^name Imported preset\n/);
    assert.match(texts[2], /^name Imported preset\ncolor 1 12 188\n/);
    assert.match(texts[3], /^name Spaced out\n/);
    assert.equal(texts[4], 'name Out of range\ncolor 0 40 41\nitem 0 3 1003 7 0 0\nitem 0 4 1004 0 0 0\n');

    for (const [i, text] of texts.entries()) {
      const wanted = promised(document_json.presets[i]);
      await page.fill('#preset-text', text);
      const [response] = await Promise.all([
        page.waitForResponse((candidate) => candidate.url().endsWith('/import')),
        page.click('#import-button'),
      ]);
      assert.equal(response.status(), 200, `${JSON.stringify(document_json.presets[i].name)}: ${await response.text()}`);
      await page.waitForSelector('#report:not([hidden])');
      await wait_until_idle(page);
      const imported = (await presets_document()).presets[0];
      assert.deepEqual(read_back(imported, wanted), wanted, JSON.stringify(document_json.presets[i].name));
    }
  });
});
