// Reads what the companion page shows, as plain data, so tests compare it with what the plugin sent.

// Opens every preset card and waits until each has built its item tables (built on first opening).
export async function open_all_cards(page) {
  await page.$$eval('#preset-list details', (cards) => { for (const card of cards) card.open = true; });
  await page.waitForFunction(() => [...document.querySelectorAll('#preset-list .preset-body')]
    .every((body) => body.childElementCount > 0));
}

// The preset list, every card opened first:
// [{name, equipped, teams: [null | {colors: {label: text}, rows: [[cells]]}]}].
export async function read_preset_list(page) {
  await open_all_cards(page);
  return page.$$eval('#preset-list > li', (entries) => entries.map((entry) => ({
    name: entry.querySelector('.preset-name').textContent,
    equipped: entry.classList.contains('equipped') && entry.querySelector('.badge') !== null,
    teams: [...entry.querySelectorAll('.team')].map((team) => {
      const colors = team.querySelector('.colors');
      if (!colors) return null;
      const labels = [...colors.querySelectorAll('dt')].map((dt) => dt.textContent);
      const values = [...colors.querySelectorAll('dd')].map((dd) => dd.textContent);
      return {
        colors: Object.fromEntries(labels.map((label, i) => [label, values[i]])),
        rows: [...team.querySelectorAll('tbody tr')].map((row) => [...row.cells].map((cell) => cell.textContent)),
      };
    }),
  })));
}

// The import report: {title, colors, rows: [[team, slot, product, result word]]}.
export function read_report(page) {
  return page.$eval('#report', (report) => ({
    title: report.querySelector('#report-title').textContent,
    colors: report.querySelector('#report-colors').textContent,
    rows: [...report.querySelectorAll('tbody tr')].map((row) => [
      row.cells[0].textContent, row.cells[1].textContent, row.cells[2].textContent,
      row.cells[3].querySelector('strong').textContent,
    ]),
  }));
}

// What a presets document says, in the shape read_preset_list gives, to compare the two.
export function expected_list(document_json) {
  return document_json.presets.map((preset) => ({
    name: preset.name,
    equipped: preset.equipped,
    teams: preset.teams.map((team) => team === null ? null : {
      colors: {
        'Primary colour': String(team.primary), 'Accent colour': String(team.accent),
        'Primary finish': String(team.primary_finish), 'Accent finish': String(team.accent_finish),
      },
      rows: team.items.map((item) => [item.slot, item.product, item.paint, item.team, item.edition].map(String)),
    }),
  }));
}
