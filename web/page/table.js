// The double-dummy table and par of the deal on the table, solved in the background whenever
// the deal or the board changes, and stopped on demand or by the next change.

import { SEAT_NAMES, SYMBOLS } from './cards.js';
import { $, showError } from './dom.js';
import { claimHolds, shownPosition, state } from './state.js';

const BUSY_RETRIES = 5;

let running = null;  // the AbortController of the table being solved
let shownKey = '';   // the deal and board the table shown, being solved or stopped is of
let pendingKey = ''; // the deal and board whose table waits to start
let pendingTimer = 0;
const TABLE_DELAY_MS = 400;

const keyOfBoard = () => JSON.stringify([state.deal, state.board]);

// Starts solving the table of the deal and board on the table when it is not already shown,
// being solved, or stopped by the player; once the values of the position shown are in, so that
// the play's own solve has the machine first.
export function keepTableCurrent() {
  if (!state.deal || keyOfBoard() === shownKey) return;
  const waiting = shownPosition().seatToPlay !== null && !state.settled && !state.failed && !claimHolds();
  if (waiting || pendingKey !== keyOfBoard()) {
    if (running) stopSolving();
    clearTimeout(pendingTimer);
    pendingKey = '';
    $('dd-table').hidden = true;
    $('par').textContent = 'The table comes once the values are in…';
  }
  if (waiting || pendingKey) return;
  // Boards stepped through quickly start no table each: it waits for the deal to stay a moment.
  pendingKey = keyOfBoard();
  pendingTimer = setTimeout(() => {
    if (pendingKey === keyOfBoard()) showTable();
  }, TABLE_DELAY_MS);
}

function stopSolving() {
  running.abort();
  running = null;
  $('table-stop').hidden = true;
}

// Stops the table being solved; "Table and par" solves it again.
export function stopTable() {
  if (!running) return;
  stopSolving();
  $('par').textContent = 'The table was stopped; "Table and par" solves it.';
}

// Solves the table and par of the deal on the table, the one being solved before stopped.
export async function showTable() {
  if (!state.deal) return;
  if (running) running.abort();
  clearTimeout(pendingTimer);
  pendingKey = '';
  const controller = new AbortController();
  running = controller;
  shownKey = keyOfBoard();
  const request = { deal: state.deal, board: state.board };
  $('dd-table').hidden = true;
  $('par').textContent = 'Solving the table…';
  $('table-stop').hidden = false;
  const done = () => {
    if (running !== controller) return false;
    running = null;
    $('table-stop').hidden = true;
    return true;
  };
  try {
    for (let attempt = 0; ; ++attempt) {
      const response = await fetch('/api/table', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(request),
        signal: controller.signal,
      });
      const reply = await response.json();
      if (running !== controller) return;
      if (response.status === 503 && attempt < BUSY_RETRIES) {
        await new Promise((resolve) => { setTimeout(resolve, 250 * (attempt + 1)); });
        if (running !== controller) return;
        continue;
      }
      if (!done()) return;
      if (!response.ok) {
        $('par').textContent = '';
        showError(reply.error);
        return;
      }
      drawTable(reply);
      return;
    }
  } catch (error) {
    if (controller.signal.aborted || !done()) return;
    $('par').textContent = '';
    showError('The table failed: ' + error.message);
  }
}

const PREVIOUS_SEAT = { N: 'W', E: 'N', S: 'E', W: 'S' };

// Sets the page's controls, each by its id, as the player would.
function choose(settings) {
  for (const [id, value] of settings) {
    $(id).value = value;
    $(id).dispatchEvent(new Event('change'));
  }
}

// The rows N, S, E, W of `rows` (each seat's tricks in C, D, H, S, NT) under the row heading
// `heading`; `cellOf(seat, trumps, tricks)` gives each cell's {title, settings, makes}, a click
// choosing the settings.
function drawRows(rows, heading, cellOf) {
  $('dd-table').tHead.rows[0].cells[0].firstChild.textContent = heading;
  const body = $('dd-table').tBodies[0];
  body.replaceChildren();
  for (const seat of ['N', 'S', 'E', 'W']) {
    const row = body.insertRow();
    const head = document.createElement('th');
    head.scope = 'row';
    head.textContent = seat;
    row.append(head);
    rows[seat].forEach((tricks, strain) => {
      const trumps = 'CDHSN'[strain];
      const { title, settings, makes } = cellOf(seat, trumps, tricks);
      const cell = row.insertCell();
      cell.dataset.cell = seat + trumps;
      if (makes) cell.className = 'makes';
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = tricks;
      button.title = title;
      button.addEventListener('click', () => choose(settings));
      cell.append(button);
    });
  }
  $('dd-table').hidden = false;
}

function drawTable(reply) {
  if (reply.dealTricks) {
    // An ending: each seat on lead and the tricks its side takes; a click puts it on lead.
    drawRows(reply.leaders, 'On lead', (seat, trumps, tricks) => ({
      title: `${SEAT_NAMES[seat]} on lead in ${SYMBOLS[trumps]}: ${tricks} of ${reply.dealTricks} ` +
        `tricks for ${SEAT_NAMES[seat]}'s side double dummy`,
      settings: [['trumps', trumps], ['declarer', PREVIOUS_SEAT[seat]]],
      makes: false,
    }));
    $('par').textContent = `An ending of ${reply.dealTricks} trick${reply.dealTricks === 1 ? '' : 's'}: ` +
      'each row gives the tricks the side of the seat on lead takes. An ending has no par.';
    return;
  }
  // A click on a cell plays its contract: the level its tricks make (1 when none).
  drawRows(reply.tricks, 'Declarer', (seat, trumps, tricks) => {
    const level = Math.max(1, tricks - 6);
    return {
      title: `Play ${level}${SYMBOLS[trumps]} by ${SEAT_NAMES[seat]}: ${tricks} tricks double dummy`,
      settings: [['level', String(level)], ['trumps', trumps], ['declarer', seat]],
      makes: tricks >= 7,
    };
  });
  $('par').textContent = `Board ${reply.board}, dealer ${SEAT_NAMES[reply.dealer]}, ` +
    `vulnerable: ${reply.vulnerable}. Par: ${reply.par}`;
}
