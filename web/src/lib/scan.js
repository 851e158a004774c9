// Product codes as they reach the counter: barcodes, item codes, the older
// barcodes a product still carries, box barcodes and weighing-scale labels.
// A scan must add its line at once even in a shop of 20,000 products, so the
// codes of a product list are indexed once per list the page receives.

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
 * Reads a weighing-scale label: 13 digits starting with the shop's prefix,
 * then the item code of `len` digits, then the weight in grams (or the price
 * in paise) up to the 12th digit; the 13th, the check digit, is not read.
 * Only with the scale feature and the shop's scale setting on. A label whose
 * item code names no product, or whose value is 0, is not a scale label.
 * @param {string} code
 * @param {{settings: Record<string, any>, products: Record<string, any>[], mode: 'retail'|'wholesale'}} at
 * @returns {{product: Record<string, any>, qty: number}|null}  qty in kilograms (thousands of the weight)
 */
export function parseScale(code, { settings, products, mode }) {
  if (!featOn(settings, 'scale')) return null;
  const rule = scaleRule(settings);
  if (!rule.on) return null;
  const c = String(code ?? '').trim();
  if (!/^\d{13}$/.test(c) || !c.startsWith(rule.prefix)) return null;
  const itemAt = rule.prefix.length;
  const item = c.slice(itemAt, itemAt + rule.len);
  const value = Number(c.slice(itemAt + rule.len, 12));
  const candidates = codeIndex(products).scale.get(scaleKey(item)) || [];
  const product = candidates.find((p) => String(p.scaleCode).trim().padStart(rule.len, '0') === item);
  if (!product || !(value > 0)) return null;
  let qty;
  if (rule.kind === 'price') {
    const price = priceFor(product, mode) || 1;
    qty = r2((value / 100 / price) * 1000) / 1000;
  } else {
    qty = value / 1000;
  }
  return { product, qty: Math.round(num(qty) * 1000) / 1000 };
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
