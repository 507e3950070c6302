// The card table: keeps the position (deal, trumps, declarer and the line of cards played),
// shows it at once after every click or key, and fills in the values the server's solve of it
// streams in.
'use strict';

const SEATS = ['N', 'E', 'S', 'W'];
const SEAT_NAMES = { N: 'North', E: 'East', S: 'South', W: 'West' };
const SUITS = ['S', 'H', 'D', 'C'];
const SUIT_NAMES = { S: 'spades', H: 'hearts', D: 'diamonds', C: 'clubs' };
const STRAIN_NAMES = { ...SUIT_NAMES, N: 'no trumps' };
const SYMBOLS = { S: '♠', H: '♥', D: '♦', C: '♣', N: 'NT' };
const RANKS = 'AKQJT98765432';
const DOUBLINGS = ['', 'X', 'XX'];  // by the number of doubles
const RANK_NAMES = {
  A: 'ace', K: 'king', Q: 'queen', J: 'jack', T: 'ten', 9: 'nine', 8: 'eight', 7: 'seven',
  6: 'six', 5: 'five', 4: 'four', 3: 'three', 2: 'two',
};
const ALL_CARDS = SUITS.flatMap((suit) => [...RANKS].map((rank) => suit + rank));
// Where each seat sits, clockwise from the bottom of the table.
const PLACES = ['bottom', 'left', 'top', 'right'];
// The vulnerability of boards 1 to 16; it repeats every 16 boards.
const VULNERABLE = ['None', 'NS', 'EW', 'Both', 'NS', 'EW', 'Both', 'None',
  'EW', 'Both', 'None', 'NS', 'Both', 'None', 'NS', 'EW'];
const SAMPLE = { deal: 'N:95.K932.KJ52.KT4 AJT62.A8.AQ3.A86 K8743.QT65.T4.97 Q.J74.9876.QJ532',
                 trumps: 'S', declarer: 'W' };
// Quick steps (undo held down, a click on a trick) are shown at once and solved once they stop.
const SOLVE_DELAY_MS = 120;
const BUSY_RETRIES = 5;

const $ = (id) => document.getElementById(id);
const next = (seat, steps = 1) => SEATS[(SEATS.indexOf(seat) + steps) % 4];
const sideOf = (seat) => (seat === 'N' || seat === 'S' ? 'NS' : 'EW');
const otherSide = (side) => (side === 'NS' ? 'EW' : 'NS');
const sideName = (side) => (side === 'NS' ? 'N/S' : 'E/W');
const isRed = (suit) => suit === 'H' || suit === 'D';
const rankOrder = (card) => RANKS.indexOf(card[1]);
const cardOrder = (card) => SUITS.indexOf(card[0]) * 13 + rankOrder(card);
const cardWords = (card) => `${RANK_NAMES[card[1]]} of ${SUIT_NAMES[card[0]]}`;
const rankText = (rank) => (rank === 'T' ? '10' : rank);

// The position on the table: the deal and the line of cards, of which the first `at` are
// played and the rest can be redone; with the values of the last solve of it.
const state = {
  deal: null, hands: null, trumps: 'S', declarer: 'S', level: '', line: [], at: 0,
  doubled: '', board: 1, dealer: null, vulnerable: null, players: {},
  values: null, overall: null, best: new Set(), settled: false, failed: '',
  review: null,  // the server's review of a line: {deal, trumps, declarer, start, cards, claim}
  claim: null,   // a loaded board's claim: {deal, line, tricks}, the declarer's tricks in all
};
let running = null;  // the AbortController of the solve in flight
let solveTimer = 0;
let typed = '';      // keys typed outside the input fields, towards a card
let loadedBoards = [];
let reviewAvailable = false;  // whether the server reviews played deals
let setAside = null;  // a line that did not stand with new trumps or declarer, with the old ones
let keptLink = null;  // a link refused in part or whole, kept in the address until the next move
let addressTrick = null;  // the deal and trick of the history entry shown

// ---- Messages -----------------------------------------------------------------------------

function showError(message) {
  $('error').textContent = message || '';
  $('error').hidden = !message;
}

function showNotice(message) {
  $('notice').textContent = message || '';
  $('notice').hidden = !message;
}

// ---- Deals as text ------------------------------------------------------------------------

// A ten may be written 10 or T.
const tensAsT = (text) => text.replace(/10/g, 'T');

// A card typed as in the console: suit letter, then rank, either case; "S10" for the ten.
function cardOfText(text) {
  const card = tensAsT(text.trim()).slice(0, 2).toUpperCase();
  return /^[SHDC][AKQJT2-9]$/.test(card) ? card : null;
}

