// The position in the address: shared links, Back and Forward through the play.

import { SEATS } from './cards.js';
import { $, showNotice } from './dom.js';
import { cardOfText, dealOfText, listed } from './deals.js';
import { played, state } from './state.js';
import { goTo, setDeal } from './moves.js';

let keptLink = null;  // a link refused in part or whole, kept in the address until the next move
let addressTrick = null;  // the deal and trick of the history entry shown

// A link refused in part or whole stays in the address as it came until the next move.
export function keepLink(link) {
  keptLink = link;
  history.replaceState(null, '', link);
}

export function forgetKeptLink() {
  keptLink = null;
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

// The address follows the position: one entry of the browser's history a trick, so that Back
// and Forward step through the play; a refused link stays as it came until the next move.
export function updateAddress() {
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
export function openFragment() {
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
    keepLink(link);
  }
  return true;
}

// The address changed from outside the page (Back, Forward, an edited address): its position.
export function onAddressChange() {
  if (location.hash !== fragment() && location.hash !== keptLink) openFragment();
}

export async function copyLink() {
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
