// The companion site itself: a public https page (https://companion.test, served on 127.0.0.1:8443
// and mapped there by Chromium) calling the plugin on the loopback address. Chromium lets it through
// only with the local-network-access permission; the plugin is built to allow that origin.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { promisify } from 'node:util';
import { before, describe, it } from 'node:test';
import { make_certificate } from '../lib/certificates.mjs';
import { browser_fixture } from '../lib/fixture.mjs';
import { save_game } from '../lib/host.mjs';
import { read_report } from '../lib/page_reader.mjs';
import { COMPANION_PORT, fixtures_dir, repo_root } from '../lib/paths.mjs';

const run = promisify(execFile);
const SITE_HOST = 'companion.test';
const SITE = `https://${SITE_HOST}`;
const COMPANION_BUILD = path.join(repo_root, 'build/companion');
const COMPANION_PLUGIN = path.join(COMPANION_BUILD, process.platform === 'win32' ? 'liverydock.dll' : 'liverydock.so');
const PRESET_TEXT = 'name From the site\ncolor 0 9 10\nitem 0 0 23 5 0 0\nitem 0 3 0 0 0 0\n';

// The plugin library with the companion site's host name built in (only the plugin target).
async function build_companion_plugin() {
  const options = { cwd: repo_root, maxBuffer: 64 * 1024 * 1024, timeout: 15 * 60 * 1000 };
  try {
    await run('cmake', ['-S', '.', '-B', COMPANION_BUILD, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=Release',
                        '-DLIVERYDOCK_TESTS=OFF', `-DLIVERYDOCK_SITE_HOST=${SITE_HOST}`], options);
    await run('cmake', ['--build', COMPANION_BUILD, '--target', 'liverydock', '-j2'], options);
  } catch (error) {
    throw new Error(`building the plugin for ${SITE_HOST} failed:\n${error.stdout ?? ''}${error.stderr ?? ''}`);
  }
}

function permission_state(page) {
  return page.evaluate(async () => (await navigator.permissions.query({ name: 'local-network-access' })).state);
}

describe('the companion site on a public https origin', { timeout: 20 * 60 * 1000 }, () => {
  let tls;
  // Each test has a browser of its own, so no permission carries over. Chromium resolves the site's
  // name to the https page server and treats that server as public, so the page's calls to
  // 127.0.0.1:45163 are local-network requests.
  const fx = browser_fixture({
    prepare: async () => {
      await build_companion_plugin();
      tls = await make_certificate(SITE_HOST);
      fx.on_end(() => fs.rmSync(tls.folder, { recursive: true, force: true }));
    },
    servers: () => [{ port: COMPANION_PORT, tls, names: [SITE_HOST] }],
    host: { garage: path.join(fixtures_dir, 'browser_garage.json'), plugin: COMPANION_PLUGIN },
    browser_per_test: true,
    launch: {
      ignoreHTTPSErrors: true,
      args: [`--host-resolver-rules=MAP ${SITE_HOST} 127.0.0.1:${COMPANION_PORT}`,
             `--ip-address-space-overrides=127.0.0.1:${COMPANION_PORT}=public`],
    },
  });

  before(() => {
    assert.ok(fx.host.watched.lines.includes(`Liverydock: ready. Open ${SITE_HOST}/bakkesmod and press Connect.`),
              fx.host.watched.lines.join('\n'));
  });

  it('without the local-network permission the browser refuses and the game is unchanged', async () => {
    const page = await fx.open(`${SITE}/bakkesmod/`);
    assert.equal(await page.evaluate(() => window.isSecureContext && location.origin), SITE);
    assert.notEqual(await permission_state(page), 'granted');

    await fx.connect({ page, state: 'failed' });
    assert.match(await page.textContent('#connection-message > p'), /didn't answer at 127\.0\.0\.1:45163/);
    assert.match(await page.textContent('#connection-message li:nth-child(4)'), /local network was refused/);
    // The development host is a developer's cause, named only on a page served from this machine.
    assert.doesNotMatch(await page.textContent('#connection-message'), /liverydock-host/);

    const before_import = await save_game(fx.host);
    const outcome = await page.evaluate(async (body) => {
      try {
        const response = await fetch('http://127.0.0.1:45163/import', {
          method: 'POST', headers: { 'Content-Type': 'text/plain' }, body });
        return `answered ${response.status}`;
      } catch (error) {
        return error.name;
      }
    }, PRESET_TEXT);
    assert.equal(outcome, 'TypeError');
    assert.deepEqual(await save_game(fx.host), before_import);
  });

  it('with the permission granted the page reads the presets and imports', async () => {
    await fx.browser.context.grantPermissions(['local-network-access'], { origin: SITE });
    const page = await fx.open(`${SITE}/bakkesmod/`);
    assert.equal(await permission_state(page), 'granted');

    await fx.connect({ page });
    const before_import = await save_game(fx.host);

    await page.fill('#preset-text', PRESET_TEXT);
    await page.click('#import-button');
    await page.waitForSelector('#report:not([hidden])');
    const report = await read_report(page);
    assert.match(report.colors, /^Colours: set\b/);
    assert.deepEqual(report.rows, [['0', '0', '23', 'equipped'], ['0', '3', '0', 'cleared']]);
    await page.waitForFunction((count) => document.querySelectorAll('#preset-list > li').length === count,
                               before_import.presets.length + 1);
    assert.equal(await page.textContent('#preset-list > li:first-child .preset-name'), 'From the site');

    const after_import = await save_game(fx.host);
    assert.equal(after_import.presets.length, before_import.presets.length + 1);
    assert.equal(after_import.presets[0].name, 'From the site');
  });
});
