// The board on the table with its play, written by the server as a PBN or LIN file: saved as a
// download, or copied.

import { DOUBLINGS, SEATS } from './cards.js';
import { $, showError, showNotice } from './dom.js';
import { boardVulnerable, state } from './state.js';

// The export request of the board on the table: its line of cards whole (what is still to redo
// too) and the claim that ends it.
function exportRequest(format) {
  const request = {
    format, deal: state.deal, board: state.board,
    dealer: state.dealer || SEATS[(state.board - 1) % 4],
    vulnerable: boardVulnerable(),
    trumps: state.trumps, declarer: state.declarer, played: state.line,
    auction: state.auction, players: state.players, event: state.event,
  };
  if (state.level) Object.assign(request, { level: Number(state.level), doubled: DOUBLINGS.indexOf(state.doubled) });
  const claim = state.claim;
  if (claim && claim.deal === state.deal && claim.trumps === state.trumps && claim.declarer === state.declarer &&
      claim.line.length === state.line.length && claim.line.every((card, i) => state.line[i] === card))
    request.claim = claim.tricks;
  return request;
}

// The file's text from the server, or null once the refusal is shown.
async function exportedText(format) {
  const request = exportRequest(format);
  if (!state.level && (request.played.length || 'claim' in request)) {
    showError('Exporting the play needs its contract: choose the level above the table.');
    return null;
  }
  try {
    const response = await fetch('/api/export', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(request),
    });
    const reply = await response.json();
    if (!response.ok) {
      showError('The export failed: ' + reply.error);
      return null;
    }
    showError('');
    return reply.text;
  } catch (error) {
    showError('The export failed: ' + error.message);
    return null;
  }
}

const fileName = (format) => `board-${state.board}.${format}`;

export async function saveExport() {
  const format = $('export-format').value;
  const text = await exportedText(format);
  if (text === null) return;
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: format === 'pbn' ? 'application/x-pbn' : 'text/plain' }));
  link.download = fileName(format);
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  showNotice(`Saved as ${link.download}.`);
}

export async function copyExport() {
  const format = $('export-format').value;
  const text = await exportedText(format);
  if (text === null) return;
  const box = $('export-box');
  try {
    await navigator.clipboard.writeText(text);
    box.hidden = true;
    showNotice(`The board is copied as ${format.toUpperCase()}.`);
  } catch (ignored) {
    box.value = text;
    box.hidden = false;
    box.select();
    showNotice(`Copy the ${format.toUpperCase()} from the box below.`);
  }
}
