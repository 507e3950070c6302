// The card table: shows what the server's solves stream in, and turns clicks and keys into
// the next position to solve.
'use strict';

const SEATS = ['N', 'E', 'S', 'W'];
const SEAT_NAMES = { N: 'North', E: 'East', S: 'South', W: 'West' };
const SUITS = ['S', 'H', 'D', 'C'];
const SYMBOLS = { S: '♠', H: '♥', D: '♦', C: '♣', N: 'NT' };
const RANKS = 'AKQJT98765432';
const SAMPLE = { deal: 'N:95.K932.KJ52.KT4 AJT62.A8.AQ3.A86 K8743.QT65.T4.97 Q.J74.9876.QJ532',
                 trumps: 'S', declarer: 'W' };

const $ = (id) => document.getElementById(id);

// The position the page shows (played cards with their redo list), and the last event of its
// solve.
const state = { deal: null, trumps: 'S', declarer: 'S', played: [], redo: [], shown: null, settled: false };
let running = null;  // the AbortController of the solve in flight
let typed = '';      // keys typed outside the input fields, towards a card

const sideOf = (seat) => (seat === 'N' || seat === 'S' ? 'NS' : 'EW');
const sideName = (side) => (side === 'NS' ? 'N/S' : 'E/W');
const isRed = (suit) => suit === 'H' || suit === 'D';

function showError(message) {
  const box = $('error');
  box.textContent = message || '';
  box.hidden = !message;
}

// The hands of a deal string as the server writes it: North first, suits spades to clubs.
function handsOf(deal) {
  const hands = {};
  deal.slice(2).split(' ').forEach((hand, i) => {
    hands[SEATS[i]] = hand.split('.').map((ranks, s) => [...ranks].map((rank) => SUITS[s] + rank));
  });
  return hands;
}

function cardElement(card, tag) {
  const element = document.createElement(tag);
  element.className = 'card' + (isRed(card[0]) ? ' red' : '');
  element.dataset.card = card;
  const rank = document.createElement('span');
  rank.className = 'rank';
  rank.textContent = card[1] === 'T' ? '10' : card[1];
  const pip = document.createElement('span');
  pip.className = 'pip';
  pip.textContent = SYMBOLS[card[0]];
  element.append(rank, pip);
  return element;
}

// The value of a card or of the position: a number once settled, else the range "low–high".
function valueText(value) {
  if (typeof value === 'number') return String(value);
  return value.low === value.high ? String(value.low) : `${value.low}–${value.high}`;
}

function valuesOf(event) {
  const values = new Map();
  for (const entry of event.cards) values.set(entry.card, 'tricks' in entry ? entry.tricks : entry);
  return values;
}

function renderHand(seat, event, values, settled) {
  const box = $('seat-' + seat);
  box.replaceChildren();
  const toPlay = event.seatToPlay === seat;
  box.classList.toggle('to-play', toPlay);
  const title = document.createElement('h2');
  title.textContent = SEAT_NAMES[seat];
  const tags = [];
  if (seat === event.declarer) tags.push(['Declarer', '']);
  if (toPlay) tags.push(['to play', ' turn']);
  for (const [text, kind] of tags) {
    const tag = document.createElement('span');
    tag.className = 'tag' + kind;
    tag.textContent = text;
    title.append(tag);
  }
  box.append(title);
  const played = new Set(event.played);
  const best = new Set(event.best || []);
  handsOf(event.deal)[seat].forEach((cards, s) => {
    const row = document.createElement('div');
    row.className = 'suit-row';
    const symbol = document.createElement('span');
    symbol.className = 'symbol' + (isRed(SUITS[s]) ? ' red' : '');
    symbol.textContent = SYMBOLS[SUITS[s]];
    row.append(symbol);
    const left = cards.filter((card) => !played.has(card));
    if (left.length === 0) {
      const dash = document.createElement('span');
      dash.className = 'void';
      dash.textContent = '—';
      row.append(dash);
    }
    for (const card of left) {
      const button = cardElement(card, 'button');
      button.type = 'button';
      const value = values.get(card);
      if (value === undefined) {
        button.disabled = true;
      } else {
        button.classList.add('playable');
        const badge = document.createElement('span');
        const text = valueText(value);
        badge.className = 'value' + (text.includes('–') ? ' range' : '');
        badge.textContent = text;
        button.append(badge);
        button.title = `${SEAT_NAMES[seat]} plays ${card}: ${text} trick(s) for ${sideName(sideOf(seat))}`;
        if (settled && best.has(card)) button.classList.add('best');
        button.addEventListener('click', () => play(card));
      }
      row.append(button);
    }
    box.append(row);
  });
}

