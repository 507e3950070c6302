// The solver's values as the page shows them: whose tricks, results and scores.

import { DOUBLINGS, SYMBOLS, otherSide, sideName, sideOf } from './cards.js';
import { $ } from './dom.js';
import { boardVulnerable, state } from './state.js';
import { contractScore } from './scoring.js';

// The view chosen under Values: whose tricks a number counts.
function valueSide() {
  const view = $('values-view').value;
  if (view === 'to-play') return null;
  return view === 'defenders' ? otherSide(sideOf(state.declarer)) : sideOf(state.declarer);
}

// A value of the server's (the side to play's tricks from now on, a number or {low, high}) as
// the whole deal's tricks of `side`, both ends of a range.
export function tricksOf(value, pos, side) {
  const [low, high] = typeof value === 'number' ? [value, value] : [value.low, value.high];
  if (!side) return [low, high];
  if (sideOf(pos.seatToPlay) === side) return [pos.won[side] + low, pos.won[side] + high];
  return [pos.won[side] + pos.tricksLeft - high, pos.won[side] + pos.tricksLeft - low];
}

export const tricksWord = (count) => `${count} trick${count === 1 ? '' : 's'}`;

export const rangeText = ([low, high], joiner = '–') => (low === high ? String(low) : `${low}${joiner}${high}`);

// The contract's result for the declarer's tricks: "=", "+1", "−2"; empty without a level.
function resultText(tricks) {
  if (!state.level) return '';
  const over = tricks - 6 - Number(state.level);
  return over === 0 ? '=' : over > 0 ? `+${over}` : `−${-over}`;
}

// The contract as written: level, strain and X or XX when doubled.
export const contractText = () => `${state.level}${SYMBOLS[state.trumps]}${state.level ? state.doubled : ''}`;

const resultWords = (tricks) => {
  const over = tricks - 6 - Number(state.level);
  return over >= 0 ? `makes${over ? ' +' + over : ''}` : `down ${-over}`;
};


// The declarer's score for `tricks` under the board's vulnerability: "+620", "−200".
function scoreText(tricks) {
  const vulnerable = boardVulnerable();
  const score = contractScore(Number(state.level), state.trumps, DOUBLINGS.indexOf(state.doubled),
                              vulnerable === 'Both' || vulnerable === sideOf(state.declarer), tricks);
  return score >= 0 ? `+${score}` : `−${-score}`;
}

// The result of the contract with its score: "makes +1, +650".
export const resultAndScore = (tricks) => `${resultWords(tricks)}, ${scoreText(tricks)}`;

// A value as its badge, its accessible words and its title's words.
export function describe(value, pos) {
  const side = valueSide();
  const tricks = tricksOf(value, pos, side);
  const declarerTricks = tricksOf(value, pos, sideOf(state.declarer));
  const settled = tricks[0] === tricks[1];
  const result = state.level && declarerTricks[0] === declarerTricks[1] ? resultText(declarerTricks[0]) : '';
  const badge = $('values-view').value === 'result' && state.level
    ? (result || rangeText(declarerTricks.map(resultText), ' to ')) : rangeText(tricks);
  let words = `${rangeText(tricks, ' to ')} tricks`;
  if (result) words += `, ${resultWords(declarerTricks[0])}`;
  const whose = side ? `for ${sideName(side)}` : `for ${sideName(sideOf(pos.seatToPlay))} from now on`;
  return { badge, words, title: `${rangeText(tricks, ' to ')} tricks ${whose}`, settled };
}
