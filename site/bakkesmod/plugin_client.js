// The local companion page's calls to the Liverydock plugin on 127.0.0.1:45163, and the plain words
// for each way a call can fail. Loaded first; app.js uses these functions.
'use strict';

const PLUGIN = 'http://127.0.0.1:45163';
// The plugin waits up to 5 s for the game thread and each connection may idle 3 s; past this the
// request is given up.
const REQUEST_TIMEOUT_MS = 15000;
// The page origins the plugin always allows besides the companion site.
const LOOPBACK_PAGES = ['http://localhost:8080', 'http://127.0.0.1:8080'];

const GAME_NOT_LOADED = "The game hasn't loaded your presets yet.";
const GAME_NO_ANSWER = "The game didn't answer.";

// Sends one request and reads the whole answer as bytes. A request that fails at the network level
// is sent once more: Chromium opens the connection before it asks the user for the local-network
// permission, the plugin closes a connection that stays silent for 3 seconds, and the request sent
// over it once the user has answered then fails. Answers with any HTTP status are never resent.
// Resolves to {status, bytes} or {network: true, timed_out}.
async function call_plugin(path, init = {}) {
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

function decode_json(bytes) {
  try {
    return JSON.parse(new TextDecoder('utf-8').decode(bytes));
  } catch {
    return undefined;
  }
}

function error_text(answer) {
  const body = decode_json(answer.bytes);
  return body && typeof body.error === 'string' ? body.error : '';
}

// A failure told to the user: a sentence, and for a network failure the likely causes, most likely
// first. The plugin's refusals of a page it does not allow look like network failures to the page.
function describe_failure(answer) {
  if (answer.network) {
    if (answer.timed_out) {
      return { text: 'The plugin took too long to answer. The game may be busy; try again.' };
    }
    const causes = [
      'The game with Liverydock loaded, or the development host (liverydock-host), is not running. ' +
        'Start it, then press Connect.',
      `This page's address, ${location.origin}, is not one the plugin allows: it answers only the pages ` +
        'on http://localhost:8080 and http://127.0.0.1:8080 and the companion site.',
      "The browser's permission to reach devices on your local network was refused for this site. " +
        "Allow it in the site's settings, then press Connect.",
    ];
    // The two loopback pages are always allowed; naming them as a cause would mislead.
    if (LOOPBACK_PAGES.includes(location.origin)) causes.splice(1, 1);
    return { text: "The plugin didn't answer at 127.0.0.1:45163. The likely causes, most likely first:", causes };
  }
  const text = error_text(answer);
  switch (answer.status) {
    case 400:
      return { text: "The plugin couldn't read the preset text. The first line must be \"name ...\", followed by " +
        'one to 64 "item" lines and at most two "color" lines; see the format below.' };
    case 409:
      return { text: "The game didn't add a preset. Your preset list may be full: delete a preset in the game and import again." };
    case 503:
      if (text === GAME_NOT_LOADED) {
        return { text: "The game hasn't loaded your presets yet. Wait until you are in the game's menus, then try again." };
      }
      if (text === GAME_NO_ANSWER) {
        return { text: "The game didn't answer within 5 seconds; it may be loading. An import may still happen " +
          'once the game catches up, so press Refresh before you import again.' };
      }
      return { text: 'The plugin is not ready: ' + (text || 'no reason given') + '.' };
    case 500:
      return { text: 'The plugin failed: ' + (text || 'no reason given') +
        ' Try again; if it keeps failing, reload the plugin.' };
    default:
      return { text: 'The plugin answered with status ' + answer.status + (text ? ': ' + text : '.') };
  }
}
