// Seats, suits, ranks and their names; the board's vulnerability and the doublings.

export const SEATS = ['N', 'E', 'S', 'W'];
export const SEAT_NAMES = { N: 'North', E: 'East', S: 'South', W: 'West' };
export const SUITS = ['S', 'H', 'D', 'C'];
export const SUIT_NAMES = { S: 'spades', H: 'hearts', D: 'diamonds', C: 'clubs' };
export const STRAIN_NAMES = { ...SUIT_NAMES, N: 'no trumps' };
export const SYMBOLS = { S: '♠', H: '♥', D: '♦', C: '♣', N: 'NT' };
export const RANKS = 'AKQJT98765432';
export const DOUBLINGS = ['', 'X', 'XX'];  // by the number of doubles
const RANK_NAMES = {
  A: 'ace', K: 'king', Q: 'queen', J: 'jack', T: 'ten', 9: 'nine', 8: 'eight', 7: 'seven',
  6: 'six', 5: 'five', 4: 'four', 3: 'three', 2: 'two',
};
export const ALL_CARDS = SUITS.flatMap((suit) => [...RANKS].map((rank) => suit + rank));
// Where each seat sits, clockwise from the bottom of the table.
export const PLACES = ['bottom', 'left', 'top', 'right'];
// The vulnerability of boards 1 to 16; it repeats every 16 boards.
export const VULNERABLE = ['None', 'NS', 'EW', 'Both', 'NS', 'EW', 'Both', 'None',
  'EW', 'Both', 'None', 'NS', 'Both', 'None', 'NS', 'EW'];

export const next = (seat, steps = 1) => SEATS[(SEATS.indexOf(seat) + steps) % 4];
export const sideOf = (seat) => (seat === 'N' || seat === 'S' ? 'NS' : 'EW');
export const otherSide = (side) => (side === 'NS' ? 'EW' : 'NS');
export const sideName = (side) => (side === 'NS' ? 'N/S' : 'E/W');
export const isRed = (suit) => suit === 'H' || suit === 'D';
export const rankOrder = (card) => RANKS.indexOf(card[1]);
export const cardOrder = (card) => SUITS.indexOf(card[0]) * 13 + rankOrder(card);
export const cardWords = (card) => `${RANK_NAMES[card[1]]} of ${SUIT_NAMES[card[0]]}`;
export const rankText = (rank) => (rank === 'T' ? '10' : rank);
// A card's name as it is shown, then in words: "10 ♥, ten of hearts".
export const cardName = (card) => `${rankText(card[1])} ${SYMBOLS[card[0]]}, ${cardWords(card)}`;