const listed = (items) => (items.length < 2 ? items.join('') :
  items.slice(0, -1).join(', ') + ' and ' + items[items.length - 1]);

// The deal of four hand texts by seat (spades.hearts.diamonds.clubs, "-" or nothing for a hand
// not given): {hands, deal} with the deal string North first, or {error}. One hand not given
// is the 13 cards the other three leave.
function dealOfHands(texts) {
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
  const absent = ALL_CARDS.filter((card) => !holders.has(card));
  const noHandHolds = absent.length ? `; no hand holds ${listed(absent.slice(0, 4))}` +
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
    if (hands[seat] && hands[seat].length !== 13)
      return { error: `bad deal: ${SEAT_NAMES[seat]} holds ${hands[seat].length} cards, not 13` +
                      (missing.length ? '' : noHandHolds) };
  }
  if (missing.length) hands[missing[0]] = absent;
  for (const seat of SEATS) hands[seat].sort((a, b) => cardOrder(a) - cardOrder(b));
  const deal = 'N:' + SEATS.map((seat) => SUITS.map((suit) =>
    hands[seat].filter((card) => card[0] === suit).map((card) => card[1]).join('')).join('.')).join(' ');
  return { hands, deal };
}

// A deal as typed or pasted: "N:h h h h" (or E:, S:, W: for the first hand), the hands alone
// from North, or a PBN tag [Deal "N:..."].
function dealOfText(text) {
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

// ---- The play -----------------------------------------------------------------------------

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
function refusalOf(pos, card) {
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
function replay(hands, trumps, declarer, cards) {
  const holder = {};
  for (const seat of SEATS) for (const card of hands[seat]) holder[card] = seat;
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
      pos.seatToPlay = pos.stands === 52 ? null : winner;
    } else {
      pos.seatToPlay = next(pos.seatToPlay);
    }
  }
  pos.tricksLeft = 13 - pos.tricks.length;
  return pos;
}

const played = () => state.line.slice(0, state.at);
const shownPosition = () => replay(state.hands, state.trumps, state.declarer, played());

// ---- Values as shown ----------------------------------------------------------------------

// The view chosen under Values: whose tricks a number counts.
function valueSide() {
  const view = $('values-view').value;
  if (view === 'to-play') return null;
  return view === 'defenders' ? otherSide(sideOf(state.declarer)) : sideOf(state.declarer);
}

// A value of the server's (the side to play's tricks from now on, a number or {low, high}) as
// the whole deal's tricks of `side`, both ends of a range.
function tricksOf(value, pos, side) {
  const [low, high] = typeof value === 'number' ? [value, value] : [value.low, value.high];
  if (!side) return [low, high];
  if (sideOf(pos.seatToPlay) === side) return [pos.won[side] + low, pos.won[side] + high];
  return [pos.won[side] + pos.tricksLeft - high, pos.won[side] + pos.tricksLeft - low];
}

const rangeText = ([low, high], joiner = '–') => (low === high ? String(low) : `${low}${joiner}${high}`);

// The contract's result for the declarer's tricks: "=", "+1", "−2"; empty without a level.
function resultText(tricks) {
  if (!state.level) return '';
  const over = tricks - 6 - Number(state.level);
  return over === 0 ? '=' : over > 0 ? `+${over}` : `−${-over}`;
}

// The contract as written: level, strain and X or XX when doubled.
const contractText = () => `${state.level}${SYMBOLS[state.trumps]}${state.level ? state.doubled : ''}`;

const resultWords = (tricks) => {
  const over = tricks - 6 - Number(state.level);
  return over >= 0 ? `makes${over ? ' +' + over : ''}` : `down ${-over}`;
};

// The duplicate score of a contract (`doubled` 0, 1 or 2 times) that took `tricks`, for the
// declarer's side.
function contractScore(level, strain, doubled, vulnerable, tricks) {
  const over = tricks - 6 - level;
  const factor = 2 ** doubled;
  if (over < 0) {
    const down = -over;
    if (!doubled) return -down * (vulnerable ? 100 : 50);
    // Doubled: 100, 200, 200, then 300 a trick not vulnerable; 200, then 300 a trick vulnerable.
    let penalty = 0;
    for (let trick = 1; trick <= down; ++trick)
      penalty += vulnerable ? (trick === 1 ? 200 : 300) : trick === 1 ? 100 : trick <= 3 ? 200 : 300;
    return -penalty * (factor / 2);
  }
  const perTrick = strain === 'C' || strain === 'D' ? 20 : 30;
  const points = (level * perTrick + (strain === 'N' ? 10 : 0)) * factor;
  let score = points + (points >= 100 ? (vulnerable ? 500 : 300) : 50);
  if (level === 6) score += vulnerable ? 750 : 500;
  if (level === 7) score += vulnerable ? 1500 : 1000;
  score += doubled * 50;
  score += over * (doubled ? (vulnerable ? 200 : 100) * (factor / 2) : perTrick);
  return score;
}

