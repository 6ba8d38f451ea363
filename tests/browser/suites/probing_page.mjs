// A public https page on another host name, without the local-network permission, probes the plugin
// in six parallel fetch loops. Chromium denies every one of those fetches, but opens a connection to
// 127.0.0.1:45163 that sends nothing before each denial. Meanwhile the allowed page on
// localhost:8080 connects, lists the presets and imports: every one of its calls must succeed.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, it } from 'node:test';
import { make_certificate } from '../lib/certificates.mjs';
import { PAGE_URL, browser_fixture } from '../lib/fixture.mjs';
import { save_game } from '../lib/host.mjs';
import { read_report } from '../lib/page_reader.mjs';
import { COMPANION_PORT, PAGE_PORT, PLUGIN_PORT, fixtures_dir } from '../lib/paths.mjs';

const PROBER_HOST = 'prober.test';
const PROBER = `https://${PROBER_HOST}`;
const PLUGIN = `http://127.0.0.1:${PLUGIN_PORT}`;
const PRESET_TEXT = 'name Beside a prober\ncolor 0 9 10\nitem 0 0 23 5 0 0\n';

describe('the plugin beside a page that probes it', { timeout: 5 * 60 * 1000 }, () => {
  let tls;
  // The prober's name leads to the https server, which Chromium treats as public: its calls to the
  // loopback address are local-network requests, and it has no permission for them.
  const fx = browser_fixture({
    prepare: async () => {
      tls = await make_certificate(PROBER_HOST);
      fx.on_end(() => fs.rmSync(tls.folder, { recursive: true, force: true }));
    },
    servers: () => [{ port: COMPANION_PORT, tls }, { port: PAGE_PORT }],
    host: { garage: path.join(fixtures_dir, 'browser_garage.json') },
    launch: {
      ignoreHTTPSErrors: true,
      args: [`--host-resolver-rules=MAP ${PROBER_HOST} 127.0.0.1:${COMPANION_PORT}`,
             `--ip-address-space-overrides=127.0.0.1:${COMPANION_PORT}=public`],
    },
  });

  it('six denied fetch loops do not stop the allowed page connecting, listing and importing', async (t) => {
    const prober = await fx.open(`${PROBER}/bakkesmod/`);
    await prober.evaluate((url) => {
      window.probes = { denied: 0, answered: 0, running: true };
      for (let i = 0; i < 6; ++i) {
        (async () => {
          while (window.probes.running) {
            try {
              await fetch(`${url}/status?probe=${i}`, { cache: 'no-store' });
              window.probes.answered += 1;
            } catch {
              window.probes.denied += 1;
            }
          }
        })();
      }
    }, PLUGIN);
    // Every loop is running once each has been denied (or answered) a few times.
    await prober.waitForFunction(() => window.probes.denied + window.probes.answered >= 6 * 3);

    // Every call the allowed page makes to the plugin, with its outcome.
    const page = await fx.new_page();
    const calls = [];
    page.on('requestfinished', async (request) => {
      if (!request.url().startsWith(PLUGIN)) return;
      const response = await request.response();
      calls.push(`${request.method()} ${new URL(request.url()).pathname} ${response?.status()}`);
    });
    page.on('requestfailed', (request) => {
      if (request.url().startsWith(PLUGIN)) {
        calls.push(`${request.method()} ${new URL(request.url()).pathname} failed: ${request.failure()?.errorText}`);
      }
    });

    const before_import = await save_game(fx.host);
    await page.goto(PAGE_URL);
    await fx.connect({ page, timeout: 20000 });
    await page.fill('#preset-text', PRESET_TEXT);
    await page.click('#import-button');
    await page.waitForSelector('#report:not([hidden])', { timeout: 20000 });
    assert.deepEqual((await read_report(page)).rows, [['0', '0', '23', 'equipped']]);
    await page.waitForFunction((count) => document.querySelectorAll('#preset-list > li').length === count,
                               before_import.presets.length + 1);

    const probes = await prober.evaluate(() => {
      window.probes.running = false;
      return window.probes;
    });
    t.diagnostic(`prober: ${probes.denied} fetches denied, ${probes.answered} answered; ` +
                 `allowed page: ${calls.join(', ')}`);
    // The prober really ran, and got nothing.
    assert.ok(probes.denied > 0);
    assert.equal(probes.answered, 0);
    // The allowed page called the plugin and every call was answered with success.
    assert.ok(calls.length >= 3, calls.join(', '));
    for (const call of calls) assert.match(call, / (200|204)$/);
    assert.equal((await save_game(fx.host)).presets[0].name, 'Beside a prober');
  });
});
