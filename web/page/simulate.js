// The Simulate panel: the leads against the contract on the table with the leader's hand kept,
// or the declaring side's contracts with its two hands kept, and two contracts compared, over
// deals the server deals around them, under the board's vulnerability or a chosen one; the
// progress streams in and Stop ends the run.

import { SEAT_NAMES, SEATS, SYMBOLS, sideName, sideOf } from './cards.js';
import { $ } from './dom.js';
import { readEvents } from './solve.js';
import { boardVulnerable, state } from './state.js';

let running = null;  // the AbortController of the run in flight

// The game level of a strain, for the contracts question when no level is chosen.
const GAME_LEVELS = { N: 3, S: 4, H: 4, D: 5, C: 5 };
const strainName = (strain) => (strain === 'N' ? 'NT' : strain);
const partnerOf = (seat) => SEATS[(SEATS.indexOf(seat) + 2) % 4];
const percent = (estimate) => (100 * estimate.mean).toFixed(1) + '%';
const signed = (value, digits) => (value < 0 ? '−' : '') + Math.abs(value).toFixed(digits);
// A figure and, below it, its standard error, as tenace-sim prints them: "277.90 ± 15.68",
// "48.5% ± 3.4%".
function estimateCell(row, mean, error) {
  cell(row, mean);
  const shown = document.createElement('span');
  shown.className = 'sim-error';
  shown.textContent = ` ± ${error}`;
  row.lastChild.append(shown);
}
const scoreCell = (row, estimate) => estimateCell(row, signed(estimate.mean, 2), estimate.error.toFixed(2));
const shareCell = (row, estimate) => estimateCell(row, percent(estimate), (100 * estimate.error).toFixed(1) + '%');
// The results' "All" as the page names it.
const vulnerableName = (name) => (name === 'All' ? 'Both' : name);
// "4SX:N" as "4♠X by North".
function contractName(played) {
  const [contract, seat] = played.split(':');
  const strain = contract.slice(1).replace(/X+$/, '');
  const doubled = contract.slice(1 + strain.length);
  return `${contract[0]}${strain === 'NT' ? 'NT' : SYMBOLS[strain]}${doubled} by ${SEAT_NAMES[seat]}`;
}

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
    vulnerable: $('sim-vulnerable').value || boardVulnerable(),
  };
  const strain = strainName(state.trumps);
  if (question === 'leads') {
    if (!state.level) return { error: 'Choose the contract\'s level to simulate the leads against it.' };
    asked.contract = `${state.level}${strain}${state.doubled}:${state.declarer}`;
  } else {
    const seats = [state.declarer, partnerOf(state.declarer)];
    const strains = strain === 'NT' ? ['NT'] : [strain, 'NT'];
    asked.pairs = strains.flatMap((named) => seats.map((seat) => `${named}:${seat}`));
    // A compared contract without its declarer is the table's declarer's.
    const compared = ['sim-first', 'sim-second'].map((id) => $(id).value.trim())
      .filter(Boolean).map((text) => (text.includes(':') ? text : `${text}:${state.declarer}`));
    if (compared.length === 1) return { error: 'Give two contracts to compare, as 4S:S and 3NT:S.' };
    if (compared.length === 2) asked.compare = compared;
  }
  return { asked };
}

function cell(row, text) {
  const element = document.createElement(row.parentElement.tagName === 'THEAD' ? 'th' : 'td');
  element.textContent = text;
  row.append(element);
}

// The table emptied, with the column titles given.
function emptied(table, titles) {
  const head = table.tHead.rows[0];
  head.replaceChildren();
  for (const title of titles) cell(head, title);
  table.tBodies[0].replaceChildren();
  return table.tBodies[0];
}

// The level a pair's row shows: a compared contract's in its strain and by its declarer, else
// the table's level, else the game.
function levelOf(pair, comparison) {
  const compared = comparison && comparison.contracts.find((played) => {
    const [contract, seat] = played.split(':');
    return `${contract.slice(1).replace(/X+$/, '')}:${seat}` === pair;
  });
  if (compared) return Number(compared[0]);
  const strain = pair.split(':')[0];
  return Number(state.level) || GAME_LEVELS[strain === 'NT' ? 'N' : strain];
}

// The two contracts compared, from the first one's side: each one's average score, and the
// IMPs and share of the matchpoints it wins a board against the other (for the second, the
// first's turned round: what one side wins on a board the other loses).
function showComparison(comparison, vulnerable) {
  const table = $('sim-comparison');
  table.hidden = !comparison;
  if (!comparison) return;
  const side = sideName(sideOf(comparison.contracts[0].split(':')[1]));
  table.caption.textContent = `${contractName(comparison.contracts[0])} against ` +
    `${contractName(comparison.contracts[1])}, vulnerable: ${vulnerable}`;
  const body = emptied(table, ['Contract', `Score for ${side}`, 'IMPs a board', 'Matchpoints']);
  const { imps, matchpoints } = comparison;
  const turned = [imps, { mean: -imps.mean, error: imps.error }];
  const shares = [matchpoints, { mean: 1 - matchpoints.mean, error: matchpoints.error }];
  comparison.contracts.forEach((played, which) => {
    const row = body.insertRow();
    cell(row, contractName(played));
    scoreCell(row, comparison.score[which]);
    scoreCell(row, turned[which]);
    shareCell(row, shares[which]);
  });
}

// The result as rows: a lead's cards, the defence's average tricks, the chance to beat the
// contract and the defence's average score; or a contract, the declarer's average tricks, the
// chance to make it and its average score; then the comparison of two contracts.
function showResult(result) {
  const table = $('sim-result');
  const leads = result.analysis === 'leads';
  const body = emptied(table, leads ? ['Lead', 'Defence tricks', 'Beats it', 'Defence score']
    : ['Contract', 'Tricks', 'Makes', 'Declarer\'s score']);
  if (leads) {
    for (const lead of result.leads) {
      const row = body.insertRow();
      cell(row, lead.cards.map((card) => SYMBOLS[card[0]] + card[1]).join(' '));
      cell(row, lead.tricks.mean.toFixed(2));
      cell(row, percent(lead.defeats));
      cell(row, signed(lead.score.mean, 0));
    }
  } else {
    for (const figure of result.figures) {
      const [strain, seat] = figure.pair.split(':');
      const level = levelOf(figure.pair, result.comparison);
      const row = body.insertRow();
      cell(row, `${level}${strain === 'NT' ? 'NT' : SYMBOLS[strain]} by ${SEAT_NAMES[seat]}`);
      cell(row, figure.tricks.mean.toFixed(2));
      cell(row, percent(figure.makes[level - 1]));
      cell(row, signed(figure.score[level - 1].mean, 0));
    }
  }
  table.hidden = false;
  showComparison(result.comparison, vulnerableName(result.vulnerable));
  setStatus(`${result.solved} deals (seed ${result.seed}), vulnerable: ${vulnerableName(result.vulnerable)}.`);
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
  $('sim-comparison').hidden = true;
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

// The contracts to compare belong to the contracts question.
function showQuestion() {
  $('sim-compare').hidden = $('sim-question').value !== 'contracts';
}

export function startSimulatePanel() {
  $('sim-form').addEventListener('submit', start);
  $('sim-question').addEventListener('change', showQuestion);
  showQuestion();
  $('sim-stop').addEventListener('click', stop);
}