// The trick in progress; between tricks, the trick just completed, greyed.
function renderTrick(event) {
  for (const slot of document.querySelectorAll('#trick .slot')) slot.replaceChildren();
  let entries = event.trick;
  const completed = entries.length === 0 && event.played.length > 0;
  if (completed) {
    const holders = {};
    const hands = handsOf(event.deal);
    for (const seat of SEATS) for (const cards of hands[seat]) for (const card of cards) holders[card] = seat;
    entries = event.played.slice(-4).map((card) => ({ seat: holders[card], card }));
  }
  $('trick').classList.toggle('completed', completed);
  entries.forEach((entry, i) => {
    const card = cardElement(entry.card, 'div');
    if (i === 0) card.classList.add('lead');
    document.querySelector(`#trick .slot[data-seat=${entry.seat}]`).append(card);
  });
  const contract = $('contract');
  contract.replaceChildren();
  const strain = document.createElement('b');
  strain.textContent = SYMBOLS[event.trumps];
  if (isRed(event.trumps)) strain.style.color = '#ff9a9a';
  contract.append(strain, `${SEAT_NAMES[event.declarer]} declares`);
}

// Draws a solve's event: a narrowing step (`settled` false) or the result.
function render(event, settled) {
  state.shown = event;
  state.settled = settled;
  const values = valuesOf(event);
  for (const seat of SEATS) renderHand(seat, event, values, settled);
  renderTrick(event);
  $('won-NS').textContent = event.tricksWon.NS;
  $('won-EW').textContent = event.tricksWon.EW;
  const status = $('status');
  status.dataset.state = settled ? 'settled' : 'solving';
  if (event.seatToPlay === null) {
    status.textContent = `The deal is over: N/S ${event.tricksWon.NS}, E/W ${event.tricksWon.EW} tricks.`;
  } else {
    const side = sideOf(event.seatToPlay);
    status.textContent = `${SEAT_NAMES[event.seatToPlay]} to play: ${sideName(side)} take ` +
      `${valueText(event.overall)} of the ${event.tricksLeft} tricks left` +
      (settled ? '.' : ' (solving)');
  }
  status.dataset.overall = event.overall === null ? '' : valueText(event.overall);
  updateButtons();
}

function updateButtons() {
  const count = state.played.length;
  $('undo').disabled = count === 0;
  $('deal-start').disabled = count === 0;
  $('trick-start').disabled = count === 0;
  $('redo').disabled = state.redo.length === 0;
}

// The events of a Server-Sent Events text, and what is left of it unfinished.
function takeEvents(buffer) {
  const events = [];
  let end;
  while ((end = buffer.indexOf('\n\n')) >= 0) {
    const block = buffer.slice(0, end);
    buffer = buffer.slice(end + 2);
    let name = 'message';
    let data = '';
    for (const line of block.split('\n')) {
      if (line.startsWith('event: ')) name = line.slice(7);
      else if (line.startsWith('data: ')) data += line.slice(6);
    }
    events.push({ name, data: JSON.parse(data) });
  }
  return { events, rest: buffer };
}

