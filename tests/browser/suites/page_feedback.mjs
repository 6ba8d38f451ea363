// Feedback where the user looks: busy buttons that say what they do and keep the keyboard focus,
// an import's outcome next to the Import button, and one connection state that the whole page follows.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, it } from 'node:test';
import { browser_fixture, wait_until_idle } from '../lib/fixture.mjs';
import { host_command } from '../lib/host.mjs';
import { PAGE_PORT, PLUGIN_PORT, fixtures_dir } from '../lib/paths.mjs';

const GARAGE = path.join(fixtures_dir, 'browser_garage.json');
const GOOD_TEXT = 'name Feedback\ncolor 0 3 4\nitem 0 0 23 5 0 0\nitem 0 3 0 0 0 0\n';
// A text the page's own check lets through, refused by a stand-in for a plugin that reads it otherwise.
const REFUSED_TEXT = 'name Refused\nitem 0 0 23 0 0 0\n';
const REFUSAL = { status: 400, contentType: 'application/json', body: '{"error":"The site\'s preset couldn\'t be read."}',
                  headers: { 'Access-Control-Allow-Origin': `http://localhost:${PAGE_PORT}` } };

// Holds the next request to `pathname` until release(); `held` resolves once the page has sent it.
// It then goes on to the plugin, or is answered with `answer` (route.fulfill's options).
async function hold_next(page, pathname, answer) {
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  let on_held;
  const held = new Promise((resolve) => { on_held = resolve; });
  await page.route(`http://127.0.0.1:${PLUGIN_PORT}${pathname}`, async (route) => {
    on_held();
    await released;
    await (answer ? route.fulfill(answer) : route.continue());
  }, { times: 1 });
  return { held, release };
}

// The focused element as '#id' ('body' when focus fell to the page), and whether it can be seen.
function focus_of(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return { id: 'body', visible: false };
    return { id: '#' + element.id, visible: element.checkVisibility() };
  });
}

function in_viewport(page, selector) {
  return page.$eval(selector, (element) => {
    const box = element.getBoundingClientRect();
    return box.height > 0 && box.top >= 0 && box.bottom <= window.innerHeight;
  });
}

