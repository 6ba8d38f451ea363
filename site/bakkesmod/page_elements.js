// The companion page's elements, each looked up once. Modules run after the document is parsed, so
// every element named here exists; the other modules use these handles and never search by id.
const by_id = (id) => document.getElementById(id);

export const ui = {
  connect: by_id('connect'),
  connection_state: by_id('connection-state'),
  connection_message: by_id('connection-message'),
  summary: by_id('summary'),
  summary_game: by_id('summary-game'),
  summary_count: by_id('summary-count'),
  summary_equipped: by_id('summary-equipped'),
  summary_read: by_id('summary-read'),
  presets: by_id('presets'),
  refresh: by_id('refresh'),
  download: by_id('download'),
  presets_message: by_id('presets-message'),
  presets_stale: by_id('presets-stale'),
  presets_empty: by_id('presets-empty'),
  list_keys: by_id('list-keys'),
  preset_list: by_id('preset-list'),
  import_form: by_id('import-form'),
  preset_text: by_id('preset-text'),
  import_button: by_id('import-button'),
  import_reason: by_id('import-reason'),
  import_message: by_id('import-message'),
  report: by_id('report'),
  report_title: by_id('report-title'),
  report_copy: by_id('report-copy'),
  report_colors: by_id('report-colors'),
  report_rows: by_id('report-items').tBodies[0],
  announce: by_id('announce'),
};

// The buttons that call the plugin, and those that are only marked while an action runs.
export const plugin_buttons = [ui.refresh, ui.download, ui.import_button];
export const action_buttons = [ui.connect, ...plugin_buttons, ui.report_copy];

// One element with its text and class.
export function node(tag, text, class_name) {
  const element = document.createElement(tag);
  if (text !== undefined) element.textContent = String(text);
  if (class_name) element.className = class_name;
  return element;
}