// Solves `position` ({deal, trumps, declarer, played}) as a stream; the page takes it on once
// the server accepts it, and keeps what it showed when the server refuses it.
async function solve(position, onAccepted) {
  if (running) running.abort();
  const controller = new AbortController();
  running = controller;
  $('status').dataset.state = 'solving';
  let response;
  try {
    response = await fetch('/api/stream', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(position),
      signal: controller.signal,
    });
  } catch (error) {
    if (!controller.signal.aborted) showError('The server cannot be reached: ' + error.message);
    return;
  }
  if (!response.ok) {
    let message = `The server answered ${response.status}`;
    try {
      message = (await response.json()).error;
    } catch (ignored) { /* the status says enough */ }
    if (running === controller) {
      running = null;
      showError(message);
      if (state.shown) $('status').dataset.state = state.settled ? 'settled' : 'idle';
    }
    return;
  }
  showError('');
  onAccepted();
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let buffer = '';
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      const taken = takeEvents(buffer + decoder.decode(value, { stream: true }));
      buffer = taken.rest;
      if (running !== controller) return;
      for (const event of taken.events) render(event.data, event.name === 'result');
    }
  } catch (error) {
    if (!controller.signal.aborted) showError('The solve was cut off: ' + error.message);
  }
  if (running === controller) running = null;
}

function positionOf(played) {
  return { deal: state.deal, trumps: state.trumps, declarer: state.declarer, played };
}

function goTo(played, redo) {
  solve(positionOf(played), () => {
    state.played = played;
    state.redo = redo;
    updateButtons();
  });
}

function play(card) {
  const shown = state.shown;
  if (!shown || !shown.cards.some((entry) => entry.card === card)) return false;
  const redo = state.redo.length && state.redo[state.redo.length - 1] === card ? state.redo.slice(0, -1) : [];
  goTo([...state.played, card], redo);
  return true;
}

function undo() {
  if (!state.played.length) return;
  goTo(state.played.slice(0, -1), [...state.redo, state.played[state.played.length - 1]]);
}

function redo() {
  if (!state.redo.length) return;
  goTo([...state.played, state.redo[state.redo.length - 1]], state.redo.slice(0, -1));
}

// Back to `count` cards played; the cards taken back can be redone.
function backTo(count) {
  const taken = state.played.slice(count).reverse();
  goTo(state.played.slice(0, count), [...state.redo, ...taken]);
}

// At a trick's start, back to the start of the trick before.
function trickStart() {
  const count = state.played.length;
  if (count) backTo(count % 4 === 0 ? count - 4 : count - (count % 4));
}

// A deal to play from the start; `fillForm` puts it in the deal field once accepted.
function newDeal(deal, trumps, declarer, fillForm) {
  solve({ deal, trumps, declarer, played: [] }, () => {
    Object.assign(state, { deal, trumps, declarer, played: [], redo: [] });
    if (fillForm) $('deal-text').value = deal;
    $('dd-table').hidden = true;
    $('par').textContent = '';
    updateButtons();
  });
}

// The deal the form describes: the deal string, or else the four hands as a deal string.
function dealFromForm() {
  const text = $('deal-text').value.trim();
  const hands = SEATS.map((seat) => $('hand-' + seat).value.trim());
  if ($('hands-entry').open && hands.some((hand) => hand)) return 'N:' + hands.join(' ');
  return text;
}

function randomDeal() {
  const cards = [];
  for (const suit of SUITS) for (const rank of RANKS) cards.push(suit + rank);
  for (let i = cards.length - 1; i > 0; --i) {
    const j = Math.floor(Math.random() * (i + 1));
    [cards[i], cards[j]] = [cards[j], cards[i]];
  }
  const order = (card) => SUITS.indexOf(card[0]) * 13 + RANKS.indexOf(card[1]);
  const hands = SEATS.map((seat, i) => {
    const hand = cards.slice(i * 13, i * 13 + 13).sort((a, b) => order(a) - order(b));
    return SUITS.map((suit) => hand.filter((card) => card[0] === suit).map((card) => card[1]).join('')).join('.');
  });
  return 'N:' + hands.join(' ');
}

