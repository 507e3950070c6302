// The card table: keeps the position (deal, trumps, declarer and the line of cards played),
// shows it at once after every click or key, and fills in the values the server's solve of it
// streams in.

import { SEAT_NAMES, STRAIN_NAMES } from './cards.js';
import { $, showError, showNotice } from './dom.js';
import { dealOfText, randomDeal } from './deals.js';
import { state } from './state.js';
import { render } from './render.js';
import { probeReview, reviewLine } from './review.js';
import { copyLink, keepLink, onAddressChange, openFragment } from './links.js';
import { changed } from './solve.js';
import { boardNumber, dealFromForm, formSettings, goTo, keepLine, play, playTyped, redo, setDeal,
  trickStart, undo } from './moves.js';
import { loadFile, stepBoard } from './files.js';
import { showTable, stopTable } from './table.js';
import { claim, solverMove } from './solver_play.js';
import { solverSeatsFor } from './practice.js';
import { copyExport, saveExport } from './exporting.js';
import { onKey } from './keys.js';
import { startSimulatePanel } from './simulate.js';

const SAMPLE = { deal: 'N:95.K932.KJ52.KT4 AJT62.A8.AQ3.A86 K8743.QT65.T4.97 Q.J74.9876.QJ532',
                 trumps: 'S', declarer: 'W' };

function start() {
  startSimulatePanel();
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
    showTable();
    render();
  });
  $('table-stop').addEventListener('click', stopTable);
  $('export-download').addEventListener('click', saveExport);
  $('export-copy').addEventListener('click', copyExport);
  $('previous-board').addEventListener('click', () => stepBoard(-1));
  $('next-board').addEventListener('click', () => stepBoard(1));
  // Play against the solver: a new choice of seats or pace applies to the position shown.
  $('seed').value = String(Math.floor(Math.random() * 1e6));
  for (const id of ['solver-seats', 'pace', 'seed']) $(id).addEventListener('change', solverMove);
  $('claim').addEventListener('click', claim);
  // Practice: hiding the hands the solver then plays, unless it already plays some.
  $('hands-view').addEventListener('change', () => {
    if (!$('solver-seats').value) $('solver-seats').value = solverSeatsFor($('hands-view').value);
    state.revealed = false;
    render();
    solverMove();
  });
  $('reveal').addEventListener('click', () => {
    state.revealed = !state.revealed;
    render();
  });
  $('felt').addEventListener('click', (event) => {
    // A card plays from a click on it or on its badge.
    const place = event.target.closest && event.target.closest('.card-place');
    const button = place && place.querySelector('button.card.playable');
    if (button) play(button.dataset.card);
  });
  $('retry').addEventListener('click', () => changed());
  $('review-button').addEventListener('click', reviewLine);
  document.addEventListener('keydown', onKey);
  window.addEventListener('hashchange', onAddressChange);
  const link = location.hash;
  if (!openFragment()) {
    const refusal = $('notice').textContent;
    setDeal(dealOfText(SAMPLE.deal), { trumps: SAMPLE.trumps, declarer: SAMPLE.declarer, level: '',
                                       doubled: '', board: 1, dealer: null, vulnerable: null, players: {} });
    // A refused link stays in the address, and its refusal on the page, with the sample deal.
    if (link.length > 1) {
      keepLink(link);
      showNotice(refusal);
    }
  }
  probeReview();
}

start();
