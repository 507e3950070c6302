// Drawing the position: the hands, the trick, the status, the trick history and the play's
// buttons.

import { PLACES, RANKS, SEATS, SEAT_NAMES, SUITS, SUIT_NAMES, SYMBOLS, cardName, cardWords,
  isRed, next, rankOrder, rankText, sideName, sideOf } from './cards.js';
import { $, redrawOnChange } from './dom.js';
import { refusalOf, replay } from './play.js';
import { boardVulnerable, claimHolds, shownPosition, state } from './state.js';
import { contractText, describe, rangeText, resultAndScore, tricksOf, tricksWord } from './values.js';
import { costOf, renderReview, reviewedCards } from './review.js';
import { updateAddress } from './links.js';
import { goTo } from './moves.js';
import { concealed, hiding, renderPractice } from './practice.js';
import { renderClaim } from './solver_play.js';
import { keepTableCurrent } from './table.js';

const POINTS = { A: 4, K: 3, Q: 2, J: 1 };
const highCardPoints = (cards) => cards.reduce((sum, card) => sum + (POINTS[card[1]] || 0), 0);

// The board's dealer, by its number unless its file says.
const boardDealer = () => state.dealer || SEATS[(state.board - 1) % 4];

function cardElement(card, tag) {
  const element = document.createElement(tag);
  element.className = 'card' + (isRed(card[0]) ? ' red' : '');
  element.dataset.card = card;
  const rank = document.createElement('span');
  rank.className = 'rank';
  rank.textContent = rankText(card[1]);
  const pip = document.createElement('span');
  pip.className = 'pip';
  pip.textContent = SYMBOLS[card[0]];
  rank.setAttribute('aria-hidden', 'true');
  pip.setAttribute('aria-hidden', 'true');
  element.append(rank, pip);
  element.setAttribute('aria-label', cardName(card));
  return element;
}

// The seat at the bottom of the table, then clockwise.
function placeSeats() {
  const chosen = $('bottom-seat').value;
  const bottom = chosen === 'declarer' ? state.declarer : chosen;
  SEATS.forEach((seat) => {
    const place = PLACES[(SEATS.indexOf(seat) - SEATS.indexOf(bottom) + 4) % 4];
    $('seat-' + seat).dataset.place = place;
    document.querySelector(`#trick .slot[data-seat=${seat}]`).dataset.place = place;
  });
}

// Runs of cards in one hand and suit that play alike: no card of another hand between them
// but those of completed tricks, and the same value. Each run gets one badge.
function runsOf(cards, pos, values) {
  const gone = new Set(pos.tricks.flatMap((trick) => trick.cards.map((entry) => entry.card)));
  const runs = [];
  let previous = null;
  for (const card of cards) {
    const value = values ? values.get(card) : undefined;
    const joins = previous && value !== undefined && previous.value !== undefined &&
      JSON.stringify(value) === JSON.stringify(previous.value) &&
      [...RANKS.slice(rankOrder(previous.card) + 1, rankOrder(card))].every((rank) => gone.has(card[0] + rank));
    if (joins) runs[runs.length - 1].push(card);
    else runs.push([card]);
    previous = { card, value };
  }
  return runs;
}

// The card buttons of each seat's hand, made once a deal and from then on updated in place:
// a button keeps being the same element while the values of its position stream in and while
// the play moves on, so a click or a key press on it between two drawings is never lost.
const drawnHands = {};

