// The bill just saved, in a plain dialog: its number, total and how it was
// paid. The invoice view takes its place once it exists (the "showInvoice"
// action); until then this is what the cashier sees after F9.

import { modal } from '../../core/modal.js';
import { esc } from '../../lib/text.js';
import { money } from '../../lib/money.js';
import { payLabel } from '../../lib/payments.js';

/** The rows of the dialog, as [label, value] text pairs. */
export function savedRows(doc) {
  const rows = [
    ['Bill number', doc.no],
    ['Total', money(doc.total)],
    ['Payment', payLabel(doc)],
  ];
  if (doc.due > 0.004) rows.push(['Balance due', money(doc.due)]);
  if (doc.customerId) rows.push(['Customer', doc.customer?.name ?? '']);
  return rows;
}

/** @param {Record<string, any>} doc  the invoice as stored */
export function showSaved(doc) {
  const rows = savedRows(doc)
    .map(([k, v]) => `<tr><th>${esc(k)}</th><td>${esc(v)}</td></tr>`)
    .join('');
  modal({
    title: `Bill saved · ${doc.no}`,
    body: `<table class="saved-bill" data-saved-bill="${esc(doc.no)}">${rows}</table>`,
    foot: '<button type="button" class="btn primary" data-act="ok">New bill</button>',
    onMount(el, close) {
      const ok = /** @type {HTMLElement} */ (el.querySelector('[data-act=ok]'));
      ok.addEventListener('click', close);
      setTimeout(() => ok.focus(), 0);
    },
  });
}
