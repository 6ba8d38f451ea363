// The local companion page's calls to the Liverydock plugin (PLUGIN, plugin_facts.js) and the reading
// of its answers. Used by the page's actions; failure_text.js words what goes wrong.
import { PLUGIN } from './plugin_facts.js';

// The plugin waits up to GAME_LIMIT_SECONDS for the game thread and each connection may idle 3 s; past
// this the request is given up.
const REQUEST_TIMEOUT_MS = 15000;
export const GAME_NOT_LOADED = "The game hasn't loaded your presets yet.";
export const GAME_NO_ANSWER = "The game didn't answer.";

// Sends one request and reads the whole answer as bytes. A request that fails at the network level
// is sent once more: Chromium opens the connection before it asks the user for the local-network
// permission, the plugin closes a connection that stays silent for 3 seconds, and the request sent
// over it once the user has answered then fails. Answers with any HTTP status are never resent.
// Resolves to {status, bytes} or {network: true, timed_out}.
export async function call_plugin(path, init = {}) {
  for (let attempt = 0; attempt < 2; attempt++) {
    let response;
    try {
      response = await fetch(PLUGIN + path, {
        ...init,
        cache: 'no-store',
        credentials: 'omit',
        signal: AbortSignal.timeout(REQUEST_TIMEOUT_MS),
      });
    } catch (error) {
      if (error && (error.name === 'TimeoutError' || error.name === 'AbortError')) {
        // The request may have reached the plugin; sending it again could import twice.
        return { network: true, timed_out: true };
      }
      continue;
    }
    try {
      return { status: response.status, bytes: new Uint8Array(await response.arrayBuffer()) };
    } catch (error) {
      // The plugin has answered, so the request is not sent again.
      return { network: true, timed_out: Boolean(error && error.name === 'TimeoutError') };
    }
  }
  return { network: true, timed_out: false };
}

export function decode_json(bytes) {
  try {
    return JSON.parse(new TextDecoder('utf-8').decode(bytes));
  } catch {
    return undefined;
  }
}

export function error_text(answer) {
  const body = decode_json(answer.bytes);
  return body && typeof body.error === 'string' ? body.error : '';
}