function buildHand(seat) {
  const title = document.createElement('h2');
  const name = document.createElement('span');
  name.className = 'seat-name';
  name.append(SEAT_NAMES[seat]);
  const vulnerable = document.createElement('span');
  vulnerable.className = 'visually-hidden';
  vulnerable.textContent = ', vulnerable';
  name.append(vulnerable);
  const player = document.createElement('span');
  player.className = 'player';
  const points = document.createElement('span');
  points.className = 'hcp';
  points.textContent = `${highCardPoints(state.hands[seat])} HCP`;
  title.append(name, player, points);
  const tags = {};
  for (const [key, text, kind] of [['dealer', 'Dealer', ' dealer'], ['declarer', 'Declarer', ''], ['dummy', 'Dummy', ''],
    ['turn', 'to play', ' turn']]) {
    const tag = document.createElement('span');
    tag.className = 'tag' + kind;
    tag.textContent = text;
    tags[key] = tag;
    title.append(tag);
  }
  const suits = document.createElement('div');
  suits.className = 'suits';
  const voids = {};
  const buttons = new Map();
  for (const suit of SUITS) {
    const row = document.createElement('div');
    row.className = 'suit-row';
    const symbol = document.createElement('span');
    symbol.className = 'symbol' + (isRed(suit) ? ' red' : '');
    symbol.textContent = SYMBOLS[suit];
    symbol.setAttribute('role', 'img');
    symbol.setAttribute('aria-label', SUIT_NAMES[suit]);
    const dash = document.createElement('span');
    dash.className = 'void';
    dash.textContent = '—';
    voids[suit] = dash;
    row.append(symbol, dash);
    // The badge lies beside its card, not in it: the card's accessible name begins with the
    // text the card shows, and says the value in words.
    for (const card of state.hands[seat].filter((held) => held[0] === suit)) {
      const place = document.createElement('span');
      place.className = 'card-place';
      const button = cardElement(card, 'button');
      button.type = 'button';
      const badge = document.createElement('span');
      badge.setAttribute('aria-hidden', 'true');
      place.append(button, badge);
      buttons.set(card, button);
      row.append(place);
    }
    suits.append(row);
  }
  const hiddenCount = document.createElement('p');
  hiddenCount.className = 'hidden-count';
  $('seat-' + seat).replaceChildren(title, suits, hiddenCount);
  return { deal: state.deal, player, points, vulnerable, tags, suits, hiddenCount, voids, buttons };
}

function renderHand(seat, pos) {
  if (!drawnHands[seat] || drawnHands[seat].deal !== state.deal) drawnHands[seat] = buildHand(seat);
  const { player, points, vulnerable, tags, suits, hiddenCount, voids, buttons } = drawnHands[seat];
  player.textContent = state.players[seat] || '';
  const toPlay = pos.seatToPlay === seat;
  const element = $('seat-' + seat);
  element.classList.toggle('to-play', toPlay);
  const side = boardVulnerable();
  const isVulnerable = side === 'Both' || side === sideOf(seat);
  element.classList.toggle('vulnerable', isVulnerable);
  vulnerable.hidden = !isVulnerable;
  // A hand hidden for practice shows how many cards it holds, and nothing of them.
  const hidden = concealed(seat);
  element.classList.toggle('concealed', hidden);
  suits.hidden = hidden;
  points.hidden = hidden;
  hiddenCount.hidden = !hidden;
  if (hidden) hiddenCount.textContent = `${pos.hands[seat].filter((card) => !pos.gone.has(card)).length} cards, hidden`;
  tags.dealer.hidden = seat !== boardDealer();
  tags.declarer.hidden = seat !== state.declarer;
  tags.dummy.hidden = seat !== next(state.declarer, 2);
  tags.turn.hidden = !toPlay;
  for (const [card, button] of buttons) {
    button.hidden = button.parentElement.hidden = pos.gone.has(card);
    if (button.hidden) updateCardButton(button, null, pos, 0);
  }
  const values = toPlay ? state.values : null;
  for (const suit of SUITS) {
    const left = pos.hands[seat].filter((card) => card[0] === suit && !pos.gone.has(card));
    voids[suit].hidden = left.length > 0;
    for (const run of runsOf(left, pos, values))
      run.forEach((card, i) => updateCardButton(buttons.get(card), seat, pos, i === 0 ? run.length : 0));
  }
}

// A card of a hand as the position and its values have it; the first of a run of `span` cards
// carries the run's badge, the others none.
function updateCardButton(button, seat, pos, span) {
  const card = button.dataset.card;
  const playable = seat === pos.seatToPlay && !refusalOf(pos, card) && !claimHolds();
  button.disabled = !playable;
  button.classList.toggle('playable', playable);
  const value = playable && state.values && !hiding() ? state.values.get(card) : undefined;
  const shown = value === undefined ? null : describe(value, pos);
  const best = Boolean(shown) && state.settled && state.best.has(card);
  button.classList.toggle('best', best);
  button.classList.toggle('run-start', Boolean(shown) && span > 0);
  const badge = button.nextElementSibling;
  badge.hidden = !shown;
  if (!shown) {
    badge.textContent = '';
    delete button.dataset.tricks;
    button.setAttribute('aria-label', cardName(card));
    button.removeAttribute('title');
    return;
  }
  badge.className = 'value' + (shown.settled ? '' : ' range') + (span ? '' : ' in-run') + (span > 1 ? ' spans' : '');
  badge.style.setProperty('--span', Math.max(span, 1));
  badge.textContent = shown.badge;
  button.dataset.tricks = typeof value === 'number' ? value : `${value.low}-${value.high}`;
  button.setAttribute('aria-label', `${cardName(card)}, ${shown.words}${best ? ', best' : ''}`);
  button.title = `${SEAT_NAMES[seat]} plays ${rankText(card[1])}${SYMBOLS[card[0]]}: ${shown.title}`;
}

