// The answers a real plugin sends (status, presets, import report, error bodies, and the headers of
// each) against docs/openapi.yaml, so the documentation cannot drift from the plugin.
import assert from 'node:assert/strict';
import net from 'node:net';
import path from 'node:path';
import { after, describe, it } from 'node:test';
import { host_command, start_host, stop_host } from '../lib/host.mjs';
import { describe_errors, load_openapi } from '../lib/openapi.mjs';
import { PLUGIN_PORT, fixtures_dir } from '../lib/paths.mjs';
import { plugin_request } from '../lib/servers.mjs';

const ORIGIN = 'http://localhost:8080';
const GARAGE = path.join(fixtures_dir, 'browser_garage.json');
const FULL_GARAGE = path.join(fixtures_dir, 'browser_full_garage.json');
const IMPORT_TEXT = 'name Schema check\ncolor 1 7 8\nitem 0 0 23 5 0 0\nitem 0 3 0 0 0 0\nitem 1 -1 4524 7 0 0\nitem 0 2 999 0 0 0\n';

// One raw request text, for what no HTTP client sends (a malformed request line, a chunked body).
// Resolves to {status, headers (lower-case names), body}.
function raw_request(text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(PLUGIN_PORT, '127.0.0.1');
    const chunks = [];
    socket.setTimeout(10000, () => socket.destroy(new Error('no answer in 10 s')));
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('end', () => {
      const text = Buffer.concat(chunks).toString('utf8');
      const [head, body] = text.split('\r\n\r\n');
      const [status_line, ...header_lines] = head.split('\r\n');
      const headers = Object.fromEntries(header_lines.map((line) => {
        const colon = line.indexOf(':');
        return [line.slice(0, colon).toLowerCase(), line.slice(colon + 1).trim()];
      }));
      resolve({ status: Number(status_line.split(' ')[1]), headers, body: Buffer.from(body ?? '') });
    });
    socket.on('error', reject);
    socket.end(text);
  });
}

// The headers every answer carries for its body, which OpenAPI describes through `content`.
const BODY_HEADERS = new Set(['content-type', 'content-length']);

// The answer carries each header documented as required, with the documented value (the request's
// Origin for Access-Control-Allow-Origin), and no header that is not documented for it.
function assert_documented_headers(documented, answer, origin) {
  for (const [name, { required, schema }] of Object.entries(documented)) {
    const value = answer.headers[name];
    if (value === undefined) {
      assert.ok(!required, `${name} is documented as always sent but is missing`);
      continue;
    }
    const expected = name === 'access-control-allow-origin' ? origin : schema?.const;
    if (expected !== undefined) assert.equal(value, expected, name);
  }
  const undocumented = Object.keys(answer.headers).filter((name) => !BODY_HEADERS.has(name) && !documented[name]);
  assert.deepEqual(undocumented, [], 'headers the answer carries that are not documented for it');
}

const CHUNKED_IMPORT = 'POST /import HTTP/1.1\r\nHost: 127.0.0.1:45163\r\nOrigin: http://localhost:8080\r\n' +
  'Content-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n' +
  '1c\r\nname Chunked\nitem 0 0 23 0 0 0\n\r\n0\r\n\r\n';
const OVERSIZED_IMPORT = 'POST /import HTTP/1.1\r\nHost: 127.0.0.1:45163\r\nOrigin: http://localhost:8080\r\n' +
  'Content-Type: text/plain\r\nContent-Length: 70000\r\n\r\n' + 'x'.repeat(70000);

// Each row: the host's console commands first, then one request, the status it must get, and the
// documented operation (`doc`, by default the request's own) whose answer for that status must
// describe the body and the headers. A row with `game_limit_ms` runs on a host whose plugin waits that
// long for the game, not 5 s.
const rows = [
  { name: 'status document', method: 'GET', path: '/status', status: 200 },
  { name: 'presets document (null team, editions, attribute types)', method: 'GET', path: '/presets', status: 200 },
  { name: 'import report', method: 'POST', path: '/import', body: IMPORT_TEXT, status: 200 },
  { name: 'presets document after an import', method: 'GET', path: '/presets', status: 200 },
  { name: 'refused preset text', method: 'POST', path: '/import', body: 'name no items', status: 400 },
  { name: 'presets not loaded (GET)', commands: ['sim presets off'], method: 'GET', path: '/presets', status: 503 },
  { name: 'presets not loaded (POST)', method: 'POST', path: '/import', body: IMPORT_TEXT, status: 503,
    after: ['sim presets on'] },
  { name: 'game thread not answering', commands: ['sim drop on'], game_limit_ms: 500, method: 'GET', path: '/presets',
    status: 503, after: ['sim drop off'] },
  { name: 'wrong Host', method: 'GET', path: '/status', host: 'example.com:45163', status: 403 },
  { name: 'no Origin', method: 'GET', path: '/presets', origin: null, status: 403 },
  { name: 'malformed request', method: 'GET', path: '/status', raw: 'GET /status HTTP/2\r\nHost: 127.0.0.1:45163\r\n\r\n',
    status: 400 },
  // Refused before the Origin is read: no CORS headers, though the origin is allowed.
  { name: 'chunked body from an allowed origin', method: 'POST', path: '/import', raw: CHUNKED_IMPORT, status: 400,
    cors: false },
  { name: 'request too large', method: 'POST', path: '/import', raw: OVERSIZED_IMPORT, status: 413, cors: false },
  { name: 'unknown route', method: 'GET', path: '/Status', doc: ['GET', '/status'], status: 404 },
  { name: 'preflight', method: 'OPTIONS', path: '/import', status: 204 },
  { name: 'preflight from another origin', method: 'OPTIONS', path: '/presets', origin: 'http://127.0.0.1:8081',
    status: 403 },
  { name: 'preset list full', garage: FULL_GARAGE, method: 'POST', path: '/import', body: 'name X\nitem 0 0 23 0 0 0',
    status: 409 },
];

