// Numbered documents: which counter hands out their numbers, the identifier
// each is stored under and the number printed on it. Numbers restart every
// financial year because the counter key carries the year.

import { finYear, pad } from './dates.js';

/** @typedef {import('./dates.js').FinYear} FinYear */

/**
 * The invoice prefix as bills use it: slashes would split the number's parts,
 * so they are dropped; nothing left means "INV".
 * @param {unknown} prefix
 * @returns {string}
 */
export function billPrefix(prefix) {
  const p = String(prefix ?? '').replace(/[\\/]/g, '').trim();
  return p || 'INV';
}

/**
 * Counter keys. The invoice counter does not include the prefix, so changing
 * the prefix in the middle of a year continues the same series.
 */
export const counterKey = Object.freeze({
  /** @param {FinYear} fy */ invoice: (fy) => fy.key,
  /** @param {FinYear} fy */ credit: (fy) => `cn${fy.key}`,
  /** @param {FinYear} fy */ quote: (fy) => `qt${fy.key}`,
  /** @param {FinYear} fy */ order: (fy) => `so${fy.key}`,
  /** @param {FinYear} fy */ challan: (fy) => `dc${fy.key}`,
  /** @param {FinYear} fy */ debitNote: (fy) => `dn${fy.key}`,
  purchaseOrder: () => 'po',
  /** @param {string} type @param {FinYear} fy */ voucher: (type, fy) => `vch${type}${fy.key}`,
  barcode: () => 'barcodeSeq',
});

/**
 * `invoices` identifier: fy2526-000042.
 * @param {FinYear} fy
 * @param {number} n
 */
export const invoiceId = (fy, n) => `${fy.key}-${pad(n, 6)}`;

/**
 * Printed bill number: INV/25-26/0001; past 9999 the number simply grows.
 * @param {unknown} prefix  the `prefix` setting
 * @param {FinYear} fy
 * @param {number} n
 */
export const invoiceNo = (prefix, fy, n) => `${billPrefix(prefix)}/${fy.label}/${pad(n, 4)}`;

/** `returns` identifier: cnfy2526-000003. @param {FinYear} fy @param {number} n */
export const creditNoteId = (fy, n) => `cn${fy.key}-${pad(n, 6)}`;
/** Credit-note number: CN/25-26/0003. @param {FinYear} fy @param {number} n */
export const creditNoteNo = (fy, n) => `CN/${fy.label}/${pad(n, 4)}`;

/**
 * `quotes` identifier: qtfy2526-000001 for a quotation, sofy2526-000001 for a sales order.
 * @param {'quote'|'order'} docType
 * @param {FinYear} fy
 * @param {number} n
 */
export const quoteId = (docType, fy, n) => `${docType === 'order' ? 'so' : 'qt'}${fy.key}-${pad(n, 6)}`;

/**
 * Quotation or order number: QT/25-26/0001 or SO/25-26/0001.
 * @param {'quote'|'order'} docType
 * @param {FinYear} fy
 * @param {number} n
 */
export const quoteNo = (docType, fy, n) => `${docType === 'order' ? 'SO' : 'QT'}/${fy.label}/${pad(n, 4)}`;

/** Delivery-challan number: DC/25-26/0001. @param {FinYear} fy @param {number} n */
export const challanNo = (fy, n) => `DC/${fy.label}/${pad(n, 4)}`;
/** Debit-note number: DN/25-26/0001. @param {FinYear} fy @param {number} n */
export const debitNoteNo = (fy, n) => `DN/${fy.label}/${pad(n, 4)}`;
/** Purchase-order number: PO-0001 (one series, not per year). @param {number} n */
export const purchaseOrderNo = (n) => `PO-${pad(n, 4)}`;

/**
 * @typedef {object} Series
 * @property {import('./dates.js').FinYear} fy  the financial year the document falls in
 * @property {string} counter                  key to ask the store's counter for the next n
 * @property {(n: number) => string} id         document identifier for number n
 * @property {(n: number) => string} no         printed number for number n
 */

/**
 * Everything needed to number a selling document dated t: ask the store for
 * the next value of `counter`, then name the document with `id(n)` and `no(n)`.
 * @param {'invoice'|'credit'|'quote'|'order'} kind
 * @param {Date|number} t       the document's date
 * @param {unknown} [prefix]    the `prefix` setting (invoices only)
 * @returns {Series|null}  null for a kind that has no series here
 */
export function series(kind, t, prefix) {
  const fy = finYear(t);
  switch (kind) {
    case 'invoice':
      return { fy, counter: counterKey.invoice(fy), id: (n) => invoiceId(fy, n), no: (n) => invoiceNo(prefix, fy, n) };
    case 'credit':
      return { fy, counter: counterKey.credit(fy), id: (n) => creditNoteId(fy, n), no: (n) => creditNoteNo(fy, n) };
    case 'quote':
    case 'order':
      return { fy, counter: counterKey[kind](fy), id: (n) => quoteId(kind, fy, n), no: (n) => quoteNo(kind, fy, n) };
    default:
      return null;
  }
}
