// The static page server (scripts/lib/static-server.mjs) as the tests start it, and a plain HTTP
// client for the plugin that sets any Host and Origin, as no browser would.
import http from 'node:http';
import { PLUGIN_PORT, site_dir, static_server } from './paths.mjs';
import { start_process, stop_process } from './processes.mjs';

// Serves `root` (default: site/) on 127.0.0.1:`port`; https when `tls` = {cert, key} files; `names`
// are further Host values it answers (a public name mapped to it).
export async function start_page_server(port, { root = site_dir, tls, names = [] } = {}) {
  const args = [static_server, '--port', String(port), '--root', root];
  if (tls) args.push('--cert', tls.cert, '--key', tls.key);
  for (const name of names) args.push('--name', name);
  const watched = await start_process(process.execPath, args, { ready: /^serving .* at https?:\/\/127\.0\.0\.1:\d+\/$/ });
  const line = watched.lines.find((text) => text.startsWith('serving '));
  watched.url = line.slice(line.lastIndexOf(' ') + 1);
  return watched;
}

export const stop_page_server = stop_process;

// One request to the plugin. Resolves to {status, headers, body (Buffer)}.
export function plugin_request(method, path, { origin, host = `127.0.0.1:${PLUGIN_PORT}`, body } = {}) {
  return new Promise((resolve, reject) => {
    const headers = { Host: host };
    if (origin !== undefined) headers.Origin = origin;
    if (body !== undefined) {
      headers['Content-Type'] = 'text/plain';
      headers['Content-Length'] = Buffer.byteLength(body);
    }
    const request = http.request({ host: '127.0.0.1', port: PLUGIN_PORT, method, path, headers, agent: false,
                                   timeout: 10000 });
    request.on('response', (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
                                         body: Buffer.concat(chunks) }));
      response.on('error', reject);
    });
    request.on('timeout', () => request.destroy(new Error(`${method} ${path}: no answer in 10 s`)));
    request.on('error', reject);
    request.end(body);
  });
}