// The declarer's score for `tricks` under the board's vulnerability: "+620", "−200".
function scoreText(tricks) {
  const vulnerable = state.vulnerable || VULNERABLE[(state.board - 1) % 16];
  const score = contractScore(Number(state.level), state.trumps, DOUBLINGS.indexOf(state.doubled),
                              vulnerable === 'Both' || vulnerable === sideOf(state.declarer), tricks);
  return score >= 0 ? `+${score}` : `−${-score}`;
}

// The result of the contract with its score: "makes +1, +650".
const resultAndScore = (tricks) => `${resultWords(tricks)}, ${scoreText(tricks)}`;

// A value as its badge, its accessible words and its title's words.
function describe(value, pos) {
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

// ---- Drawing ------------------------------------------------------------------------------

// Redraws `element` only when what it shows changes, so that the many drawings of one position
// while its values stream in leave the element and its children as they are.
function redrawOnChange(element, shown, draw) {
  const key = JSON.stringify(shown);
  if (element.dataset.drawn === key) return;
  element.dataset.drawn = key;
  draw();
}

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
  element.setAttribute('aria-label', cardWords(card));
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
  title.append(SEAT_NAMES[seat]);
  const player = document.createElement('span');
  player.className = 'player';
  title.append(player);
  const tags = {};
  for (const [key, text, kind] of [['declarer', 'Declarer', ''], ['dummy', 'Dummy', ''], ['turn', 'to play', ' turn']]) {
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
    symbol.setAttribute('aria-label', SUIT_NAMES[suit]);
    const dash = document.createElement('span');
    dash.className = 'void';
    dash.textContent = '—';
    voids[suit] = dash;
    row.append(symbol, dash);
    for (const card of state.hands[seat].filter((held) => held[0] === suit)) {
      const button = cardElement(card, 'button');
      button.type = 'button';
      const badge = document.createElement('span');
      badge.setAttribute('aria-hidden', 'true');
      button.append(badge);
      buttons.set(card, button);
      row.append(button);
    }
    suits.append(row);
  }
  $('seat-' + seat).replaceChildren(title, suits);
  return { deal: state.deal, player, tags, voids, buttons };
}

function renderHand(seat, pos) {
  if (!drawnHands[seat] || drawnHands[seat].deal !== state.deal) drawnHands[seat] = buildHand(seat);
  const { player, tags, voids, buttons } = drawnHands[seat];
  player.textContent = state.players[seat] || '';
  const toPlay = pos.seatToPlay === seat;
  $('seat-' + seat).classList.toggle('to-play', toPlay);
  tags.declarer.hidden = seat !== state.declarer;
  tags.dummy.hidden = seat !== next(state.declarer, 2);
  tags.turn.hidden = !toPlay;
  for (const [card, button] of buttons) {
    button.hidden = pos.gone.has(card);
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
  const playable = seat === pos.seatToPlay && !refusalOf(pos, card);
  button.disabled = !playable;
  button.classList.toggle('playable', playable);
  const value = playable && state.values ? state.values.get(card) : undefined;
  const shown = value === undefined ? null : describe(value, pos);
  const best = Boolean(shown) && state.settled && state.best.has(card);
  button.classList.toggle('best', best);
  button.classList.toggle('run-start', Boolean(shown) && span > 0);
  const badge = button.lastChild;
  badge.hidden = !shown;
  if (!shown) {
    badge.textContent = '';
    delete button.dataset.tricks;
    button.setAttribute('aria-label', cardWords(card));
    button.removeAttribute('title');
    return;
  }
  badge.className = 'value' + (shown.settled ? '' : ' range') + (span ? '' : ' in-run') + (span > 1 ? ' spans' : '');
  badge.style.setProperty('--span', Math.max(span, 1));
  badge.textContent = shown.badge;
  button.dataset.tricks = typeof value === 'number' ? value : `${value.low}-${value.high}`;
  button.setAttribute('aria-label', `${cardWords(card)}, ${shown.words}${best ? ', best' : ''}`);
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
      card.setAttribute('aria-label', `${SEAT_NAMES[seat]}: ${cardWords(entries[i].card)}`);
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
  const dealer = state.dealer || SEATS[(state.board - 1) % 4];
  const vulnerable = state.vulnerable || VULNERABLE[(state.board - 1) % 16];
  $('board-info').textContent = `Board ${state.board} · Dealer ${SEAT_NAMES[dealer]} · Vulnerable: ${vulnerable}`;
}

function statusText(pos) {
  if (pos.seatToPlay === null) {
    const tricks = pos.won[sideOf(state.declarer)];
    return `The deal is over: N/S ${pos.won.NS}, E/W ${pos.won.EW} tricks` +
      (state.level ? `; ${contractText()} by ${SEAT_NAMES[state.declarer]} ${resultAndScore(tricks)}.` : '.');
  }
  const seat = SEAT_NAMES[pos.seatToPlay];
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
  status.dataset.overall = state.overall === null ? '' : rangeText(tricksOf(state.overall, pos, null));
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
      button.append(card);
    });
    const cards = trick.cards.map((entry, j) => `${SEAT_NAMES[entry.seat]} ${cardWords(entry.card)}` +
      (costOf(reviewed[i * 4 + j]) ? `, which cost ${tricksWord(costOf(reviewed[i * 4 + j]))}` : '')).join(', ');
    button.setAttribute('aria-label', `Trick ${i + 1}, led by ${SEAT_NAMES[trick.cards[0].seat]}: ${cards}` +
      (trick.winner ? `; won by ${SEAT_NAMES[trick.winner]}` : ''));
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

