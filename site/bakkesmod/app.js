// The local companion page's entry point: wires its buttons, keys and preset cards to the actions.
// Loaded as a module by index.html.
import { connect, copy_text, download, import_preset, refresh, run_action } from './actions.js';
import { wire_list_keys } from './list_keys.js';
import { ui } from './page_elements.js';
import { page_state, render_with } from './page_state.js';
import { render_state } from './page_view.js';
import { fill_card_body } from './preset_cards.js';
import { preset_text } from './preset_text.js';

function start_import() {
  if (page_state().connection === 'connected') run_action('import', import_preset);
}

ui.connect.addEventListener('click', () => run_action('connect', connect));
ui.refresh.addEventListener('click', () => run_action('refresh', refresh));
ui.download.addEventListener('click', () => run_action('download', download));
ui.import_form.addEventListener('submit', (event) => {
  event.preventDefault();
  start_import();
});
// Ctrl+Enter (Cmd+Enter on a Mac) in the text box imports, as the Import button does.
ui.preset_text.addEventListener('keydown', (event) => {
  if (event.key !== 'Enter' || !(event.ctrlKey || event.metaKey) || event.isComposing) return;
  event.preventDefault();
  start_import();
});
ui.report_copy.addEventListener('click', () => {
  if (!page_state().busy) copy_text('report', page_state().report?.text ?? '', 'the import report');
});

// One listener for every card: copy buttons, and building a card's tables as it opens. A click on
// the summary (mouse or keyboard) builds them before the card opens, so the first frame of the open
// card has them; 'toggle' (which does not bubble, so it is caught on the way down) covers a card
// opened any other way.
function fill_card_of(element) {
  const entry = element.closest('li');
  const preset = page_state().presets?.[Number(entry.dataset.index)];
  if (preset) fill_card_body(entry.querySelector('.preset-body'), preset);
}
ui.preset_list.addEventListener('click', (event) => {
  if (event.target.closest('summary')) {
    fill_card_of(event.target);
    return;
  }
  const button = event.target.closest('button.copy');
  const presets = page_state().presets;
  if (!button || !presets) return;
  const entry = button.closest('li');
  const preset = presets[Number(entry.dataset.index)];
  if (preset) copy_text(entry.id, preset_text(preset), 'the preset text of \u201c' + preset.name + '\u201d');
});
wire_list_keys(ui.preset_list, ui.list_keys);
ui.preset_list.addEventListener('toggle', (event) => {
  if (event.target instanceof HTMLDetailsElement && event.target.open) fill_card_of(event.target);
}, true);

render_with(render_state);
