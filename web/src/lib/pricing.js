// The rate of a bill line: which price list applies, the selling units of a
// product, quantity slabs and the price of a bigger unit.

import { num, r2 } from './money.js';
import { DEFAULT_UNIT } from './gst.js';

/**
 * The price per base unit for a bill type: the wholesale price on a wholesale
 * bill when the product has one above 0, else the retail price.
 * @param {Record<string, any>|null|undefined} product
 * @param {'retail'|'wholesale'} mode
 * @returns {number}
 */
export function priceFor(product, mode) {
  if (!product) return 0;
  const w = num(product.wholesale);
  return mode === 'wholesale' && w > 0 ? w : num(product.retail);
}

/**
 * Whether the prices of a bill type include GST.
 * @param {'retail'|'wholesale'} mode
 * @param {Record<string, any>} settings  stored settings over the defaults
 * @returns {boolean}
 */
export function isInclusive(mode, settings) {
  return mode === 'wholesale' ? settings?.inclWholesale === true : settings?.inclRetail !== false;
}

/**
 * The units a product sells in: its base unit (factor 1), then its bigger unit
 * when that has a name and holds more than one base unit.
 * @param {Record<string, any>} product
 * @returns {{name: string, factor: number}[]}
 */
export function unitsOf(product) {
  const out = [{ name: product?.unit || DEFAULT_UNIT, factor: 1 }];
  const alt = product?.alt;
  if (alt && alt.name && num(alt.factor) > 1) out.push({ name: String(alt.name), factor: num(alt.factor) });
  return out;
}

/** The slab a line of baseQty base units reaches: the applicable one with the largest `min`. */
function slabFor(product, mode, baseQty) {
  let best = null;
  for (const s of Array.isArray(product?.slabs) ? product.slabs : []) {
    const min = num(s?.min);
    const rate = num(s?.rate);
    const m = s?.mode;
    if (min <= 0 || rate <= 0) continue;
    if (m && m !== 'both' && m !== mode) continue;
    if (baseQty >= min && (!best || min > best.min)) best = { min, rate };
  }
  return best;
}

/**
 * The rate per selling unit of `factor` base units, for a line holding
 * baseQty base units. Slabs look at this line alone, not at other lines of
 * the same product.
 * @param {Record<string, any>} product
 * @param {'retail'|'wholesale'} mode
 * @param {number} factor
 * @param {number} baseQty
 * @returns {number}
 */
export function unitPrice(product, mode, factor, baseQty) {
  const f = num(factor) || 1;
  const slab = slabFor(product, mode, num(baseQty));
  if (slab) return r2(slab.rate * f);
  if (f > 1 && product?.alt) {
    const w = num(product.alt.wholesale);
    const own = mode === 'wholesale' && w > 0 ? w : num(product.alt.retail);
    if (own > 0) return own;
  }
  return r2(priceFor(product, mode) * f);
}

/**
 * A line with its rate taken from the product. Lines without a product, free
 * lines and lines whose rate was typed by hand come back unchanged.
 * @param {Record<string, any>} line
 * @param {'retail'|'wholesale'} mode
 * @param {Record<string, any>|null|undefined} product  the line's product
 * @returns {Record<string, any>} the same line object when nothing changes, else a copy
 */
export function repriceLine(line, mode, product) {
  if (!line?.pid || !product || line.free || line.rateEdited) return line;
  const factor = num(line.factor) || 1;
  const rate = unitPrice(product, mode, factor, num(line.qty) * factor);
  return rate === line.rate ? line : { ...line, rate };
}
