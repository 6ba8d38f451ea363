// The companion page's preset cards. A card shows its name and colours; its item tables are built
// only when it is first opened. Names are the user's own text: the list is written as one HTML text
// for speed, with every value from the plugin escaped; the tables are built with textContent.
import { node } from './page_elements.js';

// The teams as the game numbers them in a preset (team 0 first).
const TEAM_NAMES = ['Blue (team 0)', 'Orange (team 1)'];

function team_colors_text(team, index) {
  if (team === null || typeof team !== 'object') return TEAM_NAMES[index] + ': no loadout';
  return TEAM_NAMES[index] + ': ' + team.primary + ' / ' + team.accent;
}

function render_team(team, index) {
  const section = node('section', undefined, 'team');
  section.append(node('h4', TEAM_NAMES[index]));
  if (team === null || typeof team !== 'object') {
    section.append(node('p', 'The game has no loadout for this team.', 'muted'));
    return section;
  }
  const colors = node('dl', undefined, 'colors');
  for (const [label, value] of [['Primary colour', team.primary], ['Accent colour', team.accent],
                                ['Primary finish', team.primary_finish], ['Accent finish', team.accent_finish]]) {
    colors.append(node('dt', label), node('dd', value));
  }
  section.append(colors);

  const items = Array.isArray(team.items) ? team.items : [];
  if (items.length === 0) {
    section.append(node('p', 'No items.', 'muted'));
    return section;
  }
  const table = node('table', undefined, 'items');
  table.append(node('caption', 'Items of ' + TEAM_NAMES[index], 'visually-hidden'));
  const head = node('thead');
  const head_row = node('tr');
  for (const title of ['Slot', 'Product', 'Paint', 'Team edition', 'Special edition']) {
    const cell = node('th', title);
    cell.scope = 'col';
    head_row.append(cell);
  }
  head.append(head_row);
  const body = node('tbody');
  for (const item of items) {
    const row = node('tr');
    for (const value of [item.slot, item.product, item.paint, item.team, item.edition]) {
      row.append(node('td', value));
    }
    body.append(row);
  }
  table.append(head, body);
  section.append(table);
  return section;
}

// A card's item tables are built when it is first opened: a large garage has thousands of rows.
export function fill_card_body(body, preset) {
  if (body.hasChildNodes()) return;
  const teams = node('div', undefined, 'teams');
  const pair = Array.isArray(preset.teams) ? preset.teams : [null, null];
  teams.append(render_team(pair[0], 0), render_team(pair[1], 1));
  body.append(teams);
}

const HTML_ESCAPES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

// `value` as text inside an element or a quoted attribute.
function escape_html(value) {
  return String(value).replace(/[&<>"']/g, (c) => HTML_ESCAPES[c]);
}

// A closed card (the equipped one open, its body still empty). The list is one Tab stop
// (list_keys.js): the card's summary and copy button start out of the Tab order.
function card_html(preset, index) {
  const pair = Array.isArray(preset.teams) ? preset.teams : [null, null];
  const equipped = Boolean(preset.equipped);
  return `<li class="preset${equipped ? ' equipped' : ''}" id="preset-${index}" data-index="${index}">` +
    `<details${equipped ? ' open' : ''}><summary tabindex="-1"><h3 class="preset-title">` +
    `<span class="preset-name" id="preset-name-${index}">${escape_html(preset.name)}</span>` +
    (equipped ? '<span class="badge">equipped</span>' : '') + '</h3><span class="team-colors">' +
    `<span>${escape_html(team_colors_text(pair[0], 0))}</span><span>${escape_html(team_colors_text(pair[1], 1))}</span>` +
    '</span></summary><div class="preset-body"></div></details>' +
    `<button type="button" class="copy secondary" tabindex="-1" aria-describedby="preset-name-${index}">` +
    'Copy as preset text</button></li>';
}

// Writes the cards of `presets` into `list` in one go, and fills the equipped card's tables.
export function render_cards(list, presets) {
  list.innerHTML = presets.map(card_html).join('');
  const equipped = presets.findIndex((preset) => preset.equipped);
  if (equipped !== -1) fill_card_body(list.children[equipped].querySelector('.preset-body'), presets[equipped]);
}
