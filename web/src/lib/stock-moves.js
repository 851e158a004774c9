// The one way stock changes: every sale, return, stock in, count and transfer
// adds to a product's stock through the store's atomic add, so two counters
// selling at the same moment never lose each other's change.

import { num, r2 } from './money.js';
import { locs, myLoc } from './stock-places.js';
import { bump as storeBump } from '../core/store-ops.js';

/**
 * @typedef {object} PlaceContext
 * @property {Record<string, any>} settings
 * @property {Record<string, any>|null} [branch]   the server's branch state
 * @property {string|null} [saved]                 the place remembered by this browser
 * @property {(pid: string) => any} [productOf]    the page's copy of a product
 */

/** The atomic add: the adapter's own when it has one, else the shared one over its `inc`. */
function add(db, c, id, field, delta) {
  return typeof db.bump === 'function' ? db.bump(c, id, field, delta) : storeBump(db, c, id, field, delta);
}

const failure = (e) => ({ ok: false, error: (e && e.message) || String(e) });

/**
 * Gives a product per-place stock the first time it needs it: with two or more
 * places and no `stockAt` yet, the product is read again from the store and,
 * if it still has none, gets {first place: its overall stock}. The page's copy
 * (when given) takes the same value. Reading again just before writing makes
 * two counters doing this at once write the same figure.
 * @param {any} db  the data adapter
 * @param {string} pid
 * @param {{settings: Record<string, any>, product?: Record<string, any>|null}} at
 * @returns {Promise<{ok: true} | {ok: false, error: string}>}
 */
export async function ensureLocs(db, pid, { settings, product }) {
  const places = locs(settings);
  if (!pid || places.length < 2) return { ok: true };
  if (product && product.stockAt && typeof product.stockAt === 'object') return { ok: true };
  try {
    const fresh = await db.get('products', pid);
    if (!fresh) return { ok: true };
    let stockAt = fresh.stockAt && typeof fresh.stockAt === 'object' ? fresh.stockAt : null;
    if (!stockAt) {
      stockAt = { [places[0]]: num(fresh.stock) };
      await db.patch('products', pid, { stockAt });
    }
    if (product) product.stockAt = { ...stockAt };
    return { ok: true };
  } catch (e) {
    return failure(e);
  }
}

/**
 * Adds delta base units to a product's stock, and to its stock at `loc`
 * (this browser's place when empty) when the shop keeps several places.
 * Nothing happens for an empty product id, a delta of 0 or a product that does
 * not keep stock.
 * @param {any} db  the data adapter
 * @param {string} pid
 * @param {number} delta  negative to take stock off
 * @param {string} loc
 * @param {PlaceContext} at
 * @returns {Promise<{ok: true, moved: boolean} | {ok: false, error: string}>}
 */
export async function moveStock(db, pid, delta, loc, at) {
  const d = r2(delta);
  if (!pid || d === 0) return { ok: true, moved: false };
  try {
    let product = at.productOf ? at.productOf(pid) : null;
    if (!product) product = await db.get('products', pid);
    if (!product || product.trackStock === false) return { ok: true, moved: false };
    const many = locs(at.settings).length >= 2;
    if (many) {
      const made = await ensureLocs(db, pid, { settings: at.settings, product });
      if (!made.ok) return made;
    }
    await add(db, 'products', pid, 'stock', d);
    if (many) {
      const place = loc || myLoc(at.settings, at.branch, at.saved);
      if (place) await add(db, 'products', pid, `stockAt.${place}`, d);
    }
    return { ok: true, moved: true };
  } catch (e) {
    return failure(e);
  }
}
