// The set-up every browser suite shares: page servers, a browser, a development host, a page, and
// Connect. browser_fixture() registers the hooks in the enclosing describe() and returns the record
// they fill in. What a suite starts in before() lives until after(); what a test starts (a host, a
// page, a browser) is stopped when that test ends, whether it passed or not.
import { after, afterEach, before, beforeEach } from 'node:test';
import { launch_browser, wait_until } from './browser.mjs';
import { start_host, stop_host } from './host.mjs';
import { PAGE_PORT } from './paths.mjs';
import { start_page_server, stop_page_server } from './servers.mjs';

export const PAGE_URL = `http://localhost:${PAGE_PORT}/bakkesmod/`;

// Options, each a value or a function called in before() after `prepare`:
//   browser   'chromium' (default) or 'firefox'; null: the suite launches none
//   launch    options for launch_browser (viewport, args, ignoreHTTPSErrors)
//   browser_per_test  a fresh browser (fresh profile, no permissions) for each test
//   servers   page servers: [{port, tls, names, root}]; default one on 8080 serving site/
//   host      {garage, plugin} for one host over the whole suite; default none (tests call start_host)
//   clipboard an origin whose pages may read and write the clipboard
//   prepare   async work before anything starts (a build, certificates)
export function browser_fixture({ browser = 'chromium', launch = {}, browser_per_test = false,
                                  servers = [{ port: PAGE_PORT }], host, clipboard, prepare } = {}) {
  const value = (option) => (typeof option === 'function' ? option() : option);
  const suite_cleanups = [];
  let test_cleanups = null;  // non-null while a test runs
  const on_end = (cleanup) => (test_cleanups ?? suite_cleanups).push(cleanup);

  const fx = {
    browser_name: browser,
    browser: undefined,
    host: undefined,
    servers: [],
    page: undefined,

    // Runs `cleanup` when the test ends (called in a test) or the suite ends.
    on_end,

    // Starts a development host ({garage, plugin}); the suite's or the test's, by where it is called.
    async start_host(options = {}) {
      const started = await start_host(options);
      const previous = fx.host;
      fx.host = started;
      on_end(async () => {
        await stop_host(started);
        if (fx.host === started) fx.host = previous;
      });
      return started;
    },

    // Stops the current host now, as a player closing the game would.
    async stop_host() {
      await stop_host(fx.host);
      fx.host = undefined;
    },

    // Launches another browser (options as `launch`), closed when the test or suite ends.
    async launch(options = {}) {
      const launched = await launch_browser({ browser, ...value(launch), ...options });
      const previous = fx.browser;
      fx.browser = launched;
      on_end(async () => {
        await launched.close();
        if (fx.browser === launched) fx.browser = previous;
      });
      const origin = value(clipboard);
      if (origin) await launched.grant_clipboard(origin);
      return launched;
    },

    // A new page in the current browser; it becomes fx.page and is closed when the test ends.
    async new_page() {
      const page = await fx.browser.new_page();
      fx.page = page;
      on_end(() => page.close().catch(() => {}));
      return page;
    },

    // A new page at `url` (the local page by default).
    async open(url = PAGE_URL) {
      const page = await fx.new_page();
      await page.goto(url);
      return page;
    },

    // Presses Connect on `page` (a new one at `url` by default) and waits for the connection state
    // `state` ('connected', 'failed', or null for either); once connected, also for the preset list.
    // Resolves to the page, idle.
    async connect({ page, url = PAGE_URL, state = 'connected', timeout = 15000 } = {}) {
      page ??= await fx.open(url);
      await page.click('#connect');
      const states = state ? [state] : ['connected', 'failed'];
      await page.waitForSelector(states.map((s) => `#connection-state[data-state="${s}"]`).join(', '), { timeout });
      if (await page.$eval('#connection-state', (element) => element.dataset.state) === 'connected') {
        await page.waitForSelector('#preset-list > li', { timeout });
      }
      await wait_until_idle(page);
      return page;
    },
  };

  before(async () => {
    if (prepare) await prepare();
    for (const server of value(servers)) {
      const { port, ...options } = server;
      const started = await start_page_server(port, options);
      fx.servers.push(started);
      suite_cleanups.push(() => stop_page_server(started));
    }
    const host_options = value(host);
    if (host_options) await fx.start_host(host_options);
    if (browser && !browser_per_test) await fx.launch();
  });

  beforeEach(async () => {
    test_cleanups = [];
    if (browser && browser_per_test) await fx.launch();
  });

  afterEach(async () => {
    const cleanups = test_cleanups ?? [];
    test_cleanups = null;
    for (const cleanup of cleanups.reverse()) await cleanup();
    fx.page = undefined;
  });

  after(async () => {
    for (const cleanup of suite_cleanups.reverse()) await cleanup();
  });

  return fx;
}

// Waits until no action of the page is running (the page marks the body busy meanwhile).
export function wait_until_idle(page) {
  return wait_until(page, () => !document.body.classList.contains('busy'));
}
