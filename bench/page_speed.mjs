#!/usr/bin/env node
// How fast the local companion page becomes usable with a large garage, in Debian's Chromium: the time
// from a click on Connect, on Refresh, and on a closed preset card to the next painted frame after the
// page has finished with it. Each figure is the median of several page loads, with the spread; the
// fetch of /presets alone (from the browser's resource timing) is printed beside them as the peer.
// A benchmark: it reports, it never fails on a figure.
//
//   unshare -n bash -c 'ip link set lo up; node bench/page_speed.mjs [--runs 7] [--build build/release] [--site DIR]'
//
// --site serves another copy of the site folder (say, an older page from `git archive`) to compare.
// Needs the release build (liverydock-host, liverydock, make_garage) and `npm ci` in tests/browser,
// whose helpers it uses. It binds 127.0.0.1:45163 and :8080, so run it in its own network namespace.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import process from 'node:process';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at === -1 ? fallback : args[at + 1];
};
const RUNS = Number(option('--runs', '7'));
const repo_root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
process.env.LIVERYDOCK_BUILD = path.resolve(option('--build', path.join(repo_root, 'build/release')));
const SITE = path.resolve(option('--site', path.join(repo_root, 'site')));

// The helpers resolve playwright-core from tests/browser/node_modules.
const { launch_browser } = await import('../tests/browser/lib/browser.mjs');
const { start_host, stop_host } = await import('../tests/browser/lib/host.mjs');
const { plugin_request, start_page_server, stop_page_server } = await import('../tests/browser/lib/servers.mjs');
const { PAGE_PORT, build_dir } = await import('../tests/browser/lib/paths.mjs');

const GARAGE_ARGS = ['--owned', '5000', '--presets', '250', '--slots', '20'];
const PAGE = `http://localhost:${PAGE_PORT}/bakkesmod/`;
const PRESETS_URL = 'http://127.0.0.1:45163/presets';

function make_garage(folder) {
  const file = path.join(folder, 'heavy-garage.json');
  fs.writeFileSync(file, execFileSync(path.join(build_dir, 'make_garage'), GARAGE_ARGS, { maxBuffer: 256 << 20 }));
  return file;
}

// Clicks `selector` inside the page and resolves with the milliseconds until the frame after the one
// in which the page is done: `done` (a function body over `document`) holds and nothing is busy.
// Timed with the page's own clock, so the driver's round trips are not counted.
function timed_click(page, selector, done) {
  return page.evaluate(async ({ selector, done }) => {
    const is_done = new Function('document', `return (${done});`);
    const idle = () => !document.querySelector('[aria-busy="true"]') && !document.body.classList.contains('busy');
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    const start = performance.now();
    document.querySelector(selector).click();
    do await frame(); while (!(is_done(document) && idle()));
    await frame();  // the frame that shows the finished page has been laid out and painted
    return performance.now() - start;
  }, { selector, done });
}

function last_presets_fetch(page) {
  return page.evaluate((url) => {
    const entries = performance.getEntriesByName(url);
    return entries.length ? entries[entries.length - 1].duration : NaN;
  }, PRESETS_URL);
}

function summarise(values) {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b);
  if (sorted.length === 0) return 'n/a';
  const middle = sorted.length >> 1;
  const median = sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  return `median ${median.toFixed(0).padStart(5)} ms   (min ${sorted[0].toFixed(0)}, max ${sorted.at(-1).toFixed(0)})`;
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'liverydock-page-bench-'));
  let host;
  let server;
  let browser;
  try {
    const garage = make_garage(work);
    host = await start_host({ garage });
    server = await start_page_server(PAGE_PORT, { root: SITE });
    const document_bytes = (await plugin_request('GET', '/presets', { origin: `http://localhost:${PAGE_PORT}` })).body.length;
    browser = await launch_browser({ viewport: { width: 1280, height: 900 } });
    const figures = { connect: [], connect_fetch: [], refresh: [], refresh_fetch: [], open_card: [] };
    let shape;
    for (let run = 0; run < RUNS; run++) {
      const page = await browser.context.newPage();
      await page.goto(PAGE);
      const listed = `document.querySelectorAll('#preset-list > li').length === 250 &&
                      document.querySelector('#connection-state').dataset.state === 'connected'`;
      figures.connect.push(await timed_click(page, '#connect', listed));
      figures.connect_fetch.push(await last_presets_fetch(page));
      shape ??= await page.evaluate(() => ({
        elements: document.getElementsByTagName('*').length,
        height: document.documentElement.scrollHeight,
      }));
      // Refresh replaces the list; mark the old first entry to see the new one arrive.
      await page.evaluate(() => { document.querySelector('#preset-list > li').dataset.old = '1'; });
      figures.refresh.push(await timed_click(page, '#refresh',
        `${listed} && !document.querySelector('#preset-list > li').dataset.old`));
      figures.refresh_fetch.push(await last_presets_fetch(page));
      // A closed card (the page before cards could close has none to open).
      const closed = '#preset-list > li:nth-child(3) details:not([open]) > summary';
      if (await page.$(closed)) {
        figures.open_card.push(await timed_click(page, closed,
          "document.querySelector('#preset-list > li:nth-child(3) details[open] table') !== null"));
      }
      await page.close();
    }
    console.log(`garage: make_garage ${GARAGE_ARGS.join(' ')}; presets document ${document_bytes} bytes`);
    console.log(`page: ${SITE}`);
    console.log(`page after Connect: ${shape.elements} elements, ${shape.height} px tall; ${RUNS} page loads`);
    console.log(`Connect -> rendered list        ${summarise(figures.connect)}`);
    console.log(`  its GET /presets (peer)       ${summarise(figures.connect_fetch)}`);
    console.log(`Refresh -> rendered list        ${summarise(figures.refresh)}`);
    console.log(`  its GET /presets (peer)       ${summarise(figures.refresh_fetch)}`);
    console.log(`open one card -> its tables     ${summarise(figures.open_card)}`);
  } finally {
    await browser?.close();
    await stop_page_server(server);
    await stop_host(host);
    fs.rmSync(work, { recursive: true, force: true });
  }
}

await main();
