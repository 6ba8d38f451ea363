// Where the browser tests find the repository, the build, the fixtures and the browsers.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repo_root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
// The release build that scripts/test makes; LIVERYDOCK_BUILD points elsewhere (relative to the
// repository or absolute).
export const build_dir = path.resolve(repo_root, process.env.LIVERYDOCK_BUILD ?? 'build/release');
export const host_program = path.join(build_dir, process.platform === 'win32' ? 'liverydock-host.exe' : 'liverydock-host');
export const site_dir = path.join(repo_root, 'site');
export const static_server = path.join(repo_root, 'scripts/lib/static-server.mjs');
export const fixtures_dir = path.join(repo_root, 'tests/fixtures');
export const openapi_file = path.join(repo_root, 'docs/openapi.yaml');
// Debian's browsers, by the names the tests give them.
export const BROWSER_PROGRAMS = { chromium: '/usr/bin/chromium', firefox: '/usr/bin/firefox-esr' };

export const PLUGIN_PORT = 45163;
export const PAGE_PORT = 8080;
export const FOREIGN_PAGE_PORT = 8081;
export const COMPANION_PORT = 8443;
