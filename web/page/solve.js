// Solving the position shown: the server's stream of narrowing values.

import { $, showError } from './dom.js';
import { claimHolds, played, shownPosition, state } from './state.js';
import { render, statusText } from './render.js';
import { cancelSolverMove, solverMove } from './solver_play.js';

// Quick steps (undo held down, a click on a trick) are shown at once and solved once they stop.
const SOLVE_DELAY_MS = 120;
const BUSY_RETRIES = 5;

let running = null;  // the AbortController of the solve in flight
let solveTimer = 0;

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

// Reads a response's Server-Sent Events, handing `take` the events of each piece received as
// they come, until the stream ends (true) or `take` answers false (false).
export async function readEvents(response, take) {
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  let buffer = '';
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return true;
    const taken = takeEvents(buffer + decoder.decode(value, { stream: true }));
    buffer = taken.rest;
    if (!take(taken.events)) return false;
  }
}

// The position changed: show it now without values, and solve it once the changes pause.
export function changed() {
  if (running) running.abort();
  running = null;
  clearTimeout(solveTimer);
  cancelSolverMove();
  Object.assign(state, { values: null, overall: null, best: new Set(), settled: false, failed: '' });
  render();
  if (shownPosition().seatToPlay === null || claimHolds()) {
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
  if (!settled) return;
  announce();
  solverMove();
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
    const ended = await readEvents(response, (events) => {
      if (running !== controller) return false;
      for (const event of events) {
        // The server ends a stream it had to stop (its time limit) with an error event.
        if (event.name === 'error') {
          fail(event.data.error);
          return false;
        }
        settled = event.name === 'result';
        takeValues(event.data, settled);
      }
      return true;
    });
    if (!ended) return;
  } catch (error) {
    if (!controller.signal.aborted) fail('the solve was cut off (' + error.message + ')');
    return;
  }
  if (!settled) fail('the solve ended without a result');
  if (running === controller) running = null;
}
