// The documents a real plugin sends (status, presets, import report, error bodies) against the JSON
// Schemas of docs/openapi.yaml, so the documentation cannot drift from the plugin.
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

// One raw request text, for what no HTTP client sends (a malformed request line).
function raw_request(text) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(PLUGIN_PORT, '127.0.0.1');
    const chunks = [];
    socket.setTimeout(10000, () => socket.destroy(new Error('no answer in 10 s')));
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('end', () => {
      const text = Buffer.concat(chunks).toString('utf8');
      const [head, body] = text.split('\r\n\r\n');
      resolve({ status: Number(head.split(' ')[1]), body: Buffer.from(body ?? '') });
    });
    socket.on('error', reject);
    socket.end(text);
  });
}

// Each row: the host's console commands first, then one request, the status it must get, and the
// documented operation whose answer for that status must describe the body.
const rows = [
  { name: 'status document', method: 'GET', path: '/status', status: 200 },
  { name: 'presets document (null team, editions, attribute types)', method: 'GET', path: '/presets', status: 200 },
  { name: 'import report', method: 'POST', path: '/import', body: IMPORT_TEXT, status: 200 },
  { name: 'presets document after an import', method: 'GET', path: '/presets', status: 200 },
  { name: 'refused preset text', method: 'POST', path: '/import', body: 'name no items', status: 400 },
  { name: 'presets not loaded (GET)', commands: ['sim presets off'], method: 'GET', path: '/presets', status: 503 },
  { name: 'presets not loaded (POST)', method: 'POST', path: '/import', body: IMPORT_TEXT, status: 503,
    after: ['sim presets on'] },
  { name: 'game thread not answering', commands: ['sim drop on'], method: 'GET', path: '/presets', status: 503,
    after: ['sim drop off'] },
  { name: 'wrong Host', method: 'GET', path: '/status', host: 'example.com:45163', status: 403 },
  { name: 'no Origin', method: 'GET', path: '/presets', origin: null, status: 403 },
  { name: 'malformed request', method: 'GET', path: '/status', raw: 'GET /status HTTP/2\r\nHost: 127.0.0.1:45163\r\n\r\n',
    status: 400 },
  { name: 'preset list full', garage: FULL_GARAGE, method: 'POST', path: '/import', body: 'name X\nitem 0 0 23 0 0 0',
    status: 409 },
];

describe('live documents against docs/openapi.yaml', { timeout: 120000 }, () => {
  const openapi = load_openapi();
  let host;
  let host_garage;

  after(async () => {
    await stop_host(host);
  });

  for (const row of rows) {
    it(`${row.name}: ${row.method} ${row.path} ${row.status}`, async () => {
      const garage = row.garage ?? GARAGE;
      if (host_garage !== garage) {
        await stop_host(host);
        host = await start_host({ garage });
        host_garage = garage;
      }
      for (const command of row.commands ?? []) await host_command(host, command);
      const answer = row.raw
        ? await raw_request(row.raw)
        : await plugin_request(row.method, row.path, {
          origin: row.origin === null ? undefined : ORIGIN, host: row.host, body: row.body });
      for (const command of row.after ?? []) await host_command(host, command);

      assert.equal(answer.status, row.status, answer.body.toString());
      const validate = openapi.response_validator(row.method, row.path, row.status);
      const body = JSON.parse(answer.body.toString('utf8'));
      assert.ok(validate(body), `${answer.body}\n${describe_errors(validate)}`);
    });
  }

  it('unknown routes: 404 with the documented error body', async () => {
    const answer = await plugin_request('GET', '/Status', { origin: ORIGIN });
    assert.equal(answer.status, 404);
    const validate = openapi.schema_validator('Error');
    assert.ok(validate(JSON.parse(answer.body.toString())), describe_errors(validate));
  });

  it('preflight: 204 with exactly the documented CORS header values', async () => {
    const answer = await plugin_request('OPTIONS', '/import', { origin: ORIGIN });
    assert.equal(answer.status, 204);
    const documented = openapi.spec.paths['/import'].options.responses['204'].headers;
    for (const [name, header] of Object.entries(documented)) {
      const { schema } = header.$ref ? openapi.spec.components.headers[header.$ref.split('/').pop()] : header;
      // Only Access-Control-Allow-Origin has no fixed value: it echoes the Origin.
      assert.equal(answer.headers[name.toLowerCase()], schema.const ?? ORIGIN, name);
    }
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
