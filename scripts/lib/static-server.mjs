#!/usr/bin/env node
// A small static file server for the local companion page (and the browser tests): serves one folder
// on 127.0.0.1 only, over http, or over https with --cert and --key. No dependencies.
//
//   node scripts/lib/static-server.mjs --port 8080 --root site [--cert FILE --key FILE] [--name HOST]...
//                                      [--stop-with PID]
//
// It answers only requests whose Host names it: 127.0.0.1:PORT, localhost:PORT, or a --name value (the
// whole Host value, such as a public name the tests map to this server). So a page on a DNS name that
// is rebound to 127.0.0.1 cannot read it. It serves no dotfiles, and no other site may frame its pages.
// --stop-with PID ends the server once process PID is gone (scripts/run passes the host's).
// Prints one line "serving ROOT at URL" on stdout once it listens (port 0 picks a free port and the
// line names it); stops on SIGINT or SIGTERM.
import fs from 'node:fs';
import http from 'node:http';
import https from 'node:https';
import path from 'node:path';
import process from 'node:process';
import { fileURLToPath } from 'node:url';

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.json': 'application/json; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.md': 'text/markdown; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.gif': 'image/gif',
  '.webp': 'image/webp',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.map': 'application/json; charset=utf-8',
};

function usage(problem) {
  process.stderr.write(`static-server: ${problem}\n` +
    'usage: node static-server.mjs --port PORT --root FOLDER [--cert FILE --key FILE] [--name HOST]... ' +
    '[--stop-with PID]\n');
  process.exit(2);
}

function parse_arguments(argv) {
  const options = { names: [] };
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i];
    const value = argv[i + 1];
    if (!['--port', '--root', '--cert', '--key', '--name', '--stop-with'].includes(name)) usage(`unknown argument ${name}`);
    if (value === undefined) usage(`${name} needs a value`);
    if (name === '--name') options.names.push(value.toLowerCase());
    else options[name.slice(2)] = value;
  }
  if (options.port === undefined || !/^\d{1,5}$/.test(options.port) || Number(options.port) > 65535) {
    usage('--port must be a number from 0 to 65535');
  }
  if (options.root === undefined) usage('--root is required');
  if ((options.cert === undefined) !== (options.key === undefined)) usage('--cert and --key go together');
  if (options['stop-with'] !== undefined && !/^[1-9]\d*$/.test(options['stop-with'])) usage('--stop-with takes a PID');
  return options;
}

