// A preset of GET /presets written as the text that POST /import reads: the recipe of docs/api.md
// ("From a preset to an import text"). Its JavaScript example there is this module's code, word for
// word, and a test holds the two together; the page's "Copy as preset text" uses nothing else, and
// its check of a typed text (preset_check.js) keeps a name by the same cleaned_name.

// The name as the plugin keeps it, before its cut to 32 bytes: without control characters (a line
// break in a name would end the line) and without the spaces at both ends.
export function cleaned_name(name) {
  return [...name].filter((c) => c >= ' ' && c !== '\x7f').join('').replace(/^ +| +$/g, '');
}

export function preset_text(preset) {
  // The plugin refuses a name left empty.
  const name = cleaned_name(preset.name) || 'Imported preset';
  const colors = [];
  const items = [];
  preset.teams.forEach((loadout, team) => {
    if (loadout === null) return;
    colors.push(`color ${team} ${loadout.primary} ${loadout.accent}`);
    for (const item of loadout.items) {
      const ids = [item.product, item.paint, item.team, item.edition];
      if (item.slot >= 0 && item.slot <= 63 && ids.every((id) => id >= 0 && id <= 999999)) {
        items.push(`item ${team} ${item.slot} ${ids.join(' ')}`);
      }
    }
  });
  return [`name ${name}`, ...colors, ...items.slice(0, 64)].join('\n') + '\n';
}