// ---- Review of a played line ---------------------------------------------------------------

const costOf = (entry) => (entry ? entry.cost : 0);
const tricksWord = (count) => `${count} trick${count === 1 ? '' : 's'}`;

// The review's entry for each card of the line on the table, as far as the line still is the
// one reviewed.
function reviewedCards() {
  const review = state.review;
  if (!review || review.deal !== state.deal || review.trumps !== state.trumps || review.declarer !== state.declarer)
    return [];
  const cards = [];
  for (let i = 0; i < review.cards.length && state.line[i] === review.cards[i].card; ++i) cards.push(review.cards[i]);
  return cards;
}

// The cards that cost tricks, by side; a click goes to the position where each was played.
function renderReview() {
  const reviewed = reviewedCards();
  $('review-button').hidden = !reviewAvailable || state.line.length === 0;
  $('review').hidden = reviewed.length === 0;
  if (!reviewed.length) return;
  const claim = state.review.claim && reviewed.length === state.review.cards.length ? state.review.claim : null;
  redrawOnChange($('costly'), [state.declarer, state.review.start, claim, reviewed], () => drawReview(reviewed, claim));
}

function drawReview(reviewed, claim) {
  $('review-start').textContent = `At the start the declarer's side takes ${tricksWord(state.review.start)}` +
    ` double dummy; after card ${reviewed.length}, ${tricksWord(reviewed[reviewed.length - 1].declarer_tricks)}.` +
    (claim ? ` The claim of ${tricksWord(claim.tricks)} against ${claim.declarer_tricks} double dummy.` : '');
  const played = claim ? claim.tricks : reviewed.length === 52 ? reviewed[51].declarer_tricks : null;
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
async function probeReview() {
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
async function reviewLine() {
  if (!reviewAvailable || !state.line.length) return;
  const request = { deal: state.deal, trumps: state.trumps, declarer: state.declarer, played: state.line };
  const claim = state.claim;
  if (claim && claim.deal === state.deal && JSON.stringify(claim.line) === JSON.stringify(state.line))
    request.claim = claim.tricks;
  const button = $('review-button');
  button.disabled = true;
  try {
    const ask = () => fetch('/api/review', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(request),
    });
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

function updateButtons() {
  $('undo').disabled = state.at === 0;
  $('deal-start').disabled = state.at === 0;
  $('trick-start').disabled = state.at === 0;
  $('redo').disabled = state.at === state.line.length;
}

// The fragment of the address that opens this position again.
function fragment() {
  let text = `deal=${encodeURIComponent(state.deal)}&trumps=${state.trumps}&declarer=${state.declarer}` +
    `&board=${state.board}`;
  if (state.level) text += `&level=${state.level}`;
  if (state.level && state.doubled) text += `&doubled=${state.doubled}`;
  if (state.at) text += `&play=${played().join(',')}`;
  return '#' + text;
}

function render() {
  const pos = shownPosition();
  const focused = document.activeElement;
  const onTable = focused && focused !== $('felt') && focused.closest && focused.closest('#felt');
  placeSeats();
  for (const seat of SEATS) renderHand(seat, pos);
  renderTrick(pos);
  renderStatus(pos);
  renderHistory();
  renderReview();
  updateButtons();
  // Focus stays on the table: on the same card while it can be played, else on the first
  // card the seat to play can play.
  if (onTable && !(focused.matches('button.card.playable') && !focused.hidden)) {
    const first = document.querySelector('#felt button.card.playable');
    (first || $('felt')).focus({ preventScroll: true });
  }
  updateAddress();
}

// The address follows the position: one entry of the browser's history a trick, so that Back
// and Forward step through the play; a refused link stays as it came until the next move.
function updateAddress() {
  const text = fragment();
  const trick = `${state.deal} ${Math.floor(state.at / 4)}`;
  if (location.hash === keptLink || location.hash === text) {
    addressTrick = trick;
    return;
  }
  if (addressTrick !== null && addressTrick !== trick) history.pushState(null, '', text);
  else history.replaceState(null, '', text);
  addressTrick = trick;
}

// ---- Solving ------------------------------------------------------------------------------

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

// The position changed: show it now without values, and solve it once the changes pause.
function changed() {
  if (running) running.abort();
  running = null;
  clearTimeout(solveTimer);
  Object.assign(state, { values: null, overall: null, best: new Set(), settled: false, failed: '' });
  render();
  if (shownPosition().seatToPlay === null) {
    announce();
    return;
  }
  solveTimer = setTimeout(() => solveShown(0), SOLVE_DELAY_MS);
}

function announce() {
  $('announce').textContent = statusText(shownPosition());
}

function takeValues(event, settled) {
  const values = new Map();
  for (const entry of event.cards) values.set(entry.card, 'tricks' in entry ? entry.tricks : entry);
  Object.assign(state, { values, overall: event.overall, best: new Set(event.best || []), settled });
  render();
  if (settled) announce();
}

// Solves the position shown, streaming its narrowing steps; a busy server is asked again.
async function solveShown(attempt) {
  const controller = new AbortController();
  running = controller;
  const fail = (message) => {
    if (running !== controller) return;
    running = null;
    state.failed = message;
    showError(`No values: ${message}`);
    render();
    announce();
  };
  let response;
  try {
    response = await fetch('/api/stream', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ deal: state.deal, trumps: state.trumps, declarer: state.declarer, played: played() }),
      signal: controller.signal,
    });
  } catch (error) {
    if (!controller.signal.aborted) fail('the server cannot be reached (' + error.message + ')');
    return;
  }
  if (!response.ok) {
    let message = `the server answered ${response.status}`;
    try {
      message = (await response.json()).error;
    } catch (ignored) { /* the status says enough */ }
    if (running !== controller) return;
    if (response.status === 503 && attempt < BUSY_RETRIES) {
      running = null;
      solveTimer = setTimeout(() => solveShown(attempt + 1), 250 * (attempt + 1));
      return;
    }
    fail(message);
    return;
  }
  showError('');
  let settled = false;
  try {
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    let buffer = '';
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      const taken = takeEvents(buffer + decoder.decode(value, { stream: true }));
      buffer = taken.rest;
      if (running !== controller) return;
      for (const event of taken.events) {
        // The server ends a stream it had to stop (its time limit) with an error event.
        if (event.name === 'error') {
          fail(event.data.error);
          return;
        }
        settled = event.name === 'result';
        takeValues(event.data, settled);
      }
    }
  } catch (error) {
    if (!controller.signal.aborted) fail('the solve was cut off (' + error.message + ')');
    return;
  }
  if (!settled) fail('the solve ended without a result');
  if (running === controller) running = null;
}

