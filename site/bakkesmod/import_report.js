// The import report: what became of each item line of an imported preset, as the plugin told it,
// drawn from the page's state by page_view.js. Everything from the plugin is shown with textContent:
// the name is the user's own text.
import { node, ui } from './page_elements.js';

const RESULT_MEANINGS = {
  equipped: 'equipped as asked',
  other_paint: 'equipped, with another paint or team edition than asked',
  cleared: 'slot set back to its default item',
  not_owned: "you don't own a usable copy; nothing was equipped",
  refused: "the game didn't keep it in the preset",
};

const COLOR_MEANINGS = {
  none: 'the text had no color line',
  set: 'written',
  skipped: "at least one team's colours couldn't be written",
};

// The report drawn last: the table is written again only for a new report.
let drawn;

// Draws `shown`, the state's report ({report, text}: the parsed body of a 200 answer to POST /import
// and its text), or hides the report when there is none.
export function render_report(shown) {
  if (shown === drawn) return;
  drawn = shown;
  if (!shown) {
    ui.report.hidden = true;
    return;
  }
  const { report } = shown;
  ui.report_title.textContent = 'Imported \u201c' + report.name + '\u201d';
  ui.report_colors.textContent = 'Colours: ' + report.colors +
    (COLOR_MEANINGS[report.colors] ? ' \u2014 ' + COLOR_MEANINGS[report.colors] : '');
  const rows = document.createDocumentFragment();
  for (const item of report.items) {
    const row = node('tr', undefined, 'result-' + item.result);
    row.append(node('td', item.team), node('td', item.slot), node('td', item.product));
    const result = node('td');
    result.append(node('strong', item.result));
    if (RESULT_MEANINGS[item.result]) result.append(' \u2014 ' + RESULT_MEANINGS[item.result]);
    row.append(result);
    rows.append(row);
  }
  ui.report_rows.replaceChildren(rows);
  ui.report.hidden = false;
}
