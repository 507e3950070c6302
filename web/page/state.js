// The position on the table, shared by the page's modules.

import { replay } from './play.js';

// The position on the table: the deal and the line of cards, of which the first `at` are
// played and the rest can be redone; with the values of the last solve of it.
export const state = {
  deal: null, hands: null, trumps: 'S', declarer: 'S', level: '', line: [], at: 0,
  doubled: '', board: 1, dealer: null, vulnerable: null, players: {},
  values: null, overall: null, best: new Set(), settled: false, failed: '',
  review: null,  // the server's review of a line: {deal, trumps, declarer, start, cards, claim}
  claim: null,   // a loaded board's claim: {deal, line, tricks}, the declarer's tricks in all
};

export const played = () => state.line.slice(0, state.at);
export const shownPosition = () => replay(state.hands, state.trumps, state.declarer, played());