// ---- Moves --------------------------------------------------------------------------------

// A move through the play; what was said about the position before it is done with.
function goTo(at) {
  keptLink = null;
  state.at = Math.max(0, Math.min(at, state.line.length));
  showNotice('');
  $('link-box').hidden = true;
  changed();
}

// Plays `card` if the seat to play may; a card other than the next one to redo starts a new line.
function play(card) {
  const why = refusalOf(shownPosition(), card);
  if (why) return why;
  if (state.line[state.at] !== card) state.line = [...played(), card];
  goTo(state.at + 1);
  return '';
}

const undo = () => state.at > 0 && goTo(state.at - 1);
const redo = () => state.at < state.line.length && goTo(state.at + 1);
// At a trick's start, back to the start of the trick before.
const trickStart = () => state.at > 0 && goTo(state.at % 4 === 0 ? state.at - 4 : state.at - (state.at % 4));

function playTyped(text) {
  const card = cardOfText(text);
  const why = card ? play(card) : 'no card: a suit letter then a rank, as S5 or h10';
  showError(why ? `Invalid play: ${text.trim() || '(nothing)'}: ${why}` : '');
  return !why;
}

// Keeps as much of the line as stands with new trumps or a new declarer, and says where it
// stops standing. The line set aside comes back when its trumps and declarer do.
function keepLine(change, before, what) {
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
function setDeal(dealt, settings, line = [], at = 0, origin = 'the play') {
  keptLink = null;
  Object.assign(state, { deal: dealt.deal, hands: dealt.hands, line, at }, settings);
  $('deal-text').value = dealt.deal;
  $('trumps').value = state.trumps;
  $('declarer').value = state.declarer;
  $('level').value = state.level;
  $('doubled').value = state.doubled;
  renderAuction(null);
  $('board').value = state.board;
  $('dd-table').hidden = true;
  $('par').textContent = '';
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
function dealFromForm() {
  const hands = {};
  for (const seat of SEATS) hands[seat] = $('hand-' + seat).value;
  if ($('hands-entry').open && SEATS.some((seat) => hands[seat].trim())) return dealOfHands(hands);
  return dealOfText($('deal-text').value);
}

function randomDeal() {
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

const formSettings = () => ({ trumps: $('trumps').value, declarer: $('declarer').value, level: $('level').value,
                              doubled: $('doubled').value, board: boardNumber(), dealer: null,
                              vulnerable: null, players: {} });

function boardNumber() {
  const board = Math.trunc(Number($('board').value));
  return Number.isFinite(board) && board >= 1 ? board : 1;
}

// ---- Shared links -------------------------------------------------------------------------

// The fields of the address's fragment.
function fragmentFields() {
  const fields = {};
  for (const pair of location.hash.slice(1).split('&')) {
    const at = pair.indexOf('=');
    if (at > 0) fields[pair.slice(0, at)] = decodeURIComponent(pair.slice(at + 1).replace(/\+/g, ' '));
  }
  return fields;
}

// Opens the position of the address's fragment; false when it names no deal or its deal is
// refused. A field the page cannot take is said, and the address is kept as it came until the
// next move.
function openFragment() {
  const fields = fragmentFields();
  if (!fields.deal) return false;
  const dealt = dealOfText(fields.deal);
  if (dealt.error) {
    showNotice('The link\'s deal is refused: ' + dealt.error);
    return false;
  }
  const refused = [];
  const pick = (name, allowed, fallback) => {
    const value = fields[name];
    if (value === undefined || value === '') return fallback;
    if (allowed.includes(value.toUpperCase())) return value.toUpperCase();
    refused.push(`${name}=${value} (one of ${allowed.join(', ')})`);
    return fallback;
  };
  const line = (fields.play || '').split(',').filter((text) => text.trim()).map((text) => cardOfText(text) || text);
  const board = fields.board === undefined ? 1 : Math.trunc(Number(fields.board));
  if (!(Number.isFinite(board) && board >= 1)) refused.push(`board=${fields.board} (a board number from 1)`);
  const settings = {
    trumps: pick('trumps', ['S', 'H', 'D', 'C', 'N'], 'S'),
    declarer: pick('declarer', SEATS, 'S'),
    level: pick('level', ['1', '2', '3', '4', '5', '6', '7'], ''),
    doubled: pick('doubled', ['X', 'XX'], ''),
    board: Number.isFinite(board) && board >= 1 ? board : 1, dealer: null, vulnerable: null, players: {},
  };
  // A move through the play of the deal on the table (Back and Forward) keeps the line to redo.
  const same = state.deal === dealt.deal && state.trumps === settings.trumps && state.declarer === settings.declarer;
  if (same && !refused.length && line.every((card, i) => state.line[i] === card)) {
    Object.assign(state, { level: settings.level, doubled: settings.doubled, board: settings.board });
    goTo(line.length);
    return true;
  }
  const link = location.hash;
  setDeal(dealt, settings, line, line.length, 'The link\'s play');
  if (refused.length) {
    showNotice(`The link's ${listed(refused)} ${refused.length > 1 ? 'are' : 'is'} refused; the rest is shown.`);
    keptLink = link;
    history.replaceState(null, '', link);
  }
  return true;
}

async function copyLink() {
  const link = location.href.split('#')[0] + fragment();
  const box = $('link-box');
  box.value = link;
  box.hidden = false;
  try {
    await navigator.clipboard.writeText(link);
    showNotice('The link to this position is copied.');
  } catch (ignored) {
    showNotice('Copy the link from the box below.');
  }
  box.select();
}

// ---- Hand-record files --------------------------------------------------------------------

// A board as the server reads it from a file into the page's form of it: the deal or why it
// cannot be read, the contract and the play as the file gives them.
function entryOfBoard(board) {
  const contract = board.contract;
  return {
    dealt: board.error ? { error: `line ${board.line}: ${board.error}` } : dealOfText(board.deal),
    board: board.board, dealer: board.dealer, vulnerable: board.vulnerable,
    level: contract ? String(contract.level) : '', trumps: contract ? contract.strain : null,
    declarer: contract ? contract.declarer : null, doubled: contract ? DOUBLINGS[contract.doubled] : '',
    play: board.play || [], claim: board.claim ?? null, auction: board.auction || [],
    players: board.players || {}, event: board.event || '',
    playError: board.playError ? `line ${board.line}: ${board.playError}` : '',
  };
}

function boardLabel(entry, i) {
  const parts = [`Board ${entry.board || i + 1}`];
  if (entry.level) parts.push(`${entry.level}${SYMBOLS[entry.trumps]}${entry.doubled} by ${entry.declarer}`);
  if (entry.play.length) parts.push(`${entry.play.length} cards played`);
  if (entry.dealt.error) parts.push(entry.dealt.error);
  return parts.join(' · ');
}

// Sends the file to the server, whose reader is tenace-batch's, and lists its boards.
async function loadFile(file) {
  if (!file) return;
  let reply;
  try {
    const text = await file.text();
    const response = await fetch('/api/boards', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ name: file.name, text }),
    });
    reply = await response.json();
    if (!response.ok) {
      showError(`${file.name} cannot be read: ${reply.error}`);
      return;
    }
  } catch (error) {
    showError(`${file.name} cannot be read: ${error.message}`);
    return;
  }
  loadedBoards = reply.boards.map(entryOfBoard);
  showError('');
  $('file-name').textContent = `${file.name}: ${loadedBoards.length} board${loadedBoards.length === 1 ? '' : 's'}`;
  const list = $('boards');
  list.replaceChildren();
  loadedBoards.forEach((entry, i) => {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.boardIndex = i;
    button.textContent = boardLabel(entry, i);
    button.disabled = Boolean(entry.dealt.error);
    button.addEventListener('click', () => openBoard(i));
    item.append(button);
    list.append(item);
  });
  $('boards-panel').hidden = false;
  const first = loadedBoards.findIndex((entry) => !entry.dealt.error);
  if (first >= 0) openBoard(first);
}

