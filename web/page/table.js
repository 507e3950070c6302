// The double-dummy table and par of the deal on the table.

import { SEAT_NAMES, SYMBOLS } from './cards.js';
import { $, showError } from './dom.js';
import { state } from './state.js';

export async function showTable() {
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