// The trick in progress; between tricks, the trick just completed, greyed.
function renderTrick(pos) {
  const completed = pos.trick.length === 0 && pos.tricks.length > 0;
  const entries = completed ? pos.tricks[pos.tricks.length - 1].cards : pos.trick;
  $('trick').classList.toggle('completed', completed);
  for (const seat of SEATS) {
    const i = entries.findIndex((entry) => entry.seat === seat);
    const slot = document.querySelector(`#trick .slot[data-seat=${seat}]`);
    redrawOnChange(slot, i < 0 ? null : [entries[i].card, i === 0], () => {
      slot.replaceChildren();
      if (i < 0) return;
      const card = cardElement(entries[i].card, 'div');
      if (i === 0) card.classList.add('lead');
      card.setAttribute('role', 'img');
      card.setAttribute('aria-label', `${SEAT_NAMES[seat]}: ${cardName(entries[i].card)}`);
      slot.append(card);
    });
  }
  const contract = $('contract');
  redrawOnChange(contract, [state.level, state.doubled, state.trumps, state.declarer], () => {
    const strain = document.createElement('b');
    strain.textContent = contractText();
    if (isRed(state.trumps)) strain.className = 'red';
    contract.replaceChildren(strain, state.level ? `by ${SEAT_NAMES[state.declarer]}` : `${SEAT_NAMES[state.declarer]} declares`);
  });
  $('board-info').textContent = `Board ${state.board} · Dealer ${SEAT_NAMES[boardDealer()]} · ` +
    `Vulnerable: ${boardVulnerable()}`;
}

export function statusText(pos) {
  if (pos.seatToPlay === null) {
    const tricks = pos.won[sideOf(state.declarer)];
    return `The deal is over: N/S ${pos.won.NS}, E/W ${pos.won.EW} tricks` +
      (state.level ? `; ${contractText()} by ${SEAT_NAMES[state.declarer]} ${resultAndScore(tricks)}.` : '.');
  }
  if (claimHolds()) {
    const tricks = state.claim.tricks;
    return `The play ended in a claim: the declarer's side ${tricksWord(tricks)}, the defenders ` +
      `${tricksWord(pos.tricks.length + pos.tricksLeft - tricks)}` + (state.level ? `; ${contractText()} by ${SEAT_NAMES[state.declarer]} ${resultAndScore(tricks)}.` : '.');
  }
  const seat = SEAT_NAMES[pos.seatToPlay];
  if (hiding()) return `${seat} to play.`;
  if (state.failed) return `${seat} to play. No values: ${state.failed}`;
  if (state.overall === null) return `${seat} to play: solving…`;
  const side = sideOf(pos.seatToPlay);
  const declarer = sideOf(state.declarer);
  const tricks = tricksOf(state.overall, pos, declarer);
  let text = `${seat} to play: ${sideName(side)} take ${rangeText(tricksOf(state.overall, pos, null))} ` +
    `of the ${pos.tricksLeft} tricks left; declarer's side ${rangeText(tricks)} in all`;
  if (state.level && tricks[0] === tricks[1])
    text += `, ${contractText()} ${resultAndScore(tricks[0])}`;
  text += state.settled ? '.' : ' (solving)';
  const last = reviewedCards()[state.at - 1];
  if (last) text += ` ${SEAT_NAMES[last.seat]}'s ${cardWords(last.card)} ` +
    (last.cost ? `cost ${tricksWord(last.cost)}.` : 'gave nothing away.');
  return text;
}

function renderStatus(pos) {
  $('won-NS').textContent = pos.won.NS;
  $('won-EW').textContent = pos.won.EW;
  const status = $('status');
  const over = pos.seatToPlay === null;
  status.dataset.state = over || state.settled ? 'settled' : state.failed ? 'idle' : 'solving';
  status.dataset.overall = state.overall === null || hiding() ? '' : rangeText(tricksOf(state.overall, pos, null));
  $('status-text').textContent = statusText(pos);
  $('retry').hidden = !state.failed || over;
}