// The auction of a loaded board in four columns, West first, from the dealer's column on; an
// alerted call is marked.
function renderAuction(entry) {
  const body = $('auction').tBodies[0];
  body.replaceChildren();
  $('auction').hidden = !entry || entry.auction.length === 0;
  if (!entry || !entry.auction.length) return;
  const columns = ['W', 'N', 'E', 'S'];
  const cells = [...Array(columns.indexOf(entry.dealer || 'N')).fill(''), ...entry.auction];
  for (let i = 0; i < cells.length; i += 4) {
    const row = body.insertRow();
    for (const call of cells.slice(i, i + 4)) {
      const cell = row.insertCell();
      const alerted = call.endsWith('!');
      const text = alerted ? call.slice(0, -1) : call;
      const bid = /^([1-7])(NT|[SHDC])$/.exec(text);
      cell.textContent = bid ? bid[1] + SYMBOLS[bid[2][0]] : text;
      if (bid && isRed(bid[2])) cell.className = 'red';
      if (alerted) {
        cell.classList.add('alerted');
        cell.title = 'alerted';
        cell.append('!');
      }
    }
  }
}

// A board of the loaded file on the table; its play, if any, waits to be stepped through.
function openBoard(index) {
  const entry = loadedBoards[index];
  for (const button of $('boards').querySelectorAll('button'))
    button.toggleAttribute('aria-current', Number(button.dataset.boardIndex) === index);
  setDeal(entry.dealt, {
    trumps: entry.trumps || state.trumps, declarer: entry.declarer || state.declarer, level: entry.level,
    doubled: entry.doubled, board: entry.board || index + 1, dealer: entry.dealer,
    vulnerable: entry.vulnerable, players: entry.players,
  }, entry.play, 0, 'The board\'s play');
  renderAuction(entry);
  if (entry.playError) showNotice(`The board's play stops early: ${entry.playError}`);
  state.claim = entry.claim === null ? null : { deal: state.deal, line: state.line, tricks: entry.claim };
  reviewLine();
}

