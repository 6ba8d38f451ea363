// The companion page at a phone's width (390 px) and at 1280 px, in light and dark colours: nothing
// scrolls sideways, closed cards read in a few lines, every control is at least 44 x 44 px on the
// phone and every link at least 44 px tall, and axe-core finds nothing serious. Also makes the
// README's phone screenshots.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, it } from 'node:test';
import { serious_violations } from '../lib/axe.mjs';
import { PAGE_URL, browser_fixture } from '../lib/fixture.mjs';
import { repo_root } from '../lib/paths.mjs';

const PHONE = { width: 390, height: 844 };

// The README's pictures are refreshed only on request, so a test run leaves the work tree alone.
// Cards out of view are laid out only once they come near it, which a full-page picture does not
// wait for: they are shown in full for it (a style set through the DOM, which the page's CSP allows).
async function save_screenshot(page, name) {
  await page.$$eval('#preset-list > li', (entries) => { for (const entry of entries) entry.style.contentVisibility = 'visible'; });
  const folder = process.env.LIVERYDOCK_UPDATE_SCREENSHOT ? path.join(repo_root, 'docs') : os.tmpdir();
  fs.writeFileSync(path.join(folder, name), await page.screenshot({ fullPage: true }));
}

async function connected_page(fx, viewport, scheme) {
  const page = await fx.new_page();
  await page.setViewportSize(viewport);
  await page.emulateMedia({ colorScheme: scheme });
  await page.goto(PAGE_URL);
  return fx.connect({ page });
}

describe('companion page: phone width and both colour schemes', { timeout: 180000 }, () => {
  const fx = browser_fixture({ host: {} });

  it('at 390 px: no sideways scrolling, closed cards in a few whole lines, controls of 44 x 44 px', async () => {
    const page = await connected_page(fx, PHONE, 'light');
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth) <= PHONE.width, 'the page scrolls sideways');
    const cards = await page.$$eval('#preset-list > li:not(.equipped)', (entries) => entries.map((entry) => {
      const summary = entry.querySelector('summary');
      const line = parseFloat(getComputedStyle(summary).lineHeight) || 22;
      const top = summary.getBoundingClientRect().top + parseFloat(getComputedStyle(summary).paddingTop);
      return {
        name: entry.querySelector('.preset-name').textContent,
        // The name starts on the summary's first line, beside the arrow.
        name_on_first_line: Math.abs(entry.querySelector('.preset-title').getBoundingClientRect().top - top) < line / 2,
        // Each team's colours stay on one line, and the two take at most two.
        colors_whole: [...entry.querySelectorAll('.team-colors > span')].every((span) => span.getClientRects().length === 1 &&
          span.getBoundingClientRect().height < 1.5 * parseFloat(getComputedStyle(span).lineHeight)),
        colors_lines: Math.round(entry.querySelector('.team-colors').getBoundingClientRect().height /
          parseFloat(getComputedStyle(entry.querySelector('.team-colors')).lineHeight)),
      };
    }));
    assert.ok(cards.length >= 5);
    for (const card of cards) {
      assert.deepEqual([card.name_on_first_line, card.colors_whole, card.colors_lines <= 2], [true, true, true],
                       JSON.stringify(card));
    }
    // Buttons and summaries are 44 px both ways; a link at least 44 px tall (its width is its text's).
    const small = await page.$$eval('button, summary, a[href]', (controls) => controls
      .filter((control) => control.checkVisibility())
      .map((control) => ({ control, box: control.getBoundingClientRect() }))
      .filter(({ control, box }) => (control.localName !== 'a' && box.width < 44) || box.height < 44)
      .map(({ control, box }) => `${control.id || control.className || control.textContent.trim().slice(0, 20)}: ` +
                                 `${box.width.toFixed(0)} x ${box.height.toFixed(0)}`));
    assert.ok(await page.$$eval('a[href]', (links) => links.some((link) => link.id === 'summary-equipped')),
              'the summary links to the equipped preset');
    assert.deepEqual(small, []);
    await save_screenshot(page, 'page-phone.png');
    await page.emulateMedia({ colorScheme: 'dark' });
    await save_screenshot(page, 'page-phone-dark.png');
  });

  for (const viewport of [{ width: 1280, height: 800 }, PHONE]) {
    for (const scheme of ['light', 'dark']) {
      it(`axe finds nothing serious at ${viewport.width} px in ${scheme} colours, with a card open and an error shown`, async () => {
        const page = await connected_page(fx, viewport, scheme);
        await page.click('#preset-list > li:nth-child(2) summary');
        await page.waitForSelector('#preset-list > li:nth-child(2) table');
        await page.keyboard.press('ArrowDown');  // the list's key hint shows
        assert.equal(await page.isVisible('#list-keys'), true);
        await page.fill('#preset-text', 'name X\nitem 0 0 23 0 0 0 \n');
        await page.click('#import-button');
        await page.waitForSelector('#import-message:not([hidden])');
        assert.deepEqual(await serious_violations(page), []);
      });
    }
  }
});