function content_type(file) {
  return CONTENT_TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

// On every answer: no sniffing, and no framing by any page (older browsers read the first header,
// newer ones the second).
const COMMON_HEADERS = {
  'X-Content-Type-Options': 'nosniff',
  'X-Frame-Options': 'DENY',
  'Content-Security-Policy': "frame-ancestors 'none'",
};

function send_text(response, status, text, extra_headers = {}) {
  response.writeHead(status, {
    'Content-Type': 'text/plain; charset=utf-8',
    'Content-Length': Buffer.byteLength(text),
    ...COMMON_HEADERS,
    ...extra_headers,
  });
  response.end(response.req.method === 'HEAD' ? undefined : text);
}

// Maps a request target to a file inside `root` (a real, absolute path), or says why not.
// Returns {file}, {redirect} for a folder named without its trailing slash, or {status}.
export function resolve_target(root, target) {
  const raw_path = target.split('?')[0].split('#')[0];
  if (!raw_path.startsWith('/')) return { status: 400 };
  let decoded;
  try {
    decoded = decodeURIComponent(raw_path);
  } catch {
    return { status: 400 };
  }
  if (decoded.includes('\0') || decoded.includes('\\')) return { status: 400 };
  // Dotfiles and dot folders (.git, .env, ...) are never served; this also refuses ".." segments.
  if (decoded.split('/').some((segment) => segment.startsWith('.'))) return { status: 404 };
  const candidate = path.resolve(root, '.' + decoded);
  // Resolving ".." segments (also percent-encoded ones) must not leave the folder.
  if (candidate !== root && !candidate.startsWith(root + path.sep)) return { status: 404 };
  let real;
  try {
    real = fs.realpathSync(candidate);
  } catch {
    return { status: 404 };
  }
  // A symbolic link inside the folder must not lead out of it, nor to a dotfile inside it.
  if (real !== root && !real.startsWith(root + path.sep)) return { status: 404 };
  if (path.relative(root, real).split(path.sep).some((segment) => segment.startsWith('.'))) return { status: 404 };
  const stat = fs.statSync(real);
  if (stat.isDirectory()) {
    // One leading slash only, so the Location can never name another host ("//host/").
    if (!raw_path.endsWith('/')) return { redirect: '/' + raw_path.replace(/^\/+/, '') + '/' };
    const index = path.join(real, 'index.html');
    if (!fs.existsSync(index) || !fs.statSync(index).isFile()) return { status: 404 };
    return { file: index };
  }
  if (!stat.isFile()) return { status: 404 };
  return { file: real };
}

function handle(root, hosts, request, response) {
  // Host names this server, or the request came through some other name (a rebound one).
  if (!hosts.has((request.headers.host ?? '').toLowerCase())) {
    send_text(response, 403, 'host not allowed\n');
    return;
  }
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    send_text(response, 405, 'method not allowed\n', { Allow: 'GET, HEAD' });
    return;
  }
  const found = resolve_target(root, request.url ?? '');
  if (found.redirect) {
    send_text(response, 301, 'moved\n', { Location: found.redirect });
    return;
  }
  if (found.status) {
    send_text(response, found.status, found.status === 400 ? 'bad request\n' : 'not found\n');
    return;
  }
  let body;
  try {
    body = fs.readFileSync(found.file);
  } catch {
    send_text(response, 404, 'not found\n');
    return;
  }
  response.writeHead(200, {
    'Content-Type': content_type(found.file),
    'Content-Length': body.length,
    'Cache-Control': 'no-store',
    ...COMMON_HEADERS,
  });
  response.end(request.method === 'HEAD' ? undefined : body);
}

function main() {
  const options = parse_arguments(process.argv.slice(2));
  let root;
  try {
    root = fs.realpathSync(path.resolve(options.root));
  } catch {
    usage(`no folder ${options.root}`);
  }
  if (!fs.statSync(root).isDirectory()) usage(`${options.root} is not a folder`);

  // Filled in once the port is known (port 0 picks one).
  const hosts = new Set();
  const listener = (request, response) => {
    try {
      handle(root, hosts, request, response);
    } catch (error) {
      // A file that vanished between the checks, or one that cannot be read.
      process.stderr.write(`static-server: ${request.url}: ${error.message}\n`);
      if (!response.headersSent) send_text(response, 500, 'server error\n');
      else response.destroy();
    }
  };
  const secure = options.cert !== undefined;
  const server = secure
    ? https.createServer({ cert: fs.readFileSync(options.cert), key: fs.readFileSync(options.key) }, listener)
    : http.createServer(listener);
  server.on('error', (error) => {
    process.stderr.write(`static-server: ${error.message}\n`);
    process.exit(1);
  });
  server.listen(Number(options.port), '127.0.0.1', () => {
    const { port } = server.address();
    for (const name of [`127.0.0.1:${port}`, `localhost:${port}`, ...options.names]) hosts.add(name);
    process.stdout.write(`serving ${root} at ${secure ? 'https' : 'http'}://127.0.0.1:${port}/\n`);
  });
  const stop = () => {
    server.close(() => process.exit(0));
    server.closeAllConnections();  // browsers keep connections open
  };
  process.on('SIGINT', stop);
  process.on('SIGTERM', stop);
  if (options['stop-with'] !== undefined) {
    const watched = Number(options['stop-with']);
    setInterval(() => {
      try {
        process.kill(watched, 0);  // signal 0 only asks whether the process is there
      } catch (error) {
        if (error.code === 'ESRCH') stop();
      }
    }, 1000).unref();
  }
}

// Run as a program, not when a test imports resolve_target.
if (process.argv[1] && fs.realpathSync(process.argv[1]) === fileURLToPath(import.meta.url)) main();