// ---- Table and par ------------------------------------------------------------------------

async function showTable() {
  if (!state.deal) return;
  const button = $('table-button');
  button.disabled = true;
  $('par').textContent = 'Solving the table…';
  try {
    const response = await fetch('/api/table', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ deal: state.deal, board: state.board }),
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
        const trumps = 'CDHSN'[strain];
        const level = Math.max(1, tricks - 6);
        cell.dataset.cell = seat + trumps;
        if (tricks >= 7) cell.className = 'makes';
        // A click on a cell plays its contract: the level its tricks make (1 when none).
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = tricks;
        button.title = `Play ${level}${SYMBOLS[trumps]} by ${SEAT_NAMES[seat]}: ${tricks} tricks double dummy`;
        button.addEventListener('click', () => {
          for (const [id, value] of [['level', String(level)], ['trumps', trumps], ['declarer', seat]]) {
            $(id).value = value;
            $(id).dispatchEvent(new Event('change'));
          }
        });
        cell.append(button);
      });
    }
    $('dd-table').hidden = false;
    $('par').textContent = `Board ${reply.board}, dealer ${SEAT_NAMES[reply.dealer]}, ` +
      `vulnerable: ${reply.vulnerable}. Par: ${reply.par}`;
  } catch (error) {
    $('par').textContent = '';
    showError('The table failed: ' + error.message);
  } finally {
    button.disabled = false;
  }
}

