// Keys that work on every screen. The function keys reach screens through
// registered actions, so a key does nothing until its screen exists.

import { S } from './state.js';
import { dialogOpen, closeTop } from './modal.js';
import { runAction } from './registry.js';

let signInShown = () => false;
let goTo = (_v) => {};

/**
 * @param {{go: (view: string) => void, onSignIn: () => boolean}} o
 *   onSignIn tells whether the sign-in screen is up (no shortcuts there)
 */
export function installKeys({ go, onSignIn }) {
  goTo = go;
  signInShown = onSignIn;
  document.addEventListener('keydown', onKey);
}

function onKey(e) {
  if (e.key === 'Escape') {
    if (closeTop()) e.preventDefault();
    return;
  }
  if ((e.ctrlKey || e.metaKey) && !e.altKey && (e.key === 'k' || e.key === 'K')) {
    e.preventDefault();
    if (!signInShown()) runAction('quickJump');
    return;
  }
  if (signInShown()) {
    if (e.key === 'F1' || e.key === 'F2' || e.key === 'F9' || e.key === 'F10') e.preventDefault();
    return;
  }
  switch (e.key) {
    case 'F1':
      e.preventDefault();
      goTo('bill');
      break;
    case 'F2':
      e.preventDefault();
      if (S.view !== 'bill') goTo('bill');
      focusBillSearch();
      break;
    case 'F9':
      e.preventDefault();
      if (S.view === 'bill' && !dialogOpen()) runAction('saveBill');
      break;
    case 'F10':
      e.preventDefault();
      if (!dialogOpen()) runAction('reprintLast');
      break;
    default:
  }
}

function focusBillSearch() {
  const el = /** @type {HTMLInputElement|null} */ (document.querySelector('[data-bill-search]'));
  if (el) {
    el.focus();
    el.select();
  }
}
