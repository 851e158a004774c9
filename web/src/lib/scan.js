// Product codes as they reach the counter: barcodes, item codes, the older
// barcodes a product still carries, box barcodes and weighing-scale labels.
// A scan must add its line at once even in a shop of 20,000 products, so the
// codes of a product list are indexed once per list the page receives. The
// page loads only part of a big shop's products; the conditions that find a
// code among the rest, and the reading of their answers, are here too.

import { num, r2 } from './money.js';
import { priceFor } from './pricing.js';
import { scaleRule } from './settings.js';
import { featOn } from '../core/perms.js';

const key = (v) => String(v ?? '').trim().toLowerCase();

/**
 * @typedef {object} CodeIndex
 * @property {Map<string, any>} barcode  main barcode → product
 * @property {Map<string, any>} sku      item code → product
 * @property {Map<string, any>} alt      alternative barcode → product
 * @property {Map<string, any>} box      bigger unit's barcode → product
 * @property {Map<string, any[]>} scale  scale item code without leading zeros → products
 */

/** @type {WeakMap<object[], CodeIndex>} */
const indexes = new WeakMap();

const first = (map, k, p) => {
  if (k && !map.has(k)) map.set(k, p);
};

/** Scale item codes compare as numbers written without leading zeros. */
const scaleKey = (v) => String(v ?? '').trim().replace(/^0+(?=\d)/, '');

/**
 * The code index of a product list, built on first use and kept for as long
 * as the list itself (the page replaces the list on every change).
 * @param {Record<string, any>[]} products
 * @returns {CodeIndex}
 */
export function codeIndex(products) {
  let ix = indexes.get(products);
  if (ix) return ix;
  ix = { barcode: new Map(), sku: new Map(), alt: new Map(), box: new Map(), scale: new Map() };
  for (const p of products || []) {
    if (!p) continue;
    first(ix.barcode, key(p.barcode), p);
    first(ix.sku, key(p.sku), p);
    if (Array.isArray(p.altCodes)) for (const c of p.altCodes) first(ix.alt, key(c), p);
    if (p.alt && typeof p.alt === 'object') first(ix.box, key(p.alt.barcode), p);
    if (/^\d+$/.test(String(p.scaleCode ?? '').trim())) {
      const k = scaleKey(p.scaleCode);
      const list = ix.scale.get(k);
      if (list) list.push(p);
      else ix.scale.set(k, [p]);
    }
  }
  if (products) indexes.set(products, ix);
  return ix;
}

/**
 * Looks a code up, trimmed and ignoring case, and says which of the product's
 * codes it was: its barcode, item code, an alternative barcode, or its bigger
 * unit's barcode (`box`), tried in that order over all products.
 * @param {string} code
 * @param {Record<string, any>[]} products
 * @returns {{product: Record<string, any>, box: boolean}|null}
 */
export function codeHit(code, products) {
  const k = key(code);
  if (!k) return null;
  const ix = codeIndex(products);
  const p = ix.barcode.get(k) || ix.sku.get(k) || ix.alt.get(k);
  if (p) return { product: p, box: false };
  const b = ix.box.get(k);
  return b ? { product: b, box: true } : null;
}

/**
 * The product a code names, or null.
 * @param {string} code
 * @param {Record<string, any>[]} products
 */
export function findByCode(code, products) {
  return codeHit(code, products)?.product || null;
}

/**
 * The item code and value of what may be a weighing-scale label: 13 digits
 * starting with the shop's prefix, then the item code of `len` digits, then
 * the weight in grams (or the price in paise) up to the 12th digit; the 13th,
 * the check digit, is not read. Only with the scale feature and the shop's
 * scale setting on; a value of 0 makes no label.
 * @param {string} code
 * @param {Record<string, any>} settings
 * @returns {{item: string, value: number, rule: ReturnType<typeof scaleRule>}|null}
 */
function scaleParts(code, settings) {
  if (!featOn(settings, 'scale')) return null;
  const rule = scaleRule(settings);
  if (!rule.on) return null;
  const c = String(code ?? '').trim();
  if (!/^\d{13}$/.test(c) || !c.startsWith(rule.prefix)) return null;
  const itemAt = rule.prefix.length;
  const value = Number(c.slice(itemAt + rule.len, 12));
  if (!(value > 0)) return null;
  return { item: c.slice(itemAt, itemAt + rule.len), value, rule };
}

/**
 * Reads a weighing-scale label (see scaleParts). A label whose item code
 * names no product is not a scale label.
 * @param {string} code
 * @param {{settings: Record<string, any>, products: Record<string, any>[], mode: 'retail'|'wholesale'}} at
 * @returns {{product: Record<string, any>, qty: number}|null}  qty in kilograms (thousands of the weight)
 */