// ---- Keys ---------------------------------------------------------------------------------

function onKey(event) {
  const target = event.target;
  if (target.closest('input, select, textarea, summary') || event.ctrlKey || event.metaKey || event.altKey) return;
  // The arrows and Home scroll the page, so they move through the play only with focus on the table.
  const tableKeys = { ArrowLeft: undo, ArrowRight: redo, ArrowUp: trickStart, Home: () => goTo(0) };
  const action = event.key === 'Backspace' ? undo : target.closest('#felt') ? tableKeys[event.key] : undefined;
  if (action) {
    event.preventDefault();
    typed = '';
    action();
    return;
  }
  if (event.key.length !== 1) return;
  const key = event.key.toUpperCase();
  if (typed === 'S1' || typed === 'H1' || typed === 'D1' || typed === 'C1') {
    if (key === '0') playTyped(typed + key);
    typed = '';
  } else if (typed === '' ? 'SHDC'.includes(key) : RANKS.includes(key) || key === '1') {
    typed += key;
    if (typed.length === 2 && key !== '1') {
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
    const dealt = dealFromForm();
    if (dealt.error) showError(dealt.error);
    else setDeal(dealt, formSettings());
  });
  $('random-deal').addEventListener('click', () => setDeal(randomDeal(), formSettings()));
  // New trumps or a new declarer apply to the deal on the table, and keep what of its play stands.
  const changeSetting = (field, change, what) => {
    const before = { trumps: state.trumps, declarer: state.declarer };
    state[field] = $(field).value;
    keepLine(change(state[field]), before, what);
    changed();
  };
  $('trumps').addEventListener('change', () =>
    changeSetting('trumps', (trumps) => `${STRAIN_NAMES[trumps]} as trumps`, 'trump suit'));
  $('declarer').addEventListener('change', () =>
    changeSetting('declarer', (declarer) => `${SEAT_NAMES[declarer]} declaring`, 'declarer'));
  $('level').addEventListener('change', () => {
    state.level = $('level').value;
    render();
  });
  $('doubled').addEventListener('change', () => {
    state.doubled = $('doubled').value;
    render();
  });
  $('board').addEventListener('change', () => {
    Object.assign(state, { board: boardNumber(), dealer: null, vulnerable: null });
    render();
  });
  $('values-view').addEventListener('change', render);
  $('bottom-seat').addEventListener('change', render);
  $('undo').addEventListener('click', undo);
  $('redo').addEventListener('click', redo);
  $('trick-start').addEventListener('click', trickStart);
  $('deal-start').addEventListener('click', () => goTo(0));
  $('copy-link').addEventListener('click', copyLink);
  $('file-input').addEventListener('change', () => loadFile($('file-input').files[0]));
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', (event) => {
    if (!event.relatedTarget) document.body.classList.remove('dropping');
  });
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    document.body.classList.remove('dropping');
    loadFile(event.dataTransfer.files[0]);
  });
  $('play-form').addEventListener('submit', (event) => {
    event.preventDefault();
    if (playTyped($('play-input').value)) $('play-input').value = '';
  });
  $('table-form').addEventListener('submit', (event) => {
    event.preventDefault();
    Object.assign(state, { board: boardNumber(), dealer: null, vulnerable: null });
    render();
    showTable();
  });
  $('felt').addEventListener('click', (event) => {
    const button = event.target.closest && event.target.closest('button.card.playable');
    if (button) play(button.dataset.card);
  });
  $('retry').addEventListener('click', () => changed());
  $('review-button').addEventListener('click', reviewLine);
  document.addEventListener('keydown', onKey);
  window.addEventListener('hashchange', () => {
    if (location.hash !== fragment() && location.hash !== keptLink) openFragment();
  });
  const link = location.hash;
  if (!openFragment()) {
    const refusal = $('notice').textContent;
    setDeal(dealOfText(SAMPLE.deal), { trumps: SAMPLE.trumps, declarer: SAMPLE.declarer, level: '',
                                       doubled: '', board: 1, dealer: null, vulnerable: null, players: {} });
    // A refused link stays in the address, and its refusal on the page, with the sample deal.
    if (link.length > 1) {
      keptLink = link;
      history.replaceState(null, '', link);
      showNotice(refusal);
    }
  }
  probeReview();
}

start();
