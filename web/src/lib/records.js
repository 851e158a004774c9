// What selling documents copy from elsewhere at the moment they are saved (who
// did it, the customer, the shop), so a reprint years later shows things as
// they were; and the few rules that keep product codes, phones and remembered
// rates consistent across records.

import { withDefaults } from './settings.js';

/** @typedef {{id: string, name: string}} Stamp */
/** @typedef {{name: string, phone: string, gstin: string, state: string, address: string}} CustomerSnapshot */
/**
 * @typedef {object} ShopSnapshot
 * @property {string} name
 * @property {string} address
 * @property {string} phone
 * @property {string} email
 * @property {string} gstin
 * @property {string} state
 * @property {string} [upiId]       left out on quotations, orders and challans
 * @property {string} [bankDetails] left out on challans
 * @property {string} terms
 * @property {string} thankYou
 * @property {string} paper
 */

export const WALK_IN = 'Walk-in customer';

/** Most remembered rates kept per customer; the oldest go first. */
export const LAST_RATES_MAX = 400;

const text = (v) => (v === null || v === undefined ? '' : String(v));

/**
 * Who did something: {id, name} of the signed-in person, or null when nobody
 * is signed in (the browser preview).
 * @param {{id?: string, name?: string}|null|undefined} me
 * @returns {Stamp|null}
 */
export function personStamp(me) {
  if (!me || !me.id) return null;
  return { id: text(me.id), name: text(me.name) };
}

/**
 * The customer as a sales document keeps them. Without a customer: the walk-in
 * name, empty contact fields and the shop's own state.
 * @param {Record<string, any>|null|undefined} customer
 * @param {Record<string, any>} settings
 * @returns {CustomerSnapshot}
 */
export function customerSnapshot(customer, settings) {
  if (!customer) {
    return { name: WALK_IN, phone: '', gstin: '', state: withDefaults(settings).state, address: '' };
  }
  return {
    name: text(customer.name),
    phone: text(customer.phone),
    gstin: text(customer.gstin),
    state: text(customer.state),
    address: text(customer.address),
  };
}

/**
 * The shop as a document prints it. Quotations and orders leave out the UPI
 * address (nothing is being paid yet); delivery challans also leave out the
 * bank details and print no terms or thank-you line.
 * @param {Record<string, any>} settings
 * @param {'sale'|'quote'|'challan'} [kind='sale']  'sale' covers invoices and credit notes
 * @returns {ShopSnapshot}
 */
export function shopSnapshot(settings, kind = 'sale') {
  const s = withDefaults(settings);
  /** @type {ShopSnapshot} */
  const shop = {
    name: text(s.shopName),
    address: text(s.address),
    phone: text(s.phone),
    email: text(s.email),
    gstin: text(s.gstin),
    state: text(s.state),
    upiId: text(s.upiId),
    bankDetails: text(s.bankDetails),
    terms: text(s.terms),
    thankYou: text(s.thankYou),
    paper: text(s.paper),
  };
  if (kind === 'quote' || kind === 'challan') delete shop.upiId;
  if (kind === 'challan') {
    delete shop.bankDetails;
    shop.terms = '';
    shop.thankYou = '';
  }
  return shop;
}

/** Key of a product-and-unit in a customer's `lastRates`. */
export const lastRateKey = (pid, factor) => `${pid}|${factor}`;

/**
 * A customer's `lastRates` after a bill: every non-free line with a product
 * records its rate at the bill's time; then only the newest LAST_RATES_MAX
 * entries by time are kept. The record given is not changed.
 * @param {Record<string, {r: number, t: number}>|null|undefined} lastRates
 * @param {Array<{pid?: string, factor?: number, rate: number, free?: boolean}>} lines
 * @param {number} t  the bill's time
 * @returns {Record<string, {r: number, t: number}>}
 */
export function noteLastRates(lastRates, lines, t) {
  const out = { ...(lastRates ?? {}) };
  for (const line of lines) {
    if (line.free || !line.pid) continue;
    const key = lastRateKey(line.pid, line.factor || 1);
    delete out[key]; // re-inserted, so among equal times the newest sale is kept
    out[key] = { r: line.rate, t };
  }
  const keys = Object.keys(out);
  if (keys.length <= LAST_RATES_MAX) return out;
  // Stable sort: entries with equal times keep insertion order, oldest first.
  const oldest = keys
    .map((k, i) => ({ k, i, t: Number(out[k]?.t) || 0 }))
    .sort((a, b) => a.t - b.t || a.i - b.i)
    .slice(0, keys.length - LAST_RATES_MAX);
  for (const { k } of oldest) delete out[k];
  return out;
}

/** A product's scannable codes (main, alternative and big-unit barcodes), lower-cased. */
function barcodesOf(p) {
  const codes = [p.barcode, ...(Array.isArray(p.altCodes) ? p.altCodes : []), p.alt?.barcode];
  return codes.map((c) => text(c).trim().toLowerCase()).filter(Boolean);
}

/**
 * The first other product that already uses one of this product's barcodes or
 * its item code, compared case-insensitively; null when the codes are free.
 * `what` says which kind of code clashed.
 * @param {Record<string, any> & {id?: string}} product
 * @param {Array<Record<string, any> & {id: string}>} products
 * @returns {{other: Record<string, any>, what: 'barcode'|'code'}|null}
 */
export function codeClash(product, products) {
  const mine = new Set(barcodesOf(product));
  const sku = text(product.sku).trim().toLowerCase();
  for (const other of products) {
    if (other.id && other.id === product.id) continue;
    if (mine.size && barcodesOf(other).some((c) => mine.has(c))) return { other, what: 'barcode' };
    if (sku && text(other.sku).trim().toLowerCase() === sku) return { other, what: 'code' };
  }
  return null;
}

/**
 * The digits of a phone number when there are enough of them (8 or more) to
 * tell two customers apart; "" otherwise.
 * @param {unknown} phone
 * @returns {string}
 */
export function phoneDigits(phone) {
  const d = text(phone).replace(/\D/g, '');
  return d.length >= 8 ? d : '';
}

/**
 * Another customer with the same phone digits, or null. Short numbers (fewer
 * than 8 digits) never clash: they are often extensions or left half-typed.
 * @param {Record<string, any> & {id?: string}} customer
 * @param {Array<Record<string, any> & {id: string}>} customers
 * @returns {Record<string, any>|null}
 */
export function phoneClash(customer, customers) {
  const mine = phoneDigits(customer.phone);
  if (!mine) return null;
  return customers.find((c) => !(c.id && c.id === customer.id) && phoneDigits(c.phone) === mine) ?? null;
}