// A documented response as one thing: its component's $ref, or the object itself when it is written
// in the operation (YAML aliases give one object for the operations that share it).
function response_key(openapi, method, path, status) {
  const response = openapi.spec.paths[path][method.toLowerCase()].responses[String(status)];
  return response.$ref ?? response;
}

// Only a fault inside the plugin gives a 500; the host has no switch for one.
const UNREACHABLE = new Set(['#/components/responses/PluginFailed']);

describe('live documents against docs/openapi.yaml', { timeout: 120000 }, () => {
  const openapi = load_openapi();
  const checked = new Set();
  let host;
  let host_key;  // the options the running host was started with

  after(async () => {
    await stop_host(host);
  });

  for (const row of rows) {
    it(`${row.name}: ${row.method} ${row.path} ${row.status}`, async () => {
      const options = { garage: row.garage ?? GARAGE, game_limit_ms: row.game_limit_ms };
      const key = JSON.stringify(options);
      if (host_key !== key) {
        await stop_host(host);
        host = await start_host(options);
        host_key = key;
      }
      for (const command of row.commands ?? []) await host_command(host, command);
      const origin = row.origin === null ? undefined : (row.origin ?? ORIGIN);
      const answer = row.raw
        ? await raw_request(row.raw)
        : await plugin_request(row.method, row.path, { origin, host: row.host, body: row.body });
      for (const command of row.after ?? []) await host_command(host, command);

      assert.equal(answer.status, row.status, answer.body.toString());
      const [method, path] = row.doc ?? [row.method, row.path];
      assert_documented_headers(openapi.documented_headers(method, path, row.status), answer, origin ?? ORIGIN);
      if (row.cors === false) assert.equal(answer.headers['access-control-allow-origin'], undefined);
      if (row.status === 204) {
        assert.equal(answer.body.length, 0);
      } else {
        const validate = openapi.response_validator(method, path, row.status);
        const body = JSON.parse(answer.body.toString('utf8'));
        assert.ok(validate(body), `${answer.body}\n${describe_errors(validate)}`);
      }
      checked.add(response_key(openapi, method, path, row.status));
    });
  }

  it('every documented response was met above by a real answer', () => {
    const missed = [];
    for (const [path, operations] of Object.entries(openapi.spec.paths)) {
      for (const [method, operation] of Object.entries(operations)) {
        for (const status of Object.keys(operation.responses)) {
          const key = response_key(openapi, method, path, status);
          if (!checked.has(key) && !UNREACHABLE.has(key)) missed.push(`${method.toUpperCase()} ${path} ${status}`);
        }
      }
    }
    assert.deepEqual([...new Set(missed)], []);
  });

  it('the examples in the documentation fit their own schemas', () => {
    let checked = 0;
    for (const [name, schema] of Object.entries(openapi.spec.components.schemas)) {
      const validate = openapi.schema_validator(name);
      for (const example of schema.examples ?? []) {
        assert.ok(validate(example), `${name}: ${describe_errors(validate)}`);
        checked++;
      }
    }
    assert.ok(checked >= 3, 'the schemas lost their examples');
  });

  it('the schemas refuse documents the plugin must never send', () => {
    const cases = [
      ['PresetsDocument', { presets: [{ name: 'A', equipped: true, teams: [null] }] }, 'one team only'],
      ['PresetsDocument', { presets: [], extra: 1 }, 'an unknown member'],
      ['Loadout', { items: [], primary: 256, accent: 0, primary_finish: 0, accent_finish: 0, paint_raw: '' }, 'colour id 256'],
      ['Loadout', { items: [], primary: 1, accent: 0, primary_finish: 0, accent_finish: 0, paint_raw: 'AB' }, 'short paint_raw'],
      ['Item', { slot: 0, product: 23, paint: 0, team: 0, edition: 0, instance: '0:01', types: [] }, 'leading zero in an instance word'],
      ['ImportReport', { name: 'A', colors: 'set', items: [] }, 'no items'],
      ['ReportItem', { team: 0, slot: 0, product: 1, result: 'ok' }, 'unknown result word'],
      ['Error', { error: 'x', status: 400 }, 'a second key'],
    ];
    for (const [name, document_json, why] of cases) {
      assert.equal(openapi.schema_validator(name)(document_json), false, `${name} accepted ${why}`);
    }
  });
});
