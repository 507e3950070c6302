// Play against the solver: the seats it plays pick a best card, at random among equal ones by
// a seeded choice, at the pace chosen; and the claim that ends the play with what the side to
// play takes double dummy.

import { SEAT_NAMES, next, sideName, sideOf } from './cards.js';
import { $, showError, showNotice } from './dom.js';
import { claimHolds, played, shownPosition, state } from './state.js';
import { rangeText, tricksOf, tricksWord } from './values.js';
import { changed } from './solve.js';
import { reviewLine } from './review.js';
import { play } from './moves.js';

let moveTimer = 0;
let shownAt = 0;  // when the position on the table was first shown

// The seats the solver plays under "Solver plays".
function solverSeats() {
  const choice = $('solver-seats').value;
  const dummy = next(state.declarer, 2);
  if (choice === 'declarer') return [state.declarer, dummy];
  if (choice === 'defenders') return [next(state.declarer), next(state.declarer, 3)];
  return [];
}

// A 32-bit hash of the text (FNV-1a), then a generator of it (mulberry32): the same seed and
// position give the same card.
function seededIndex(text, count) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; ++i) hash = Math.imul(hash ^ text.charCodeAt(i), 0x01000193);
  let t = (hash + 0x6d2b79f5) >>> 0;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return (((t ^ (t >>> 14)) >>> 0) % count);
}

// The best card the solver picks for the position shown: one of the best, by the seed.
export function solverCard() {
  const best = [...state.best].sort();
  if (!best.length) return null;
  const seed = $('seed').value || '0';
  return best[seededIndex(`${seed} ${state.deal} ${state.trumps} ${played().join(',')}`, best.length)];
}

// The position changed: a move of the solver's still waiting is dropped.
export function cancelSolverMove() {
  clearTimeout(moveTimer);
  moveTimer = 0;
  shownAt = performance.now();
}

// Once the values of the position shown have settled: the solver plays its seat's card, at the
// pace chosen counted from when the position was shown. It plays only at the end of the line,
// so that a line to redo (a loaded board's play) is stepped through as it is.
export function solverMove() {
  clearTimeout(moveTimer);
  const pos = shownPosition();
  if (!state.settled || pos.seatToPlay === null || claimHolds() || state.at !== state.line.length ||
      !solverSeats().includes(pos.seatToPlay))
    return;
  const card = solverCard();
  if (!card) return;
  const wait = Math.max(0, Number($('pace').value) - (performance.now() - shownAt));
  moveTimer = setTimeout(() => {
    moveTimer = 0;
    if (state.settled && solverCard() === card) play(card);
  }, wait);
}

// Ends the play with the tricks the side to play takes from here double dummy.
export function claim() {
  const pos = shownPosition();
  if (pos.seatToPlay === null || !state.settled || typeof state.overall !== 'number') return;
  const side = sideOf(pos.seatToPlay);
  const declarerTricks = tricksOf(state.overall, pos, sideOf(state.declarer))[0];
  state.line = played();
  state.claim = { deal: state.deal, trumps: state.trumps, declarer: state.declarer, line: state.line,
                  tricks: declarerTricks };
  showError('');
  showNotice(`${SEAT_NAMES[pos.seatToPlay]} claims: ${sideName(side)} take ` +
    `${rangeText(tricksOf(state.overall, pos, null))} of the ${tricksWord(pos.tricksLeft)} left, ` +
    `the declarer's side ${tricksWord(declarerTricks)} in all.`);
  changed();
  reviewLine();
}

export function renderClaim() {
  $('claim').disabled = shownPosition().seatToPlay === null || claimHolds() || !state.settled;
}
