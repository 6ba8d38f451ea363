// The browsers the tests drive, each with a fresh profile and never a downloaded build: Debian's
// Chromium through playwright-core, Debian's Firefox ESR through puppeteer-core over WebDriver BiDi.
// Both give pages with goto, click, locator(...).fill, waitForSelector, $eval, $$eval, evaluate and
// keyboard; wait_until below covers waitForFunction, whose arguments differ.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium as playwright_chromium } from 'playwright-core';
import { BROWSER_PROGRAMS } from './paths.mjs';

export const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// Firefox preferences: no first-run pages, no update or telemetry traffic, no network outside the machine.
const FIREFOX_PREFS = {
  'browser.shell.checkDefaultBrowser': false,
  'app.update.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'browser.safebrowsing.update.enabled': false,
};

const DEFAULT_VIEWPORT = { width: 1100, height: 900 };

function require_program(name) {
  const program = BROWSER_PROGRAMS[name];
  if (!program) throw new Error(`unknown browser ${name} (chromium or firefox)`);
  if (!fs.existsSync(program)) throw new Error(`${program} is missing: apt-get install -y ${path.basename(program)}`);
  return program;
}

// Starts `name` (chromium or firefox) with a new profile. `args` are added to the fixed flags;
// `viewport` sizes every new page; the other `options` go to playwright's launchPersistentContext
// (Chromium only: ignoreHTTPSErrors, ...). Resolves to {name, context (Chromium only), new_page(),
// grant_clipboard(origin), close()}.
export async function launch_browser({ browser: name = 'chromium', args = [], viewport = DEFAULT_VIEWPORT,
                                       ...options } = {}) {
  const program = require_program(name);
  return name === 'firefox' ? launch_firefox(program, { args, viewport, ...options })
    : launch_chromium(program, { args, viewport, ...options });
}

async function launch_chromium(program, { args, viewport, ...options }) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'liverydock-chromium-'));
  let context;
  try {
    context = await playwright_chromium.launchPersistentContext(profile, {
      executablePath: program,
      headless: true,
      args: [...CHROMIUM_FLAGS, ...args],
      viewport,
      acceptDownloads: true,
      timeout: 30000,
      ...options,
    });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  context.setDefaultTimeout(15000);
  return {
    name: 'chromium',
    context,
    new_page: () => context.newPage(),
    grant_clipboard: (origin) => context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin }),
    async close() {
      await context.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

async function launch_firefox(program, { args, viewport, ...options }) {
  if (Object.keys(options).length) throw new Error(`firefox: unsupported options ${Object.keys(options).join(', ')}`);
  // puppeteer-core (unlike puppeteer) has no browser download; it starts only the program named here.
  const { default: puppeteer } = await import('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'liverydock-firefox-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: program,
      headless: true,
      userDataDir: profile,
      args,
      extraPrefsFirefox: FIREFOX_PREFS,
      defaultViewport: viewport,
      timeout: 60000,
      protocolTimeout: 60000,
    });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    name: 'firefox',
    browser,
    async new_page() {
      const page = await browser.newPage();
      page.setDefaultTimeout(15000);
      return page;
    },
    // Firefox lets a page write the clipboard on a click without asking.
    grant_clipboard: async () => {},
    async close() {
      await browser.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Waits until `predicate(arg)`, run in the page, is true: playwright's and puppeteer's waitForFunction
// take the argument and the options in different places.
export function wait_until(page, predicate, arg, { timeout = 15000 } = {}) {
  const is_playwright = typeof page.context === 'function' && typeof page.fill === 'function';
  return is_playwright ? page.waitForFunction(predicate, arg, { timeout })
    : page.waitForFunction(predicate, { timeout }, arg);
}

// The text of the first element matching `selector`.
export function text_of(page, selector) {
  return page.$eval(selector, (element) => element.textContent);
}