export function parseScale(code, { settings, products, mode }) {
  const parts = scaleParts(code, settings);
  if (!parts) return null;
  const { item, value, rule } = parts;
  const candidates = codeIndex(products).scale.get(scaleKey(item)) || [];
  const product = candidates.find((p) => String(p.scaleCode).trim().padStart(rule.len, '0') === item);
  if (!product) return null;
  let qty;
  if (rule.kind === 'price') {
    const price = priceFor(product, mode) || 1;
    qty = r2((value / 100 / price) * 1000) / 1000;
  } else {
    qty = value / 1000;
  }
  return { product, qty: Math.round(num(qty) * 1000) / 1000 };
}

/**
 * @typedef {object} CodeRead
 * @property {Record<string, any>} product
 * @property {boolean} box          the code was the product's bigger unit's barcode
 * @property {number|null} scaleQty  the weight of a scale label in kilograms; null for any other code
 */

/**
 * What a code names among products, as the counter reads it: a weighing-scale
 * label first (unless `labels` is false), else any code of a product.
 * @param {string} code
 * @param {{settings: Record<string, any>, products: Record<string, any>[], mode: 'retail'|'wholesale', labels?: boolean}} at
 * @returns {CodeRead|null}
 */
export function readCode(code, { settings, products, mode, labels = true }) {
  const label = labels ? parseScale(code, { settings, products, mode }) : null;
  if (label) return { product: label.product, box: false, scaleQty: label.qty };
  const hit = codeHit(code, products);
  return hit ? { product: hit.product, box: hit.box, scaleQty: null } : null;
}

/**
 * Product code fields a store condition can reach, in the order codes are
 * looked up. The bigger unit's barcode sits inside `alt`, and conditions only
 * see top-level fields, so a box barcode is found among loaded products only.
 */
const ASKED_FIELDS = Object.freeze([
  ['barcode', '=='],
  ['sku', '=='],
  ['altCodes', 'array-contains'],
]);

const distinct = (list) => [...new Set(list)];

/**
 * The store conditions, one query each, that find the products a code may
 * name among those the page has not loaded. Conditions compare exactly, so
 * the code is asked as given, in capitals and in small letters (a code kept
 * in mixed case is found only as typed); a scale label's item code with and
 * without leading zeros, and as a number. Scale labels come first, as they
 * are read first.
 * @param {string} code
 * @param {{settings: Record<string, any>, labels?: boolean}} at
 * @returns {[string, string, string|number][][]}  a list of `where` lists
 */
export function codeQueries(code, { settings, labels = true }) {
  const c = String(code ?? '').trim();
  if (!c) return [];
  const out = [];
  const parts = labels ? scaleParts(c, settings) : null;
  if (parts) {
    const bare = scaleKey(parts.item);
    for (const v of distinct([bare, parts.item])) out.push([['scaleCode', '==', v]]);
    out.push([['scaleCode', '==', Number(bare)]]);
  }
  const forms = distinct([c, c.toUpperCase(), c.toLowerCase()]);
  for (const [field, op] of ASKED_FIELDS) for (const v of forms) out.push([[field, op, v]]);
  return out;
}

/**
 * Reads a code against the answers of codeQueries (in the same order) by the
 * rules used among loaded products, so the answers are checked, not trusted;
 * between two products carrying the same code, the earlier answer wins.
 * @param {string} code
 * @param {(Record<string, any>[]|null|undefined)[]} answers
 * @param {{settings: Record<string, any>, mode: 'retail'|'wholesale', labels?: boolean}} at
 * @returns {CodeRead|null}
 */
export function pickCode(code, answers, at) {
  const seen = new Set();
  const products = [];
  for (const answer of answers || []) {
    for (const p of answer || []) {
      if (!p || seen.has(p.id)) continue;
      seen.add(p.id);
      products.push(p);
    }
  }
  return readCode(code, { ...at, products });
}

/** Longer sides the camera reader tries, in order. */
export const PHOTO_SIDES = Object.freeze([1400, 900, 2200]);

/**
 * The sizes a photo is decoded at: its longer side brought down to each of
 * PHOTO_SIDES in turn, never enlarged, each size once.
 * @param {number} width @param {number} height
 * @returns {{width: number, height: number}[]}
 */
export function photoSizes(width, height) {
  const long = Math.max(width, height);
  if (!(long > 0)) return [];
  const out = [];
  for (const side of PHOTO_SIDES) {
    const f = Math.min(1, side / long);
    const s = { width: Math.max(1, Math.round(width * f)), height: Math.max(1, Math.round(height * f)) };
    if (!out.some((o) => o.width === s.width && o.height === s.height)) out.push(s);
  }
  return out;
}
