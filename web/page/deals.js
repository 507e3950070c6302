// Deals as typed, pasted or dealt at random: four hands, or why they are no deal.

import { ALL_CARDS, RANKS, SEATS, SEAT_NAMES, SUITS, cardOrder, next } from './cards.js';

// A ten may be written 10 or T.
const tensAsT = (text) => text.replace(/10/g, 'T');

// A card typed as in the console: suit letter, then rank, either case; "S10" for the ten.
export function cardOfText(text) {
  const card = tensAsT(text.trim()).slice(0, 2).toUpperCase();
  return /^[SHDC][AKQJT2-9]$/.test(card) ? card : null;
}

export const listed = (items) => (items.length < 2 ? items.join('') :
  items.slice(0, -1).join(', ') + ' and ' + items[items.length - 1]);

// The deal of four hand texts by seat (spades.hearts.diamonds.clubs, "-" or nothing for a hand
// not given): {hands, deal} with the deal string North first, or {error}. One hand not given
// is the 13 cards the other three leave. Four hands of the same size under 13 are an ending.
export function dealOfHands(texts) {
  const hands = {};
  const missing = [];
  const holders = new Map();
  for (const seat of SEATS) {
    const text = tensAsT((texts[seat] || '').trim());
    if (text === '' || text === '-') {
      missing.push(seat);
      continue;
    }
    const groups = text.toUpperCase().split('.').map((group) => (group === '-' ? '' : group));
    const bad = groups.length !== 4 || groups.some((group) => [...group].some((rank) => !RANKS.includes(rank)));
    if (bad) return { error: `bad deal: ${SEAT_NAMES[seat]}'s hand "${texts[seat].trim()}" is not ` +
                              'spades.hearts.diamonds.clubs in rank letters' };
    const cards = groups.flatMap((group, s) => [...group].map((rank) => SUITS[s] + rank));
    hands[seat] = cards;
    for (const card of cards) holders.set(card, [...(holders.get(card) || []), seat]);
  }
  // Without a hand of 13 cards or a hand to fill in, the size most hands hold: an ending's.
  const sizes = SEATS.filter((seat) => hands[seat]).map((seat) => hands[seat].length);
  const count = (size) => sizes.filter((other) => other === size).length;
  const ending = !missing.length && !sizes.includes(13) && sizes.some((size) => size > 0);
  const size = ending ? sizes.reduce((best, other) => (count(other) > count(best) ? other : best)) : 13;
  const sizeSeat = SEATS.find((seat) => hands[seat] && hands[seat].length === size);
  const absent = ALL_CARDS.filter((card) => !holders.has(card));
  const noHandHolds = absent.length && !ending ? `; no hand holds ${listed(absent.slice(0, 4))}` +
    (absent.length > 4 ? ` and ${absent.length - 4} more` : '') : '';
  for (const [card, seats] of holders) {
    if (seats.length < 2) continue;
    const who = seats.every((seat) => seat === seats[0]) ? `${SEAT_NAMES[seats[0]]} holds ${card} twice`
      : `${card} is held by both ${listed([...new Set(seats)].map((seat) => SEAT_NAMES[seat]))}`;
    return { error: `bad deal: ${who}` + (missing.length ? '' : noHandHolds) };
  }
  if (missing.length > 1)
    return { error: `bad deal: ${listed(missing.map((seat) => SEAT_NAMES[seat]))} are not given; ` +
                    'give at least three hands' };
  for (const seat of SEATS) {
    const held = hands[seat] && hands[seat].length;
    if (held === undefined || held === size) continue;
    const holds = `bad deal: ${SEAT_NAMES[seat]} holds ${held} card${held === 1 ? '' : 's'}`;
    if (!ending) return { error: `${holds}, not 13` + (missing.length ? '' : noHandHolds) };
    if (held > 13) return { error: `${holds}, more than 13` };
    if (held === 0) return { error: `bad deal: ${SEAT_NAMES[seat]} holds no cards` };
    return { error: `${holds}, ${SEAT_NAMES[sizeSeat]} ${size}: every hand holds as many cards` };
  }
  if (missing.length) hands[missing[0]] = absent;
  for (const seat of SEATS) hands[seat].sort((a, b) => cardOrder(a) - cardOrder(b));
  const deal = 'N:' + SEATS.map((seat) => SUITS.map((suit) =>
    hands[seat].filter((card) => card[0] === suit).map((card) => card[1]).join('')).join('.')).join(' ');
  return { hands, deal };
}

// A deal as typed or pasted: "N:h h h h" (or E:, S:, W: for the first hand), the hands alone
// from North, or a PBN tag [Deal "N:..."].
export function dealOfText(text) {
  let rest = text.trim();
  const tag = /^\[\s*Deal\s+"([^"]*)"\s*\]$/i.exec(rest);
  if (tag) rest = tag[1].trim();
  if (rest === '') return { error: 'bad deal: the deal is empty; give four hands as N:AKQ.JT9.876.5432 ...' };
  let first = 'N';
  const prefix = /^([NESW])\s*:\s*/i.exec(rest);
  if (prefix) {
    first = prefix[1].toUpperCase();
    rest = rest.slice(prefix[0].length);
  }
  const words = rest.split(/\s+/).filter(Boolean);
  if (words.length !== 4)
    return { error: `bad deal: a deal holds four hands ("-" for one not given), this one ${words.length}` };
  const texts = {};
  words.forEach((word, i) => { texts[next(first, i)] = word; });
  return dealOfHands(texts);
}

export function randomDeal() {
  const cards = [...ALL_CARDS];
  for (let i = cards.length - 1; i > 0; --i) {
    const j = Math.floor(Math.random() * (i + 1));
    [cards[i], cards[j]] = [cards[j], cards[i]];
  }
  const hands = {};
  SEATS.forEach((seat, i) => {
    const hand = cards.slice(i * 13, i * 13 + 13);
    hands[seat] = SUITS.map((suit) => hand.filter((card) => card[0] === suit).map((card) => card[1]).join('')).join('.');
  });
  return dealOfHands(hands);
}
