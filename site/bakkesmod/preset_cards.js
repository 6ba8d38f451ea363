// The companion page's preset cards, built with textContent only: names are the user's own text. A
// card shows its name and colours; its item tables are built only when it is first opened.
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

export function render_card(preset, index) {
  const entry = node('li', undefined, preset.equipped ? 'preset equipped' : 'preset');
  entry.dataset.index = String(index);
  entry.id = 'preset-' + index;
  const details = node('details');
  const summary = node('summary');
  const title = node('h3', undefined, 'preset-title');
  const name = node('span', preset.name, 'preset-name');
  name.id = 'preset-name-' + index;
  title.append(name);
  if (preset.equipped) title.append(node('span', 'equipped', 'badge'));
  const pair = Array.isArray(preset.teams) ? preset.teams : [null, null];
  const colors = node('span', undefined, 'team-colors');
  colors.append(node('span', team_colors_text(pair[0], 0)), node('span', team_colors_text(pair[1], 1)));
  summary.append(title, colors);
  // The list is one Tab stop (list_keys.js): its controls start out of the Tab order.
  summary.tabIndex = -1;
  const body = node('div', undefined, 'preset-body');
  details.append(summary, body);
  if (preset.equipped) {
    details.open = true;
    fill_card_body(body, preset);
  }
  const copy = node('button', 'Copy as preset text', 'copy secondary');
  copy.type = 'button';
  copy.tabIndex = -1;
  copy.setAttribute('aria-describedby', name.id);
  entry.append(details, copy);
  return entry;
}
