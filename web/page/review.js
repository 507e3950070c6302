// The review of a played line by the server: the cards that cost tricks.

import { SEAT_NAMES, SYMBOLS, otherSide, rankText, sideName, sideOf } from './cards.js';
import { $, redrawOnChange, showError, showNotice } from './dom.js';
import { dealtCards, state } from './state.js';
import { contractText, resultAndScore, tricksWord } from './values.js';
import { render } from './render.js';
import { goTo } from './moves.js';
import { hiding } from './practice.js';

const BUSY_RETRIES = 5;
let reviewAvailable = false;  // whether the server reviews played deals

export const costOf = (entry) => (entry ? entry.cost : 0);

// The review's entry for each card of the line on the table, as far as the line still is the
// one reviewed; none while the values are hidden for practice.
export function reviewedCards() {
  const review = state.review;
  if (!review || hiding() || review.deal !== state.deal || review.trumps !== state.trumps || review.declarer !== state.declarer)
    return [];
  const cards = [];
  for (let i = 0; i < review.cards.length && state.line[i] === review.cards[i].card; ++i) cards.push(review.cards[i]);
  return cards;
}

// The cards that cost tricks, by side; a click goes to the position where each was played.
export function renderReview() {
  const reviewed = reviewedCards();
  $('review-button').hidden = !reviewAvailable || state.line.length === 0 || hiding();
  $('review').hidden = reviewed.length === 0;
  if (!reviewed.length) return;
  const claim = state.review.claim && reviewed.length === state.review.cards.length ? state.review.claim : null;
  redrawOnChange($('costly'), [state.declarer, state.review.start, claim, reviewed], () => drawReview(reviewed, claim));
}

function drawReview(reviewed, claim) {
  $('review-start').textContent = `At the start the declarer's side takes ${tricksWord(state.review.start)}` +
    ` double dummy; after card ${reviewed.length}, ${tricksWord(reviewed[reviewed.length - 1].declarer_tricks)}.` +
    (claim ? ` The claim of ${tricksWord(claim.tricks)} against ${claim.declarer_tricks} double dummy.` : '');
  const whole = reviewed.length === dealtCards();
  const played = claim ? claim.tricks : whole ? reviewed[reviewed.length - 1].declarer_tricks : null;
  if (state.level && played !== null)
    $('review-start').textContent += ` ${contractText()} by ${SEAT_NAMES[state.declarer]}: played, ` +
      `${resultAndScore(played)}; double dummy from the start, ${resultAndScore(state.review.start)}.`;
  const costly = $('costly');
  costly.replaceChildren();
  const declarerSide = sideOf(state.declarer);
  for (const side of [declarerSide, otherSide(declarerSide)]) {
    const heading = document.createElement('p');
    heading.className = 'costly-side';
    heading.textContent = `${side === declarerSide ? 'Declarer' : 'Defence'}, ${sideName(side)}:`;
    costly.append(heading);
    const list = document.createElement('ul');
    list.className = 'costly-list';
    reviewed.forEach((entry, index) => {
      if (!entry.cost || sideOf(entry.seat) !== side) return;
      const item = document.createElement('li');
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.reviewIndex = index;
      button.textContent = `Trick ${Math.floor(index / 4) + 1}: ${entry.seat} ` +
        `${SYMBOLS[entry.card[0]]}${rankText(entry.card[1])} cost ${tricksWord(entry.cost)}`;
      button.addEventListener('click', () => goTo(index));
      item.append(button);
      list.append(item);
    });
    if (!list.children.length) heading.append(' no card cost a trick');
    else costly.append(list);
  }
}

// Whether this server reviews played deals: an empty request is refused by a server that does,
// and not found by one that does not.
export async function probeReview() {
  try {
    const response = await fetch('/api/review', { method: 'POST', headers: { 'Content-Type': 'application/json' },
                                                  body: '{}' });
    reviewAvailable = response.status !== 404 && response.status !== 405;
  } catch (ignored) {
    reviewAvailable = false;
  }
  render();
}

// Asks the server for the double-dummy cost of every card of the line on the table.
export async function reviewLine() {
  if (!reviewAvailable || !state.line.length) return;
  const request = { deal: state.deal, trumps: state.trumps, declarer: state.declarer, played: state.line };
  const claim = state.claim;
  if (claim && claim.deal === state.deal && JSON.stringify(claim.line) === JSON.stringify(state.line))
    request.claim = claim.tricks;
  const button = $('review-button');
  button.disabled = true;
  try {
    // A busy server (its solves all taken, the table's among them) is asked again shortly.
    const ask = async () => {
      for (let attempt = 0; ; ++attempt) {
        const response = await fetch('/api/review', {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(request),
        });
        if (response.status !== 503 || attempt === BUSY_RETRIES) return response;
        await new Promise((resolve) => { setTimeout(resolve, 250 * (attempt + 1)); });
      }
    };
    let response = await ask();
    let reply = await response.json();
    if (!response.ok && 'claim' in request) {
      // A claim the position cannot give leaves the review of the cards themselves.
      showNotice(`The board's claim is not reviewed: ${reply.error}`);
      delete request.claim;
      response = await ask();
      reply = await response.json();
    }
    if (!response.ok) {
      showError('The review failed: ' + reply.error);
      return;
    }
    const review = reply.review || reply;  // the batch tool's records wrap it; the API does not
    state.review = { deal: request.deal, trumps: request.trumps, declarer: request.declarer,
                     start: review.start, cards: review.cards, claim: review.claim || null };
    render();
  } catch (error) {
    showError('The review failed: ' + error.message);
  } finally {
    button.disabled = false;
  }
}