async function showTable() {
  if (!state.deal) return;
  const button = $('table-button');
  button.disabled = true;
  $('par').textContent = 'Solving the table…';
  try {
    const board = $('board').value.trim();
    const response = await fetch('/api/table', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ deal: state.deal, board: board === '' ? 1 : Number(board) }),
    });
    const reply = await response.json();
    if (!response.ok) {
      $('par').textContent = '';
      showError(reply.error);
      return;
    }
    const body = $('dd-table').tBodies[0];
    body.replaceChildren();
    for (const seat of ['N', 'S', 'E', 'W']) {
      const row = body.insertRow();
      const head = document.createElement('th');
      head.textContent = seat;
      row.append(head);
      reply.tricks[seat].forEach((tricks, strain) => {
        const cell = row.insertCell();
        cell.textContent = tricks;
        cell.dataset.cell = seat + 'CDHSN'[strain];
        if (tricks >= 7) {
          cell.className = 'makes';
          cell.title = `${SEAT_NAMES[seat]} makes ${tricks - 6}${SYMBOLS['CDHSN'[strain]]}`;
        }
      });
    }
    $('dd-table').hidden = false;
    $('par').textContent = `Board ${reply.board}, dealer ${SEAT_NAMES[reply.dealer]}, ` +
      `vulnerable: ${reply.vulnerable}. Par: ${reply.par}`;
  } catch (error) {
    showError('The table failed: ' + error.message);
  } finally {
    button.disabled = false;
  }
}

// A card typed as in the console: suit letter, then rank letter, either case.
function cardOfText(text) {
  const card = text.trim().slice(0, 2).toUpperCase();
  return /^[SHDC][AKQJT98765432]$/.test(card) ? card : null;
}

function playTyped(text) {
  const card = cardOfText(text);
  if (card && play(card)) {
    showError('');
    return true;
  }
  showError(`Invalid play: ${text.trim() || '(nothing)'}`);
  return false;
}

function onKey(event) {
  const target = event.target;
  if (target.closest('input, select, textarea, summary') || event.ctrlKey || event.metaKey || event.altKey) return;
  const keys = { ArrowLeft: undo, Backspace: undo, ArrowRight: redo, ArrowUp: trickStart, Home: () => backTo(0) };
  if (keys[event.key]) {
    event.preventDefault();
    typed = '';
    keys[event.key]();
    return;
  }
  if (event.key.length !== 1) return;
  const key = event.key.toUpperCase();
  if (typed === '' ? 'SHDC'.includes(key) : RANKS.includes(key)) {
    typed += key;
    if (typed.length === 2) {
      playTyped(typed);
      typed = '';
    }
  } else {
    typed = 'SHDC'.includes(key) ? key : '';
  }
}

function start() {
  $('deal-form').addEventListener('submit', (event) => {
    event.preventDefault();
    newDeal(dealFromForm(), $('trumps').value, $('declarer').value);
  });
  $('random-deal').addEventListener('click', () =>
    newDeal(randomDeal(), $('trumps').value, $('declarer').value, true));
  // New trumps or a new declarer start the deal in the form again.
  for (const id of ['trumps', 'declarer'])
    $(id).addEventListener('change', () => newDeal(dealFromForm(), $('trumps').value, $('declarer').value));
  $('undo').addEventListener('click', undo);
  $('redo').addEventListener('click', redo);
  $('trick-start').addEventListener('click', trickStart);
  $('deal-start').addEventListener('click', () => backTo(0));
  $('play-form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (playTyped($('play-input').value)) $('play-input').value = '';
  });
  $('table-form').addEventListener('submit', (event) => {
    event.preventDefault();
    showTable();
  });
  document.addEventListener('keydown', onKey);
  $('trumps').value = SAMPLE.trumps;
  $('declarer').value = SAMPLE.declarer;
  newDeal(SAMPLE.deal, SAMPLE.trumps, SAMPLE.declarer, true);
}

start();