// Every trick of the line, those to redo too; a click goes to the end of that trick.
function renderHistory() {
  const whole = replay(state.hands, state.trumps, state.declarer, state.line);
  const tricks = [...whole.tricks];
  if (whole.trick.length) tricks.push({ cards: whole.trick, winner: null });
  const list = $('history');
  const reviewed = reviewedCards();
  redrawOnChange(list, [state.deal, state.trumps, state.declarer, state.line, state.at, reviewed],
                 () => drawHistory(list, tricks, reviewed));
}

function drawHistory(list, tricks, reviewed) {
  const focused = document.activeElement && document.activeElement.dataset.trick;
  list.replaceChildren();
  tricks.forEach((trick, i) => {
    const end = i * 4 + trick.cards.length;
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'trick-row' + (end > state.at ? ' ahead' : '');
    button.dataset.trick = i + 1;
    if (state.at > i * 4 && state.at <= end) button.setAttribute('aria-current', 'step');
    const number = document.createElement('span');
    number.className = 'number';
    number.textContent = i + 1;
    button.append(number);
    trick.cards.forEach((entry, j) => {
      const card = document.createElement('span');
      card.className = 'played' + (isRed(entry.card[0]) ? ' red' : '') + (j === 0 ? ' lead' : '') +
        (i * 4 + j >= state.at ? ' unplayed' : '') + (entry.seat === trick.winner ? ' winner' : '');
      card.dataset.card = entry.card;
      card.textContent = `${entry.seat} ${SYMBOLS[entry.card[0]]}${rankText(entry.card[1])}`;
      const cost = costOf(reviewed[i * 4 + j]);
      if (cost) {
        card.classList.add('costly');
        card.dataset.cost = cost;
        const mark = document.createElement('sup');
        mark.textContent = `−${cost}`;
        card.append(mark);
      }
      button.append(' ', card);  // the space is not drawn in the row's flex box, but read
    });
    const cards = trick.cards.map((entry, j) => `${SEAT_NAMES[entry.seat]} ${cardWords(entry.card)}` +
      (costOf(reviewed[i * 4 + j]) ? `, which cost ${tricksWord(costOf(reviewed[i * 4 + j]))}` : '')).join(', ');
    // The name begins with the text the row shows ("1 W ♥6 N ♥5−1 ..."), then says it in words.
    button.setAttribute('aria-label', `${button.textContent}: trick ${i + 1}, led by ${SEAT_NAMES[trick.cards[0].seat]}: ` +
      `${cards}${trick.winner ? `; won by ${SEAT_NAMES[trick.winner]}` : ''}`);
    button.addEventListener('click', () => goTo(end));
    item.append(button);
    list.append(item);
    if (focused === String(i + 1)) button.focus();
  });
  // The list scrolls inside its panel to keep the trick shown in view.
  const current = list.querySelector('[aria-current]');
  if (current && current.offsetTop < list.scrollTop) list.scrollTop = current.offsetTop;
  else if (current && current.offsetTop + current.offsetHeight > list.scrollTop + list.clientHeight)
    list.scrollTop = current.offsetTop + current.offsetHeight - list.clientHeight;
}

function updateButtons() {
  $('undo').disabled = state.at === 0;
  $('deal-start').disabled = state.at === 0;
  $('trick-start').disabled = state.at === 0;
  $('redo').disabled = state.at === state.line.length;
}

export function render() {
  const pos = shownPosition();
  const focused = document.activeElement;
  const onTable = focused && focused !== $('felt') && focused.closest && focused.closest('#felt');
  placeSeats();
  for (const seat of SEATS) renderHand(seat, pos);
  renderTrick(pos);
  renderStatus(pos);
  renderHistory();
  renderReview();
  renderPractice();
  renderClaim();
  updateButtons();
  // Focus stays on the table: on the same card while it can be played, else on the first
  // card the seat to play can play.
  if (onTable && !(focused.matches('button.card.playable') && !focused.hidden)) {
    const first = document.querySelector('#felt button.card.playable');
    (first || $('felt')).focus({ preventScroll: true });
  }
  updateAddress();
  keepTableCurrent();
}
