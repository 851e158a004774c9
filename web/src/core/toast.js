// Short messages at the bottom of the screen. A plain toast goes by itself; an
// action toast carries one button (say, "Undo") and replaces any other one.

import { esc } from '../lib/text.js';

const SHOW_MS = 2400;
const BAD_MS = 4200;
const ACTION_MS = 6000;

function holder() {
  let el = document.getElementById('toasts');
  if (!el) {
    el = document.createElement('div');
    el.id = 'toasts';
    el.setAttribute('role', 'status');
    el.setAttribute('aria-live', 'polite');
    document.body.appendChild(el);
  }
  return el;
}

/** @param {string} message @param {boolean} [bad]  red, and longer */
export function toast(message, bad = false) {
  const el = document.createElement('div');
  el.className = bad ? 'toast bad' : 'toast';
  el.textContent = message;
  holder().appendChild(el);
  setTimeout(() => el.remove(), bad ? BAD_MS : SHOW_MS);
}

let actionEl = null;

/**
 * @param {string} message @param {string} label @param {() => void} action
 * @param {number} [ms]
 */
export function toastAction(message, label, action, ms = ACTION_MS) {
  if (actionEl) actionEl.remove();
  const el = document.createElement('div');
  el.className = 'toast action';
  el.innerHTML = `<span>${esc(message)}</span><button type="button" class="btn small">${esc(label)}</button>`;
  const done = () => {
    clearTimeout(timer);
    el.remove();
    if (actionEl === el) actionEl = null;
  };
  el.querySelector('button').addEventListener('click', () => {
    done();
    action();
  });
  const timer = setTimeout(done, ms);
  actionEl = el;
  holder().appendChild(el);
}
