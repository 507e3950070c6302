// Hand-record files read by the server: the list of boards, a board on the table and its
// auction.

import { DOUBLINGS, SYMBOLS, isRed } from './cards.js';
import { $, showError, showNotice } from './dom.js';
import { dealOfText } from './deals.js';
import { state } from './state.js';
import { reviewLine } from './review.js';
import { setDeal } from './moves.js';

let loadedBoards = [];
let openIndex = -1;  // the board of the file on the table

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
export async function loadFile(file) {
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
export function renderAuction(entry) {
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
  openIndex = index;
  for (const button of $('boards').querySelectorAll('button'))
    button.toggleAttribute('aria-current', Number(button.dataset.boardIndex) === index);
  setDeal(entry.dealt, {
    trumps: entry.trumps || state.trumps, declarer: entry.declarer || state.declarer, level: entry.level,
    doubled: entry.doubled, board: entry.board || index + 1, dealer: entry.dealer,
    vulnerable: entry.vulnerable, players: entry.players, auction: entry.auction, event: entry.event,
  }, entry.play, 0, 'The board\'s play');
  renderAuction(entry);
  if (entry.playError) showNotice(`The board's play stops early: ${entry.playError}`);
  updateBoardSteps();
  state.claim = entry.claim === null ? null
    : { deal: state.deal, trumps: state.trumps, declarer: state.declarer, line: state.line, tricks: entry.claim };
  reviewLine();
}

// The board of the file `step` boards on (1 the next, -1 the previous) that can be read.
function boardAfter(step) {
  for (let i = openIndex + step; i >= 0 && i < loadedBoards.length; i += step)
    if (!loadedBoards[i].dealt.error) return i;
  return -1;
}

function updateBoardSteps() {
  $('previous-board').disabled = boardAfter(-1) < 0;
  $('next-board').disabled = boardAfter(1) < 0;
}

// Opens the next (1) or previous (-1) board of the file loaded; false without one.
export function stepBoard(step) {
  const index = loadedBoards.length ? boardAfter(step) : -1;
  if (index < 0) return false;
  openBoard(index);
  // The list scrolls inside its panel to the board; the page itself stays where it is.
  const list = $('boards');
  const item = list.querySelector(`button[data-board-index="${index}"]`).parentElement;
  if (item.offsetTop < list.scrollTop || item.offsetTop + item.offsetHeight > list.scrollTop + list.clientHeight)
    list.scrollTop = item.offsetTop - (list.clientHeight - item.offsetHeight) / 2;
  return true;
}

export const fileLoaded = () => loadedBoards.length > 0;
