// scripts/lib/static-server.mjs: content types, folder index, no way out of the served folder, no
// dotfiles, no other Host, no framing.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { site_dir, static_server } from '../lib/paths.mjs';
import { start_process, stop_process, wait_for_exit } from '../lib/processes.mjs';
import { start_page_server, stop_page_server } from '../lib/servers.mjs';

// Sends the target exactly as written: no client-side normalisation of "..". `host` replaces the Host
// header; null sends none.
function get(port, target, method = 'GET', host = undefined) {
  return new Promise((resolve, reject) => {
    const headers = host ? { Host: host } : {};
    const request = http.request({ host: '127.0.0.1', port, path: target, method, headers, setHost: host !== null,
                                   agent: false, timeout: 5000 });
    request.on('response', (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks).toString() }));
    });
    request.on('timeout', () => request.destroy(new Error(`${target}: no answer`)));
    request.on('error', reject);
    request.end();
  });
}

describe('static page server', { timeout: 30000 }, () => {
  let work;
  let server;
  let port;

  before(async () => {
    // work/site is served; work/site-secret shares its name as a prefix, work/outside.txt lies above.
    work = fs.mkdtempSync(path.join(os.tmpdir(), 'liverydock-static-'));
    const root = path.join(work, 'site');
    fs.mkdirSync(path.join(root, 'page'), { recursive: true });
    fs.mkdirSync(path.join(work, 'site-secret'));
    fs.writeFileSync(path.join(root, 'page', 'index.html'), '<!doctype html><title>page</title>');
    fs.writeFileSync(path.join(root, 'page', 'app.js'), 'export {};');
    fs.writeFileSync(path.join(root, 'page', 'style.css'), 'body {}');
    fs.writeFileSync(path.join(root, 'data.json'), '{}');
    fs.writeFileSync(path.join(root, 'blob.bin'), 'x');
    fs.writeFileSync(path.join(root, '.env'), 'secret');
    fs.mkdirSync(path.join(root, '.git'));
    fs.writeFileSync(path.join(root, '.git', 'config'), 'secret');
    fs.writeFileSync(path.join(root, 'page', '.notes.txt'), 'secret');
    fs.symlinkSync(path.join(root, '.env'), path.join(root, 'link-to-dotfile.txt'));
    fs.writeFileSync(path.join(work, 'outside.txt'), 'secret');
    fs.writeFileSync(path.join(work, 'site-secret', 'secret.txt'), 'secret');
    fs.symlinkSync(path.join(work, 'outside.txt'), path.join(root, 'link-out.txt'));
    server = await start_page_server(0, { root });
    port = Number(new URL(server.url).port);
  });

  after(async () => {
    await stop_page_server(server);
    fs.rmSync(work, { recursive: true, force: true });
  });

  it('serves files with their content types and a folder through its index.html', async () => {
    const cases = [
      ['/page/', 200, 'text/html; charset=utf-8', '<!doctype html><title>page</title>'],
      ['/page/index.html', 200, 'text/html; charset=utf-8'],
      ['/page/app.js', 200, 'text/javascript; charset=utf-8', 'export {};'],
      ['/page/style.css?v=1', 200, 'text/css; charset=utf-8'],
      ['/data.json', 200, 'application/json; charset=utf-8'],
      ['/blob.bin', 200, 'application/octet-stream'],
      ['/page', 301],
      ['/missing.html', 404],
      ['/', 404],  // a folder without index.html is not listed
    ];
    for (const [target, status, type, body] of cases) {
      const answer = await get(port, target);
      assert.equal(answer.status, status, target);
      if (type) assert.equal(answer.headers['content-type'], type, target);
      if (body) assert.equal(answer.body, body, target);
    }
    assert.equal((await get(port, '/page')).headers.location, '/page/');
    assert.equal((await get(port, '//page')).headers.location, '/page/', 'a redirect never names another host');
  });

  it('never serves anything outside the folder', async () => {
    const escapes = [
      '/../outside.txt',
      '/page/../../outside.txt',
      '/%2e%2e/outside.txt',
      '/..%2foutside.txt',
      '/..%2fsite-secret%2fsecret.txt',  // a sibling folder whose name starts like the root's
      '/../site-secret/secret.txt',
      '/link-out.txt',  // a symbolic link that points out
      '/%2e%2e%5coutside.txt',
      '/page/%00.html',
      '/%E0%A4%A',  // not decodable
    ];
    for (const target of escapes) {
      const answer = await get(port, target);
      assert.ok([400, 404].includes(answer.status), `${target}: ${answer.status}`);
      assert.doesNotMatch(answer.body, /secret/, target);
    }
  });

  it('serves no dotfile or dot folder, by any spelling or link', async () => {
    for (const target of ['/.env', '/.git/config', '/.git/', '/page/.notes.txt', '/%2eenv', '/page/%2Enotes.txt',
                          '/link-to-dotfile.txt']) {
      const answer = await get(port, target);
      assert.equal(answer.status, 404, target);
      assert.doesNotMatch(answer.body, /secret/, target);
    }
  });

  // A page on a name that its owner rebinds to 127.0.0.1 sends that name as Host: it must get nothing.
  it('answers only Host values that name it', async () => {
    const cases = [
      [`127.0.0.1:${port}`, 200],
      [`localhost:${port}`, 200],
      [`LocalHost:${port}`, 200],
      ['127.0.0.1', 403],
      ['localhost', 403],
      [`127.0.0.1:${port + 1}`, 403],
      [`attacker.example:${port}`, 403],
      [`localhost.attacker.example:${port}`, 403],
      [`[::1]:${port}`, 403],
      [null, 400],  // no Host: Node's server refuses the request itself
    ];
    for (const [host, status] of cases) {
      const answer = await get(port, '/page/app.js', 'GET', host);
      assert.equal(answer.status, status, String(host));
      if (status !== 200) assert.doesNotMatch(answer.body, /export/, String(host));
    }
  });

  it('forbids framing on every answer', async () => {
    for (const [target, status] of [['/page/', 200], ['/missing.html', 404], ['/page', 301]]) {
      const answer = await get(port, target);
      assert.equal(answer.status, status, target);
      assert.equal(answer.headers['x-frame-options'], 'DENY', target);
      assert.equal(answer.headers['content-security-policy'], "frame-ancestors 'none'", target);
    }
    assert.equal((await get(port, '/page/', 'GET', 'attacker.example')).headers['x-frame-options'], 'DENY');
  });

  it('answers HEAD without a body and refuses other methods', async () => {
    const head = await get(port, '/page/app.js', 'HEAD');
    assert.equal(head.status, 200);
    assert.equal(head.headers['content-length'], '10');
    assert.equal(head.body, '');
    const post = await get(port, '/page/app.js', 'POST');
    assert.equal(post.status, 405);
    assert.equal(post.headers.allow, 'GET, HEAD');
  });

  it('listens on 127.0.0.1 only', { skip: process.platform !== 'linux' }, () => {
    // /proc/net/tcp lists listening sockets (state 0A) as hex address:port; 0100007F is 127.0.0.1.
    const hex_port = port.toString(16).toUpperCase().padStart(4, '0');
    const listeners = fs.readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)
      .map((line) => line.trim().split(/\s+/))
      .filter((fields) => fields[3] === '0A' && fields[1]?.endsWith(`:${hex_port}`))
      .map((fields) => fields[1]);
    assert.deepEqual(listeners, [`0100007F:${hex_port}`]);
    const v6 = fs.existsSync('/proc/net/tcp6') ? fs.readFileSync('/proc/net/tcp6', 'utf8') : '';
    assert.doesNotMatch(v6, new RegExp(`:${hex_port} [0-9A-F:]+ 0A `));
  });

  it('with --stop-with PID, ends once that process is gone', async () => {
    const watched = await start_process(process.execPath, ['-e', 'setTimeout(() => {}, 60000)']);
    const follower = await start_process(process.execPath, [static_server, '--port', '0', '--root', site_dir,
                                                            '--stop-with', String(watched.child.pid)],
                                         { ready: /^serving / });
    try {
      assert.equal(await wait_for_exit(follower, 1500), false, 'ended while the process was there');
      await stop_process(watched);
      assert.equal(await wait_for_exit(follower, 5000), true, 'still running after the process ended');
    } finally {
      await stop_process(follower);
      await stop_process(watched);
    }
  });
});
