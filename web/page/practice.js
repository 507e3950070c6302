// Single-dummy practice: the hands a player at the table would not see, and the solver's
// values, hidden until the end of the play or until revealed.

import { SEATS, next } from './cards.js';
import { $ } from './dom.js';
import { claimHolds, shownPosition, state } from './state.js';

// The seats whose hands are shown under "Hands shown": all four, the declarer and dummy, or the
// opening leader and dummy.
export function shownSeats() {
  const view = $('hands-view').value;
  const dummy = next(state.declarer, 2);
  if (view === 'declarer') return [state.declarer, dummy];
  if (view === 'defender') return [next(state.declarer), dummy];
  return SEATS;
}

const practising = () => $('hands-view').value !== 'all';

// Whether hands and values are hidden now: while practising, until the play ends (all cards
// played or a claim) or the player reveals them.
export function hiding() {
  if (!practising() || state.revealed) return false;
  return shownPosition().seatToPlay !== null && !claimHolds();
}

export const concealed = (seat) => hiding() && !shownSeats().includes(seat);

// The seats the solver should play for a view chosen while it plays none: the hands hidden.
export function solverSeatsFor(view) {
  return view === 'declarer' ? 'defenders' : view === 'defender' ? 'declarer' : '';
}

export function renderPractice() {
  const hidden = hiding();
  $('reveal').hidden = !practising() || shownPosition().seatToPlay === null || claimHolds();
  $('reveal').textContent = state.revealed ? 'Hide again' : 'Reveal';
  document.querySelector('.panel.par').classList.toggle('concealed', hidden);
  $('table-hidden').hidden = !hidden;
}
