// The plain words for each way a call to the plugin can fail, told where the player looks: a sentence,
// and for a call that nothing answered, what the player can do, most likely first. Pure apart from
// reading the page's own address.
import { GAME_NOT_LOADED, GAME_NO_ANSWER, error_text } from './plugin_client.js';
import { GAME_LIMIT_SECONDS, LOOPBACK_PAGES, PLUGIN_PORT } from './plugin_facts.js';

// A page served from this machine is a developer's: only there is the development host a cause.
function served_locally() {
  return ['localhost', '127.0.0.1', '[::1]'].includes(location.hostname);
}

// Nothing answered. The port is closed alike whether the plugin is unloaded or the game is not
// running, so both are named; the plugin's refusal of a page it does not allow looks the same too.
function no_answer() {
  const causes = [
    'Load the plugin: type plugin load liverydock in the host\'s console, then press Connect.',
    'Start the game with the plugin loaded, then press Connect.' + (served_locally()
      ? ' While developing without the game, start the development host (liverydock-host) instead.' : ''),
    `Free the port: if the console says "Liverydock: not listening: port ${PLUGIN_PORT} is taken", another program ` +
      '(most often a second copy of the game) holds it. Close that program, then type plugin reload liverydock.',
    "The browser's permission to reach devices on your local network was refused for this site. " +
      "Allow it in the site's settings, then press Connect.",
  ];
  // The two loopback pages are always allowed; naming them as a cause would mislead.
  if (!LOOPBACK_PAGES.includes(location.origin)) {
    causes.push(`This page's address, ${location.origin}, is not one the plugin allows: it answers only the ` +
      `pages on ${LOOPBACK_PAGES.join(' and ')} and the companion site.`);
  }
  return { text: `The plugin didn't answer at 127.0.0.1:${PLUGIN_PORT}. What you can do, most likely first:`, causes };
}

// A failure told to the user. `action` is 'read' (Connect, Refresh, Download read the list) or
// 'import': the same answer means something else for each.
export function describe_failure(answer, action) {
  if (answer.network) {
    if (answer.timed_out) {
      return { text: 'The plugin took too long to answer. The game may be busy; try again.' };
    }
    return no_answer();
  }
  const text = error_text(answer);
  const importing = action === 'import';
  switch (answer.status) {
    case 400:
      return { text: "The plugin couldn't read the preset text (its answer: " + (text || 'no reason given') +
        ') Nothing was imported; check the text against the format below.' };
    case 409:
      return { text: "The game didn't add a preset. Your preset list may be full: delete a preset in the game and import again." };
    case 503:
      if (text === GAME_NOT_LOADED) {
        return { text: "The game hasn't loaded your presets yet" + (importing ? ', so nothing was imported' : '') +
          ". Wait until you are in the game's menus, then try again." };
      }
      if (text === GAME_NO_ANSWER) {
        return { text: importing
          ? `The game didn't answer within ${GAME_LIMIT_SECONDS} seconds, so the plugin withdrew the import: it will not run and ` +
            'no preset was added. The game may be loading; import again once it answers.'
          : `The game didn't answer within ${GAME_LIMIT_SECONDS} seconds, so the plugin withdrew the request: your presets were ` +
            'not read. The game may be loading; press Refresh to try again.' };
      }
      return { text: 'The plugin is not ready: ' + (text || 'no reason given') + '.' };
    case 500:
      return { text: 'The plugin failed: ' + (text || 'no reason given') +
        ' Try again; if it keeps failing, reload the plugin.' };
    default:
      return { text: 'The plugin answered with status ' + answer.status + (text ? ': ' + text : '.') };
  }
}
