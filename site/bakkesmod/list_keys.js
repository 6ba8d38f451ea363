// The preset list as one stop for the Tab key, however long it is: one control of the list (a card's
// summary or its copy button) can be tabbed to, the arrow keys move between them, and whichever one
// gets the focus becomes that stop. Used by app.js and by the card rendering.

// The control of card `entry` in column 0 (its summary) or 1 (its copy button).
function control_of(entry, column) {
  return column === 0 ? entry.querySelector(':scope > details > summary') : entry.querySelector(':scope > .copy');
}

// Makes `control` the list's one Tab stop.
function make_stop(list, control) {
  const previous = list.querySelector('[tabindex="0"]');
  if (previous === control) return;
  if (previous) previous.tabIndex = -1;
  control.tabIndex = 0;
}

// After the list is rendered with every control at tabindex -1: the first card's summary is the stop.
export function reset_stop(list) {
  const first = list.firstElementChild;
  if (first) control_of(first, 0).tabIndex = 0;
}

const MOVES = {
  ArrowDown: (at, count) => Math.min(at + 1, count - 1),
  ArrowUp: (at) => Math.max(at - 1, 0),
  Home: () => 0,
  End: (at, count) => count - 1,
};

// `hint` tells the keys; it is shown while the keyboard is in the list, read out by its
// aria-describedby otherwise.
export function wire_list_keys(list, hint) {
  list.addEventListener('focusin', (event) => {
    const control = event.target.closest('summary, .copy');
    if (control && list.contains(control)) make_stop(list, control);
    hint.classList.toggle('visually-hidden', !event.target.matches(':focus-visible'));
  });
  list.addEventListener('focusout', (event) => {
    if (!list.contains(event.relatedTarget)) hint.classList.add('visually-hidden');
  });
  list.addEventListener('keydown', (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const control = event.target.closest('summary, .copy');
    if (!control || control !== event.target) return;
    const entry = control.closest('li');
    const column = control.matches('summary') ? 0 : 1;
    let target;
    if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
      target = control_of(entry, event.key === 'ArrowRight' ? 1 : 0);
    } else if (MOVES[event.key]) {
      const entries = list.children;
      const at = Number(entry.dataset.index);
      target = control_of(entries[MOVES[event.key](at, entries.length)], column);
    } else {
      return;
    }
    event.preventDefault();
    make_stop(list, target);
    target.focus();
  });
}
