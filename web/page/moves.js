// Moves through the play, new deals and new settings.

import { SEATS } from './cards.js';
import { $, showError, showNotice } from './dom.js';
import { cardOfText, dealOfHands, dealOfText } from './deals.js';
import { refusalOf, replay } from './play.js';
import { claimHolds, played, shownPosition, state } from './state.js';
import { changed } from './solve.js';
import { renderAuction } from './files.js';
import { forgetKeptLink } from './links.js';

// A line that did not stand with new trumps or declarer, with the old ones.
let setAside = null;

// A move through the play; what was said about the position before it is done with.
export function goTo(at) {
  forgetKeptLink();
  state.at = Math.max(0, Math.min(at, state.line.length));
  showNotice('');
  $('link-box').hidden = true;
  changed();
}

// Plays `card` if the seat to play may; a card other than the next one to redo starts a new line.
export function play(card) {
  const why = claimHolds() ? 'the play ended in a claim; undo to play on' : refusalOf(shownPosition(), card);
  if (why) return why;
  if (state.line[state.at] !== card) state.line = [...played(), card];
  goTo(state.at + 1);
  return '';
}

export const undo = () => state.at > 0 && goTo(state.at - 1);
export const redo = () => state.at < state.line.length && goTo(state.at + 1);
// At a trick's start, back to the start of the trick before.
export const trickStart = () => state.at > 0 && goTo(state.at % 4 === 0 ? state.at - 4 : state.at - (state.at % 4));

export function playTyped(text) {
  const card = cardOfText(text);
  const why = card ? play(card) : 'no card: a suit letter then a rank, as S5 or h10';
  showError(why ? `Invalid play: ${text.trim() || '(nothing)'}: ${why}` : '');
  return !why;
}

// Keeps as much of the line as stands with new trumps or a new declarer, and says where it
// stops standing. The line set aside comes back when its trumps and declarer do.
export function keepLine(change, before, what) {
  const aside = setAside;
  setAside = null;
  const untouched = aside && aside.deal === state.deal && state.line.every((card, i) => aside.line[i] === card);
  if (untouched && aside.trumps === state.trumps && aside.declarer === state.declarer) {
    Object.assign(state, { line: aside.line, at: aside.at });
    showNotice(`With ${change} again, the play set aside is back.`);
    return;
  }
  const whole = replay(state.hands, state.trumps, state.declarer, state.line);
  if (whole.stands === state.line.length) {
    showNotice('');
    return;
  }
  setAside = { deal: state.deal, ...before, line: state.line, at: state.at };
  const card = state.line[whole.stands];
  const dropped = state.line.length - whole.stands;
  showNotice(`With ${change}, the play stands for ${whole.stands} card${whole.stands === 1 ? '' : 's'}: ` +
    `card ${whole.stands + 1}, ${card}, cannot be played (${whole.why}), so it and the ` +
    `${dropped - 1} after it are set aside until the ${what} is put back.`);
  state.line = state.line.slice(0, whole.stands);
  state.at = Math.min(state.at, whole.stands);
}

// A new deal on the table with its settings; `play` is a line of cards to keep as far as it
// stands, `at` how many of them are played.
export function setDeal(dealt, settings, line = [], at = 0, origin = 'the play') {
  forgetKeptLink();
  Object.assign(state, { deal: dealt.deal, hands: dealt.hands, line, at, revealed: false, auction: [], event: '' },
                settings);
  $('deal-text').value = dealt.deal;
  $('trumps').value = state.trumps;
  $('declarer').value = state.declarer;
  $('level').value = state.level;
  $('doubled').value = state.doubled;
  renderAuction(null);
  $('board').value = state.board;
  showError('');
  const whole = replay(state.hands, state.trumps, state.declarer, line);
  if (whole.stands < line.length) {
    showNotice(`${origin} stops after ${whole.stands} cards: ${line[whole.stands]} cannot be played (${whole.why}).`);
    state.line = line.slice(0, whole.stands);
    state.at = Math.min(at, whole.stands);
  } else {
    showNotice('');
  }
  changed();
}

// The deal the form describes: the deal field, or else the four hands.
export function dealFromForm() {
  const hands = {};
  for (const seat of SEATS) hands[seat] = $('hand-' + seat).value;
  if ($('hands-entry').open && SEATS.some((seat) => hands[seat].trim())) return dealOfHands(hands);
  return dealOfText($('deal-text').value);
}

export const formSettings = () => ({ trumps: $('trumps').value, declarer: $('declarer').value, level: $('level').value,
                              doubled: $('doubled').value, board: boardNumber(), dealer: null,
                              vulnerable: null, players: {} });

export function boardNumber() {
  const board = Math.trunc(Number($('board').value));
  return Number.isFinite(board) && board >= 1 ? board : 1;
}
