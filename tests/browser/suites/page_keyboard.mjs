// The companion page by keyboard with a 250-preset garage: a skip link to Import, the preset list as
// one Tab stop whose cards the arrow keys walk, and few Tab presses from Connect to the text box.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { before, describe, it } from 'node:test';
import { PAGE_URL, browser_fixture, wait_until_idle } from '../lib/fixture.mjs';
import { build_dir } from '../lib/paths.mjs';
const PRESETS = 250;

// The focused element, as '#id' or as 'card N summary' / 'card N copy' (N from 1) in the list.
function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    const entry = element?.closest('#preset-list > li');
    if (entry) return `card ${Number(entry.dataset.index) + 1} ${element.matches('summary') ? 'summary' : 'copy'}`;
    return element && element !== document.body ? '#' + element.id : 'body';
  });
}

describe('companion page: keyboard', { timeout: 180000 }, () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'liverydock-keyboard-'));
  const garage = path.join(work, 'garage.json');
  const fx = browser_fixture({
    prepare: () => fs.writeFileSync(garage, execFileSync(path.join(build_dir, 'make_garage'),
      ['--owned', '300', '--presets', String(PRESETS), '--slots', '20'], { maxBuffer: 64 << 20 })),
    host: () => ({ garage }),
    launch: { viewport: { width: 1280, height: 800 } },
  });
  let page;

  before(async () => {
    fx.on_end(() => fs.rmSync(work, { recursive: true, force: true }));
    page = await fx.open();
  });

  it('takes at most 5 Tab presses from Connect to the text box with 250 presets', async () => {
    await page.focus('#connect');
    await page.keyboard.press('Enter');
    await page.waitForFunction((count) => document.querySelectorAll('#preset-list > li').length === count, PRESETS);
    await wait_until_idle(page);
    assert.equal(await focused(page), '#connect');
    const path_taken = [];
    while (path_taken.length < 2 * PRESETS + 10 && path_taken.at(-1) !== '#preset-text') {
      await page.keyboard.press('Tab');
      path_taken.push(await focused(page));
    }
    assert.deepEqual(path_taken, ['#summary-equipped', '#refresh', '#download', 'card 1 summary', '#preset-text']);
    // And back: Shift+Tab enters the list once, at the same stop.
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'card 1 summary');
  });

  it('walks the list with the arrow keys, Home and End, and keeps the last card as the Tab stop', async () => {
    await page.focus('#preset-list > li:first-child summary');
    const steps = [
      ['ArrowDown', 'card 2 summary'], ['ArrowDown', 'card 3 summary'], ['ArrowRight', 'card 3 copy'],
      ['ArrowUp', 'card 2 copy'], ['ArrowLeft', 'card 2 summary'], ['End', `card ${PRESETS} summary`],
      ['ArrowDown', `card ${PRESETS} summary`], ['Home', 'card 1 summary'], ['ArrowUp', 'card 1 summary'],
      ['ArrowDown', 'card 2 summary'],
    ];
    for (const [key, expected] of steps) {
      await page.keyboard.press(key);
      assert.equal(await focused(page), expected, `after ${key}`);
    }
    // Enter opens the card where the focus is; the list stays one Tab stop, now at card 2.
    await page.keyboard.press('Enter');
    await page.waitForSelector('#preset-list > li:nth-child(2) details[open] table');
    assert.equal(await page.$$eval('#preset-list [tabindex="0"]', (stops) => stops.length), 1);
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), '#preset-text');
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focused(page), 'card 2 summary');
  });

  it('has a skip link to Import as the first Tab stop', async () => {
    await page.goto(PAGE_URL);
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), '#skip-to-import');
    assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Skip to Import');
    assert.equal(await page.evaluate(() => document.activeElement.checkVisibility()), true);
    await page.keyboard.press('Enter');
    assert.equal(await focused(page), '#import-title');
    await page.keyboard.press('Tab');
    assert.equal(await focused(page), '#preset-text');
  });
});
