// The development host as the browser tests drive it: started with a fixture garage, commanded
// through its console (standard input), read back with `sim save`, stopped with `quit`.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { host_program } from './paths.mjs';
import { start_process, stop_process, wait_for_exit, wait_for_line } from './processes.mjs';

const READY = /^Liverydock: ready\. /;
const NOT_LISTENING = /^Liverydock: not listening: /;

// Starts liverydock-host and waits until the plugin listens. Throws with the host's output when it
// does not (for instance when port 45163 is taken). `game_limit_ms` shortens the plugin's 5-s limit on
// the game's answer (the host's --game-limit-ms, for tests only), so a test of that limit waits less.
export async function start_host({ garage, plugin, game_limit_ms } = {}) {
  if (!fs.existsSync(host_program)) {
    throw new Error(`${host_program} is missing: build the release preset first (or set LIVERYDOCK_BUILD)`);
  }
  const work_dir = fs.mkdtempSync(path.join(os.tmpdir(), 'liverydock-host-'));
  const args = ['--data', path.join(work_dir, 'data'), '--tick-ms', '8'];
  if (garage) args.push('--garage', garage);
  if (plugin) args.push('--plugin', plugin);
  if (game_limit_ms) args.push('--game-limit-ms', String(game_limit_ms));
  const watched = await start_process(host_program, args, {
    cwd: work_dir,
    stdin: 'pipe',
    ready: new RegExp(`${READY.source}|${NOT_LISTENING.source}`),
  });
  const host = { watched, work_dir, saves: 0 };
  if (watched.lines.some((line) => NOT_LISTENING.test(line))) {
    await stop_host(host);
    throw new Error('the plugin is not listening:\n' + watched.lines.join('\n'));
  }
  return host;
}

// What the host prints once a command has taken effect: a sim switch is printed back once the game
// thread has set it; an unloaded plugin has closed its port; a loaded one says it listens.
const CONFIRMATIONS = [
  [/^sim (inventory|presets|drop) (on|off)$/, (command) => new RegExp(`^liverydock-host: ${command}$`)],
  [/^plugin unload$/, () => /^liverydock-host: unloaded the plugin$/],
  [/^plugin load$/, () => READY],
];

// Sends one console line. A command listed above resolves only once the host confirms it, so a
// request sent next already meets the changed game.
export async function host_command(host, command, timeout_ms = 5000) {
  const from = host.watched.lines.length;
  host.watched.child.stdin.write(command + '\n');
  const confirmation = CONFIRMATIONS.find(([pattern]) => pattern.test(command));
  if (confirmation) await wait_for_line(host.watched, confirmation[1](command), timeout_ms, from);
}

// The game's current state as the parsed garage file of `sim save`. The host writes the file under
// a temporary name and renames it, so it appears whole.
export async function save_game(host, timeout_ms = 5000) {
  const file = path.join(host.work_dir, `save-${++host.saves}.json`);
  await host_command(host, `sim save ${file}`);
  const deadline = Date.now() + timeout_ms;
  while (!fs.existsSync(file)) {
    if (Date.now() > deadline) {
      throw new Error(`sim save wrote no ${file}; host output:\n` + host.watched.lines.join('\n'));
    }
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// Ends the host with `quit`, or by its PID when it does not leave in time; removes its work folder.
export async function stop_host(host) {
  if (!host) return;
  const { child } = host.watched;
  if (child.exitCode === null && child.signalCode === null && child.stdin.writable) {
    child.stdin.end('quit\n');
    await wait_for_exit(host.watched, 8000);
  }
  await stop_process(host.watched);
  fs.rmSync(host.work_dir, { recursive: true, force: true });
}