describe('companion page: feedback and connection state', { timeout: 180000 }, () => {
  // A page taller than the window, as with the sample garage, so "in view" means something.
  const fx = browser_fixture({ launch: { viewport: { width: 1280, height: 700 } } });

  it('busy buttons say what they do, mark their section busy and keep the focus', async () => {
    await fx.start_host();
    const page = await fx.open();
    const rows = [
      { button: '#connect', request: '/status', busy: 'Connecting\u2026', section: '#connection', focus_after: '#connect' },
      { button: '#refresh', request: '/presets', busy: 'Refreshing\u2026', section: '#presets', focus_after: '#refresh',
        wait_note: true },
      { button: '#download', request: '/presets', busy: 'Downloading\u2026', section: '#presets', focus_after: '#download' },
      { button: '#import-button', request: '/import', busy: 'Importing\u2026', section: '#import', focus_after: '#report',
        text: GOOD_TEXT },
    ];
    for (const row of rows) {
      if (row.text) await page.fill('#preset-text', row.text);
      const label = await page.textContent(row.button);
      const { held, release } = await hold_next(page, row.request);
      await page.click(row.button);
      await held;
      assert.equal(await page.textContent(row.button), row.busy, row.button);
      assert.equal(await page.getAttribute(row.button, 'aria-disabled'), 'true', row.button);
      assert.equal(await page.getAttribute(row.section, 'aria-busy'), 'true', row.button);
      assert.deepEqual(await focus_of(page), { id: row.button, visible: true }, `${row.button} while busy`);
      if (row.wait_note) {
        // A request that waits on the game says so before the plugin gives up.
        const note = await page.waitForSelector(`${row.section} .wait-note:not([hidden])`);
        assert.match(await note.textContent(), /waiting for the game/);
      }
      release();
      await wait_until_idle(page);
      assert.equal(await page.textContent(row.button), label, row.button);
      assert.equal(await page.getAttribute(row.section, 'aria-busy'), null, row.button);
      assert.deepEqual(await focus_of(page), { id: row.focus_after, visible: true }, `${row.button} after`);
    }
  });

  it('tells an import outcome next to the Import button, in view, and hides the old report first', async () => {
    await fx.start_host();
    const page = await fx.connect();

    await page.fill('#preset-text', GOOD_TEXT);
    await page.click('#import-button');
    await page.waitForSelector('#report:not([hidden])');
    await wait_until_idle(page);
    assert.equal(await in_viewport(page, '#report-title'), true, 'the report is out of view');
    assert.deepEqual(await focus_of(page), { id: '#report', visible: true });

    await page.fill('#preset-text', REFUSED_TEXT);
    const { held, release } = await hold_next(page, '/import', REFUSAL);
    await page.click('#import-button');
    await held;
    assert.equal(await page.isHidden('#report'), true, 'the old report stays while the import runs');
    release();
    await page.waitForSelector('#import-message:not([hidden])');
    await wait_until_idle(page);
    assert.match(await page.textContent('#import-message'), /couldn't read the preset text \(its answer: The site's preset couldn't be read\.\)/);
    assert.equal(await in_viewport(page, '#import-message'), true, 'the error is out of view');
    assert.equal(await page.isHidden('#report'), true);
    assert.deepEqual(await focus_of(page), { id: '#import-message', visible: true });
  });

  it('follows one connection state: a plugin that stops answering, a game that cannot read its presets', async () => {
    const host = await fx.start_host({ garage: GARAGE });
    const page = await fx.connect();
    const plugin_buttons = ['#refresh', '#download', '#import-button'];
    const disabled = () => Promise.all(plugin_buttons.map((selector) => page.isDisabled(selector)));
    const stale_mark = /^As read at \d\d:\d\d:\d\d, may be out of date\.$/;

    // The plugin is unloaded: Refresh fails at the network level.
    await host_command(host, 'plugin unload');
    await page.click('#refresh');
    await page.waitForSelector('#connection-state[data-state="failed"]');
    assert.match(await page.textContent('#connection-state'), /^Not connected\./);
    assert.deepEqual(await disabled(), [true, true, true]);
    assert.match(await page.textContent('#import-reason'), /Press Connect first/);
    assert.match(await page.textContent('#presets-stale'), stale_mark);
    assert.equal(await page.$eval('#presets', (section) => section.classList.contains('stale')), true);
    assert.match(await page.textContent('#summary-read'), /, may be out of date$/);
    assert.deepEqual(await focus_of(page), { id: '#presets-message', visible: true });

    // Connect fails too: still not connected, the old list still marked.
    await page.click('#connect');
    await page.waitForSelector('#connection-message:not([hidden])');
    await wait_until_idle(page);
    assert.equal(await page.getAttribute('#connection-state', 'data-state'), 'failed');
    assert.match(await page.textContent('#presets-stale'), stale_mark);
    assert.deepEqual(await focus_of(page), { id: '#connect', visible: true });

    // Loaded again, Connect brings everything back.
    await host_command(host, 'plugin load');
    await page.click('#connect');
    await page.waitForSelector('#connection-state[data-state="connected"]');
    await wait_until_idle(page);
    assert.deepEqual(await disabled(), [false, false, false]);
    assert.equal(await page.isHidden('#presets-stale'), true);
    assert.equal(await page.isHidden('#connection-message'), true);

    // The plugin answers but the game has not loaded the presets: still connected, list out of date.
    await host_command(host, 'sim presets off');
    await page.click('#refresh');
    await page.waitForSelector('#presets-message:not([hidden])');
    await wait_until_idle(page);
    assert.equal(await page.getAttribute('#connection-state', 'data-state'), 'connected');
    assert.equal(await page.textContent('#summary-game'), "Hasn't loaded your presets yet");
    assert.match(await page.textContent('#presets-stale'), stale_mark);
    assert.deepEqual(await disabled(), [false, false, false]);

    await host_command(host, 'sim presets on');
    await page.click('#refresh');
    await page.waitForFunction(() => document.querySelector('#summary-game').textContent === 'Presets loaded');
    await wait_until_idle(page);
    assert.equal(await page.isHidden('#presets-stale'), true);
    assert.equal(await page.isHidden('#presets-message'), true);
  });
});
