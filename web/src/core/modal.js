// Dialogs. They close on their close button, a click outside and Escape (the
// top-most first), and hand focus back to the bill search on the bill screen.

import { esc } from '../lib/text.js';

/** @type {{el: HTMLElement, close: () => void}[]} */
const stack = [];

/** Focus to return to when the last dialog closes; set by the bill screen. */
let refocus = () => {};
export function onDialogsClosed(fn) {
  refocus = fn;
}

export const dialogOpen = () => stack.length > 0;

/** Closes the top dialog; false when none was open. */
export function closeTop() {
  const top = stack[stack.length - 1];
  if (!top) return false;
  top.close();
  return true;
}

/**
 * @param {{title: string, body: string, foot?: string, wide?: boolean,
 *   onMount?: (el: HTMLElement, close: () => void) => void, onClose?: () => void}} o
 *   body and foot are our own markup: escape what goes into them
 * @returns {{el: HTMLElement, close: () => void}}
 */
export function modal({ title, body, foot = '', wide = false, onMount, onClose }) {
  const back = document.createElement('div');
  back.className = 'modal-back';
  back.innerHTML = `<div class="modal${wide ? ' wide' : ''}" role="dialog" aria-modal="true" aria-label="${esc(title)}">
  <div class="modal-head"><h2>${esc(title)}</h2><button type="button" class="modal-x" aria-label="Close" title="Close">×</button></div>
  <div class="modal-body">${body}</div>
  ${foot ? `<div class="modal-foot">${foot}</div>` : ''}
</div>`;
  const el = /** @type {HTMLElement} */ (back.querySelector('.modal'));
  let open = true;
  const entry = { el, close };
  function close() {
    if (!open) return;
    open = false;
    back.remove();
    const i = stack.indexOf(entry);
    if (i >= 0) stack.splice(i, 1);
    if (onClose) onClose();
    if (!stack.length) refocus();
  }
  back.addEventListener('mousedown', (e) => {
    if (e.target === back) close();
  });
  el.querySelector('.modal-x').addEventListener('click', close);
  document.body.appendChild(back);
  stack.push(entry);
  if (onMount) onMount(el, close);
  const first = el.querySelector('.modal-body input, .modal-body select, .modal-body textarea');
  if (first) /** @type {HTMLElement} */ (first).focus();
  return entry;
}

/**
 * @param {string} title @param {string} message @param {string} [okLabel]
 * @param {boolean} [danger]  red OK button
 * @returns {Promise<boolean>} true only through the OK button
 */
export function confirmBox(title, message, okLabel = 'OK', danger = false) {
  return new Promise((resolve) => {
    let answer = false;
    modal({
      title,
      body: `<p class="confirm-msg">${esc(message)}</p>`,
      foot: `<button type="button" class="btn ghost" data-act="no">Cancel</button>
<button type="button" class="btn ${danger ? 'danger' : 'primary'}" data-act="ok">${esc(okLabel)}</button>`,
      onMount(el, close) {
        el.querySelector('[data-act=no]').addEventListener('click', close);
        const ok = /** @type {HTMLElement} */ (el.querySelector('[data-act=ok]'));
        ok.addEventListener('click', () => {
          answer = true;
          close();
        });
        setTimeout(() => ok.focus(), 0);
      },
      onClose: () => resolve(answer),
    });
  });
}
