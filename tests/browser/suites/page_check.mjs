// The page reads a preset text by the plugin's rules before it sends it: for each text of the table
// the plugin's own answer (400 or 200) must agree with the page's check, and a refused text is named
// by its first bad line and why. In the page, a refused text is not sent, and Ctrl+Enter imports.
import assert from 'node:assert/strict';
import { before, describe, it } from 'node:test';
import { check_preset_text } from '../../../site/bakkesmod/preset_check.js';
import { browser_fixture, wait_until_idle } from '../lib/fixture.mjs';
import { PAGE_PORT, PLUGIN_PORT } from '../lib/paths.mjs';
import { plugin_request } from '../lib/servers.mjs';

const ORIGIN = `http://localhost:${PAGE_PORT}`;
const ITEM = 'item 0 0 23 0 0 0';
const items = (count) => Array.from({ length: count }, () => ITEM).join('\n');

// [text, undefined when accepted, or [line, reason]].
const TEXTS = [
  ['name Night run\ncolor 0 12 35\nitem 0 0 23 0 0 0\nitem 0 3 0 0 0 0\nitem 1 -1 4524 7 0 0\n'],
  ['\r\n\nname   Blue  side \r\nitem  0   5 1000 0 0 0\r\ncolor 1 1 2\ncolor 1 3 4\ncolor 1 5 6'],
  ['name \t\u0001X\u007f\n' + ITEM],
  [`name 64 items\n${items(64)}`],
  ['name 007\nitem -0 0 007 0 0 0'],
  ['', [0, /the text is empty/]],
  ['\n\r\n', [0, /no name line/]],
  ['name only a name', [0, /no item line/]],
  ['name    \n' + ITEM, [1, /name is empty/]],
  ['name \t\u0001\n' + ITEM, [1, /name is empty/]],
  [ITEM, [1, /first line must be the name line/]],
  [' name X\n' + ITEM, [1, /starts with "name "/]],
  ['Name X\n' + ITEM, [1, /starts with "name "/]],
  ['name X\nitem 0 0 23 0 0 0 ', [2, /a space after the last number/]],
  ['name X\nitem 0 0 23\t0 0 0', [2, /a tab after PRODUCT/]],
  ['name X\nitem 0 0 23 0 0 0 0', [2, /more than 6 numbers/]],
  ['name X\nitem 0 0 23 0 0', [2, /EDITION is missing/]],
  ['name X\ncolors 0 1 2\n' + ITEM, [2, /unknown keyword "colors"/]],
  ['name X\nColor 0 1 2\n' + ITEM, [2, /"Color" must be written in lower case/]],
  ['name X\ncolor 0 1 2 \n' + ITEM, [2, /a space after the last number/]],
  ['name X\ncolor 0 1 256\n' + ITEM, [2, /ACCENT 256 is out of range: 0 to 255/]],
  ['name X\n' + ITEM + '\nname Y', [3, /a second name line/]],
  ['name X\nitem 2 0 23 0 0 0', [2, /TEAM 2 is out of range: 0 to 1/]],
  ['name X\nitem 0 64 23 0 0 0', [2, /SLOT 64 is out of range: -1 to 63/]],
  ['name X\nitem 0 -2 23 0 0 0', [2, /SLOT -2 is out of range/]],
  ['name X\nitem 0 0 1000000 0 0 0', [2, /PRODUCT 1000000 is out of range: 0 to 999999/]],
  ['name X\nitem 0 0 +23 0 0 0', [2, /PRODUCT has a plus sign/]],
  ['name X\nitem 0 0 12a 0 0 0', [2, /PRODUCT is not a whole number: "12a"/]],
  ['name X\nitem 0 0 99999999999 0 0 0', [2, /PRODUCT 99999999999 is out of range/]],
  ['name X\nitem 0 -1 0 0 0 0', [2, /PRODUCT 0 clears a slot, so it needs SLOT 0 to 63/]],
  ['name X\nitem\t0 0 23 0 0 0', [2, /a tab after "item"/]],
  [`name 65 items\n${items(65)}`, [66, /a 65th item line: at most 64/]],
  // The first bad line is named, before an empty name is found at the end.
  ['name  \nitem 0 0 23 0 0 0 \n', [2, /a space after the last number/]],
];

describe('companion page: the preset text checked before it is sent', { timeout: 180000 }, () => {
  const fx = browser_fixture({ host: {} });
  let page;

  before(async () => {
    page = await fx.connect();
  });

  it('refuses exactly what the plugin refuses, and names the first bad line and why', async () => {
    for (const [text, refusal] of TEXTS) {
      const answer = await plugin_request('POST', '/import', { origin: ORIGIN, body: text });
      assert.equal(answer.status, refusal ? 400 : 200, `the plugin on ${JSON.stringify(text)}: ${answer.body}`);
      const found = check_preset_text(text);
      if (!refusal) {
        assert.equal(found, undefined, JSON.stringify(text));
        continue;
      }
      assert.equal(found?.line, refusal[0], `${JSON.stringify(text)}: ${found?.reason}`);
      assert.match(found.reason, refusal[1], JSON.stringify(text));
    }
  });

  it('does not send a refused text, names its line, and imports with Ctrl+Enter', async () => {
    const sent = [];
    page.on('request', (request) => { if (request.url() === `http://127.0.0.1:${PLUGIN_PORT}/import`) sent.push(request); });
    await page.fill('#preset-text', 'name Checked\ncolor 0 1 2\nitem 0 0 23 0 0 0 \n');
    await page.click('#import-button');
    await page.waitForSelector('#import-message:not([hidden])');
    await wait_until_idle(page);
    assert.equal(await page.textContent('#import-message'),
                 'Line 3: a space after the last number: nothing may follow it. The text was not sent; see the format below.');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'import-message');
    assert.equal(sent.length, 0);

    await page.fill('#preset-text', 'name Checked\ncolor 0 1 2\nitem 0 0 23 0 0 0\n');
    await page.press('#preset-text', 'Control+Enter');
    await page.waitForSelector('#report:not([hidden])');
    assert.equal(await page.textContent('#report-title'), 'Imported \u201cChecked\u201d');
    assert.equal(await page.isHidden('#import-message'), true);
    assert.equal(sent.length, 1);
    // The text box keeps its text: Ctrl+Enter added no line break.
    assert.equal(await page.inputValue('#preset-text'), 'name Checked\ncolor 0 1 2\nitem 0 0 23 0 0 0\n');
  });
});
