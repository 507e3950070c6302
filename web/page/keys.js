// The keyboard: cards typed as at the console's prompt and the keys that move through the play.

import { RANKS } from './cards.js';
import { goTo, playTyped, redo, trickStart, undo } from './moves.js';
import { fileLoaded, stepBoard } from './files.js';

let typed = '';  // keys typed outside the input fields, towards a card

export function onKey(event) {
  const target = event.target;
  if (target.closest('input, select, textarea, summary') || event.ctrlKey || event.metaKey || event.altKey) return;
  // The arrows and Home scroll the page, so they move through the play only with focus on the table.
  const tableKeys = { ArrowLeft: undo, ArrowRight: redo, ArrowUp: trickStart, Home: () => goTo(0) };
  const action = event.key === 'Backspace' ? undo : target.closest('#felt') ? tableKeys[event.key] : undefined;
  if (action) {
    event.preventDefault();
    typed = '';
    action();
    return;
  }
  // The boards of a loaded file: PageDown and PageUp, or N and P where no card is being typed
  // (neither is a suit letter).
  const boardStep = { PageDown: 1, PageUp: -1, n: 1, N: 1, p: -1, P: -1 }[event.key];
  if (boardStep && fileLoaded() && (event.key.length > 1 || typed === '')) {
    event.preventDefault();
    typed = '';
    stepBoard(boardStep);
    return;
  }
  if (event.key.length !== 1) return;
  const key = event.key.toUpperCase();
  if (typed === 'S1' || typed === 'H1' || typed === 'D1' || typed === 'C1') {
    if (key === '0') playTyped(typed + key);
    typed = '';
  } else if (typed === '' ? 'SHDC'.includes(key) : RANKS.includes(key) || key === '1') {
    typed += key;
    if (typed.length === 2 && key !== '1') {
      playTyped(typed);
      typed = '';
    }
  } else {
    typed = 'SHDC'.includes(key) ? key : '';
  }
}
