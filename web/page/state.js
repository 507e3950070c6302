// The position on the table, shared by the page's modules.

import { VULNERABLE } from './cards.js';
import { replay } from './play.js';

// The position on the table: the deal and the line of cards, of which the first `at` are
// played and the rest can be redone; with the values of the last solve of it.
export const state = {
  deal: null, hands: null, trumps: 'S', declarer: 'S', level: '', line: [], at: 0,
  doubled: '', board: 1, dealer: null, vulnerable: null, players: {}, auction: [], event: '',
  values: null, overall: null, best: new Set(), settled: false, failed: '',
  review: null,  // the server's review of a line: {deal, trumps, declarer, start, cards, claim}
  // A claim that ends the line: {deal, trumps, declarer, line, tricks}, the declarer's tricks in all.
  claim: null,
  revealed: false,  // the hands and values hidden for practice are shown
};

export const played = () => state.line.slice(0, state.at);
// The board's vulnerable sides, None, NS, EW or Both: its file's, or by its number.
export const boardVulnerable = () => state.vulnerable || VULNERABLE[(state.board - 1) % 16];
// The cards dealt: 52, or an ending's fewer.
export const dealtCards = () => Object.values(state.hands).reduce((total, hand) => total + hand.length, 0);
export const shownPosition = () => replay(state.hands, state.trumps, state.declarer, played());

// Whether the play on the table ended in a claim: the claim's line is the one played, whole.
export function claimHolds() {
  const claim = state.claim;
  return Boolean(claim) && claim.deal === state.deal && claim.trumps === state.trumps &&
    claim.declarer === state.declarer && state.at === state.line.length &&
    claim.line.length === state.at && claim.line.every((card, i) => state.line[i] === card);
}
