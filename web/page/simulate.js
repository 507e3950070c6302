// The Simulate panel: the leads against the contract on the table with the leader's hand kept,
// or the declaring side's contracts with its two hands kept, over deals the server deals
// around them; the progress streams in and Stop ends the run.

import { SEAT_NAMES, SEATS, SYMBOLS } from './cards.js';
import { $ } from './dom.js';
import { readEvents } from './solve.js';
import { state } from './state.js';

let running = null;  // the AbortController of the run in flight

// The game level of a strain, for the contracts question when no level is chosen.
const GAME_LEVELS = { N: 3, S: 4, H: 4, D: 5, C: 5 };
const strainName = (strain) => (strain === 'N' ? 'NT' : strain);
const partnerOf = (seat) => SEATS[(SEATS.indexOf(seat) + 2) % 4];
const percent = (estimate) => (100 * estimate.mean).toFixed(1) + '%';

function setStatus(text) {
  $('sim-status').textContent = text;
}

function setRunning(controller) {
  running = controller;
  $('sim-start').disabled = Boolean(controller);
  $('sim-stop').hidden = !controller;
}

// The request of the question chosen about the deal on the table, or the reason there is none.
function request() {
  if (!state.deal) return { error: 'Deal the cards first.' };
  const question = $('sim-question').value;
  const asked = {
    question, deal: state.deal, count: Number($('sim-count').value),
    seed: Number($('sim-seed').value), condition: $('sim-condition').value,
  };
  const strain = strainName(state.trumps);
  if (question === 'leads') {
    if (!state.level) return { error: 'Choose the contract\'s level to simulate the leads against it.' };
    asked.contract = `${state.level}${strain}${state.doubled}:${state.declarer}`;
  } else {
    const seats = [state.declarer, partnerOf(state.declarer)];
    const strains = strain === 'NT' ? ['NT'] : [strain, 'NT'];
    asked.pairs = strains.flatMap((named) => seats.map((seat) => `${named}:${seat}`));
  }
  return { asked };
}

function cell(row, text) {
  const element = document.createElement(row.parentElement.tagName === 'THEAD' ? 'th' : 'td');
  element.textContent = text;
  row.append(element);
}

// The result as rows: a lead's cards, the defence's average tricks and the chance to beat the
// contract; or a contract, the declarer's average tricks and the chance to make it.
function showResult(result) {
  const table = $('sim-result');
  const head = table.tHead.rows[0];
  const body = table.tBodies[0];
  head.replaceChildren();
  body.replaceChildren();
  const leads = result.analysis === 'leads';
  for (const title of leads ? ['Lead', 'Defence tricks', 'Beats it'] : ['Contract', 'Tricks', 'Makes'])
    cell(head, title);
  if (leads) {
    for (const lead of result.leads) {
      const row = body.insertRow();
      cell(row, lead.cards.map((card) => SYMBOLS[card[0]] + card[1]).join(' '));
      cell(row, lead.tricks.mean.toFixed(2));
      cell(row, percent(lead.defeats));
    }
  } else {
    for (const figure of result.figures) {
      const [strain, seat] = figure.pair.split(':');
      const level = Number(state.level) || GAME_LEVELS[strain === 'NT' ? 'N' : strain];
      const row = body.insertRow();
      cell(row, `${level}${strain === 'NT' ? 'NT' : SYMBOLS[strain]} by ${SEAT_NAMES[seat]}`);
      cell(row, figure.tricks.mean.toFixed(2));
      cell(row, percent(figure.makes[level - 1]));
    }
  }
  table.hidden = false;
  setStatus(`${result.solved} deals (seed ${result.seed}).`);
}

async function start(event) {
  event.preventDefault();
  const made = request();
  if (made.error) {
    setStatus(made.error);
    return;
  }
  const controller = new AbortController();
  setRunning(controller);
  $('sim-result').hidden = true;
  $('sim-progress').value = 0;
  $('sim-progress').max = made.asked.count;
  setStatus('Dealing and solving…');
  try {
    const response = await fetch('/api/simulate', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(made.asked),
      signal: controller.signal,
    });
    if (!response.ok) {
      setStatus((await response.json()).error);
      return;
    }
    await readEvents(response, (events) => {
      for (const { name, data } of events) {
        if (name === 'progress') {
          $('sim-progress').value = data.solved;
          setStatus(`${data.solved} of ${data.count} deals solved…`);
        } else if (name === 'result') {
          showResult(data);
        } else {
          setStatus(data.error);
        }
      }
      return true;
    });
  } catch (error) {
    setStatus(controller.signal.aborted ? 'Stopped.' : 'The run was cut off (' + error.message + ').');
  } finally {
    if (running === controller) setRunning(null);
  }
}

function stop() {
  if (running) running.abort();
}

export function startSimulatePanel() {
  $('sim-form').addEventListener('submit', start);
  $('sim-stop').addEventListener('click', stop);
}
