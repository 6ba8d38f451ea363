// Accessibility of the companion page, checked by axe-core in light and dark colours: connected, after
// an import and after an error; borders of the text box readable; a favicon, and no failed request.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { serious_violations } from '../lib/axe.mjs';
import { PAGE_URL, browser_fixture, wait_until_idle } from '../lib/fixture.mjs';
import { fixtures_dir } from '../lib/paths.mjs';

const GARAGE = path.join(fixtures_dir, 'browser_garage.json');

// WCAG contrast ratio of two computed CSS colours ("rgb(r, g, b)").
function contrast(css_a, css_b) {
  const luminance = (css) => {
    const [r, g, b] = css.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((channel) => {
      const c = channel / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(css_a), luminance(css_b)].sort((a, b) => b - a);
  return (light + 0.05) / (dark + 0.05);
}

function colors_of(page, selector) {
  return page.$eval(selector, (element) => {
    const style = getComputedStyle(element);
    return { color: style.color, background: style.backgroundColor, border: style.borderTopColor };
  });
}

describe('companion page: accessibility', { timeout: 180000 }, () => {
  const fx = browser_fixture();

  for (const scheme of ['light', 'dark']) {
    it(`axe finds nothing serious in ${scheme} colours: connected, after an import, after an error`, async () => {
      await fx.start_host({ garage: GARAGE });
      const page = await fx.new_page();
      await page.emulateMedia({ colorScheme: scheme });
      await page.goto(PAGE_URL);

      // The scheme is applied: the page's background is dark exactly in dark mode.
      const body = await colors_of(page, 'body');
      assert.equal(contrast(body.background, 'rgb(0, 0, 0)') < 2, scheme === 'dark', body.background);
      assert.ok(contrast(body.color, body.background) >= 4.5, `${body.color} on ${body.background}`);
      // The text box's border stands out from the section it sits on by 3:1 or more.
      const border = (await colors_of(page, '#preset-text')).border;
      const section = (await colors_of(page, '#import')).background;
      assert.ok(contrast(border, section) >= 3, `textarea border ${border} on ${section}`);

      assert.deepEqual(await serious_violations(page), [], 'before Connect');
      await fx.connect({ page });
      assert.deepEqual(await serious_violations(page), [], 'connected');

      await page.fill('#preset-text', 'name Checked\ncolor 0 1 2\nitem 0 0 23 5 0 0\nitem 0 2 999 0 0 0\n');
      await page.click('#import-button');
      await page.waitForSelector('#report:not([hidden])');
      await wait_until_idle(page);
      assert.deepEqual(await serious_violations(page), [], 'after an import');

      await fx.stop_host();
      await page.click('#refresh');
      await page.waitForSelector('#presets-message:not([hidden])');
      await wait_until_idle(page);
      assert.deepEqual(await serious_violations(page), [], 'after an error, with the list out of date');
    });
  }

  it('has a favicon, and no request fails while the page loads and connects', async () => {
    await fx.start_host({ garage: GARAGE });
    const page = await fx.new_page();
    const problems = [];
    page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
    page.on('response', (response) => { if (response.status() >= 400) problems.push(`${response.status()} ${response.url()}`); });
    page.on('requestfailed', (request) => problems.push(`failed ${request.url()}`));
    await page.goto(PAGE_URL);
    await fx.connect({ page });
    const icon = await page.$eval('link[rel="icon"]', (link) => link.href);
    const answer = await page.request.get(icon);
    assert.equal(answer.status(), 200, icon);
    assert.match(answer.headers()['content-type'], /^image\//);
    assert.deepEqual(problems, []);
  });
});
