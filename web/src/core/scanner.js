// Barcode and QR scanners that act as a keyboard, anywhere in the page. One
// listener runs ahead of every other (window, capture phase): it lets keys
// through while collecting them, and when the burst turns out to be a scan it
// swallows the closing Enter or Tab, gives the field it typed into back its
// old value, and hands the code to `handleScan`. Screens say what a scan does
// there by registering the action "scan:" + their view.
//
// The input event of that give-back carries `scanUndo`, so a screen that keeps
// state behind its fields can put back what it had when the burst began (it
// hears the beginning through `onBurstStart`).

import { S } from './state.js';
import { dialogOpen } from './modal.js';
import { toast } from './toast.js';
import { runAction, hasAction } from './registry.js';
import { createWedge } from '../lib/wedge.js';
import { findByCode } from '../lib/scan.js';
import { findElsewhere } from './code-lookup.js';
import { money, num, qfmt } from '../lib/money.js';
import { signInShown } from '../screens/gate.js';

const wedge = createWedge();
/** @type {{el: HTMLInputElement|HTMLTextAreaElement|null, value: string}} */
let started = { el: null, value: '' };
/** @type {((el: Element|null) => void)[]} */
const burstWatchers = [];

/** Calls fn with the focused element whenever keys begin what may be a scan. */
export function onBurstStart(fn) {
  burstWatchers.push(fn);
}

const isField = (el) => !!el && (el.tagName === 'INPUT' || el.tagName === 'TEXTAREA');

function onKey(/** @type {KeyboardEvent} */ e) {
  const active = /** @type {any} */ (document.activeElement);
  const step = wedge.key({
    key: e.key || '',
    // The key's own time, not the listener's: a page busy drawing the last
    // scan delays the listeners, never the keys a scanner sent.
    t: e.timeStamp > 0 ? e.timeStamp : performance.now(),
    mod: e.ctrlKey || e.altKey || e.metaKey,
    composing: e.isComposing,
    blocked: signInShown() || (isField(active) && active.type === 'password'),
  });
  if (step.kind === 'start') {
    started = { el: isField(active) ? active : null, value: isField(active) ? active.value : '' };
    for (const fn of burstWatchers) fn(active);
  }
  if (step.kind !== 'scan') return;
  const owner = /** @type {HTMLElement|null} */ (active && active.closest ? active.closest('[data-scan="own"]') : null);
  if (owner && e.key === 'Enter') return; // the field reads the code on its own Enter
  e.preventDefault();
  e.stopImmediatePropagation();
  // A redraw during the burst may have replaced the field: find its successor by its key.
  let el = started.el;
  if (el && !el.isConnected && el.dataset && el.dataset.k) el = /** @type {any} */ (document.querySelector(`[data-k="${CSS.escape(el.dataset.k)}"]`));
  if (el && el.isConnected && el.value !== started.value) {
    el.value = started.value;
    const ev = new Event('input', { bubbles: true });
    /** @type {any} */ (ev).scanUndo = true;
    el.dispatchEvent(ev);
  }
  started = { el: null, value: '' };
  handleScan(step.code);
}

/** What a scanned code does on the screen in front of the person. */
export function handleScan(code) {
  const c = String(code ?? '').trim();
  if (!c) return;
  if (dialogOpen()) {
    const dialogs = document.querySelectorAll('.modal');
    const top = dialogs[dialogs.length - 1];
    const into = /** @type {HTMLInputElement|null} */ (top ? top.querySelector('[data-scan-into]') : null);
    if (!into) {
      toast('Close this window first, then scan', true);
      return;
    }
    into.value = c;
    into.dispatchEvent(new Event('input', { bubbles: true }));
    into.focus();
    toast(`Scanned ${c}`);
    return;
  }
  const own = `scan:${S.view}`;
  if (hasAction(own)) {
    runAction(own, c);
    return;
  }
  const p = findByCode(c, S.products);
  if (p) return showProduct(p);
  // Not among the loaded products: a big shop has more.
  findElsewhere(c, { labels: false }).then(
    (hit) => (hit ? showProduct(hit.product) : toast('Code not found', true)),
    (e) => toast(e && e.message ? e.message : String(e), true),
  );
}

function showProduct(p) {
  const stock = p.trackStock === false ? '—' : qfmt(num(p.stock));
  toast(`${p.name ?? ''} · ${money(p.retail)} · stock ${stock}`);
}

// Listening starts on import: main.js imports this module first, so no
// screen's key handler runs before it.
if (typeof window !== 'undefined') window.addEventListener('keydown', onKey, true);
