// Child processes for the browser tests: started here, watched line by line, and stopped by their
// own PID only (SIGTERM, then SIGKILL after a grace period).
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import readline from 'node:readline';

// Starts `command` and keeps every output line. `ready` is a RegExp that a line of stdout or stderr
// must match within `ready_ms`, or the start fails with the lines seen so far.
export async function start_process(command, args, { cwd, ready, ready_ms = 10000, stdin = 'ignore' } = {}) {
  const child = spawn(command, args, { cwd, stdio: [stdin, 'pipe', 'pipe'] });
  const watched = { child, lines: [], waiters: [] };
  for (const stream of [child.stdout, child.stderr]) {
    readline.createInterface({ input: stream }).on('line', (line) => {
      watched.lines.push(line);
      watched.waiters = watched.waiters.filter((waiter) => !waiter(line));
    });
  }
  child.on('error', (error) => watched.lines.push(`(could not start ${command}: ${error.message})`));
  if (ready) {
    try {
      await wait_for_line(watched, ready, ready_ms);
    } catch (error) {
      await stop_process(watched);
      throw error;
    }
  }
  return watched;
}

// Resolves with the first line that matches `pattern`, among the lines from index `from` on (by
// default every line, including those seen before the call).
export function wait_for_line(watched, pattern, timeout_ms, from = 0) {
  const seen = watched.lines.slice(from).find((line) => pattern.test(line));
  if (seen !== undefined) return Promise.resolve(seen);
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      reject(new Error(`no line matching ${pattern} within ${timeout_ms} ms; output so far:\n` +
                       watched.lines.join('\n')));
    }, timeout_ms);
    const on_exit = () => {
      clearTimeout(timer);
      reject(new Error(`process ended (code ${watched.child.exitCode}) before a line matched ${pattern}:\n` +
                       watched.lines.join('\n')));
    };
    watched.child.once('exit', on_exit);
    watched.waiters.push((line) => {
      if (!pattern.test(line)) return false;
      clearTimeout(timer);
      watched.child.off('exit', on_exit);
      resolve(line);
      return true;
    });
  });
}

function has_exited(child) {
  return child.exitCode !== null || child.signalCode !== null;
}

// Waits up to `timeout_ms` for the process to end; true when it did.
export async function wait_for_exit(watched, timeout_ms) {
  const { child } = watched;
  if (has_exited(child) || child.pid === undefined) return true;
  let timer;
  const timed_out = new Promise((resolve) => { timer = setTimeout(() => resolve(false), timeout_ms); });
  const exited = once(child, 'exit').then(() => true);
  const result = await Promise.race([exited, timed_out]);
  clearTimeout(timer);
  return result;
}

function signal(child, name) {
  try {
    process.kill(child.pid, name);
  } catch (error) {
    if (error.code !== 'ESRCH') throw error;  // it ended in the meantime
  }
}

// Stops the process this module started: SIGTERM to its PID, SIGKILL if it is still there after
// `grace_ms`. Safe to call twice and on a process that has ended.
export async function stop_process(watched, grace_ms = 5000) {
  if (!watched) return;
  const { child } = watched;
  if (child.pid === undefined || has_exited(child)) return;
  signal(child, 'SIGTERM');
  if (await wait_for_exit(watched, grace_ms)) return;
  signal(child, 'SIGKILL');
  await wait_for_exit(watched, grace_ms);
}
