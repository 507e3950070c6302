// The rules of the play: who wins a trick, which card the seat to play may play, and the
// position after a line of cards.

import { SEATS, SEAT_NAMES, next, rankOrder, sideOf } from './cards.js';

function trickWinner(trick, trumps) {
  let best = trick[0];
  for (const entry of trick.slice(1)) {
    const beats = entry.card[0] === best.card[0] ? rankOrder(entry.card) < rankOrder(best.card)
      : entry.card[0] === trumps;
    if (beats) best = entry;
  }
  return best.seat;
}

// Why the seat to play may not play `card` in the position `pos`, empty when it may.
export function refusalOf(pos, card) {
  const seat = pos.seatToPlay;
  if (seat === null) return 'the deal is over';
  if (pos.gone.has(card)) return `${card} has been played already`;
  if (pos.holder[card] !== seat) return `${card} is not in ${SEAT_NAMES[seat]}'s hand`;
  const led = pos.trick.length ? pos.trick[0].card[0] : null;
  if (led && card[0] !== led && pos.hands[seat].some((held) => held[0] === led && !pos.gone.has(held)))
    return `${SEAT_NAMES[seat]} must follow suit`;
  return '';
}

// The position after playing `cards` from the start, as far as they can be played in turn:
// the completed tricks, the trick in progress, the tricks won and the seat to play. `stands`
// counts the cards that could be played; `why` says why the next one could not.
export function replay(hands, trumps, declarer, cards) {
  const holder = {};
  for (const seat of SEATS) for (const card of hands[seat]) holder[card] = seat;
  // 52 cards, or an ending's fewer.
  const dealt = SEATS.reduce((total, seat) => total + hands[seat].length, 0);
  const pos = { hands, holder, gone: new Set(), tricks: [], trick: [], won: { NS: 0, EW: 0 },
                seatToPlay: next(declarer), stands: 0, why: '' };
  for (const card of cards) {
    const why = refusalOf(pos, card);
    if (why) {
      pos.why = why;
      break;
    }
    pos.gone.add(card);
    pos.trick.push({ seat: pos.seatToPlay, card });
    pos.stands += 1;
    if (pos.trick.length === 4) {
      const winner = trickWinner(pos.trick, trumps);
      pos.tricks.push({ cards: pos.trick, winner });
      pos.won[sideOf(winner)] += 1;
      pos.trick = [];
      pos.seatToPlay = pos.stands === dealt ? null : winner;
    } else {
      pos.seatToPlay = next(pos.seatToPlay);
    }
  }
  pos.tricksLeft = dealt / 4 - pos.tricks.length;
  return pos;
}
