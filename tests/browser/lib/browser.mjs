// Debian's Chromium driven by playwright-core, with a fresh profile each time. Never downloads a
// browser.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium as playwright_chromium } from 'playwright-core';
import { chromium } from './paths.mjs';

export const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// Starts Chromium with a new user data dir. `args` are added to the fixed flags; `options` go to
// launchPersistentContext (ignoreHTTPSErrors, viewport, ...).
export async function launch_browser({ args = [], ...options } = {}) {
  if (!fs.existsSync(chromium)) throw new Error(`${chromium} is missing: apt-get install -y chromium`);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'liverydock-chromium-'));
  let context;
  try {
    context = await playwright_chromium.launchPersistentContext(profile, {
      executablePath: chromium,
      headless: true,
      args: [...CHROMIUM_FLAGS, ...args],
      viewport: { width: 1100, height: 900 },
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
    context,
    async close() {
      await context.close().catch(() => {});
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
