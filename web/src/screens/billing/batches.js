// Stock batches of a sale: taken earliest expiry first, and given back in the
// reverse order when a sale is undone. Batch quantities change only through
// the store's atomic add, so two counters selling the same batch both count.

import { num, r2 } from '../../lib/money.js';
import { bump } from '../../core/store-ops.js';
import { S } from '../../core/state.js';

/** Batches without an expiry date go last. */
const NO_EXPIRY = '9999';

/**
 * @typedef {{id: string, b: string, exp: string, q: number}} BatchTake
 *   b batch number, exp expiry ("" when none), q base units taken
 */

/** Batches with stock left, earliest expiry first (dates compare as text). */
export function batchOrder(batches) {
  return (batches || [])
    .filter((b) => b && num(b.qty) > 0)
    .map((b, i) => ({ b, i, key: String(b.expiry || '') || NO_EXPIRY }))
    .sort((x, y) => (x.key < y.key ? -1 : x.key > y.key ? 1 : x.i - y.i))
    .map((x) => x.b);
}

/**
 * What to take from each batch for baseQty base units. A quantity larger than
 * all batches together is taken only as far as they go.
 * @param {Record<string, any>[]} batches  the product's batches, with `id`
 * @param {number} baseQty
 * @returns {BatchTake[]}
 */
export function planBatches(batches, baseQty) {
  const out = [];
  let left = r2(baseQty);
  for (const b of batchOrder(batches)) {
    if (left <= 0) break;
    const q = r2(Math.min(left, num(b.qty)));
    if (q <= 0) continue;
    out.push({ id: b.id, b: String(b.batch ?? ''), exp: String(b.expiry || ''), q });
    left = r2(left - q);
  }
  return out;
}

/**
 * What to give back to each batch of a sale for baseQty base units: the
 * batches in reverse order of taking, each at most what was taken from it.
 * @param {BatchTake[]} records
 * @param {number} baseQty
 * @returns {{id: string, q: number}[]}
 */
export function planReturn(records, baseQty) {
  const out = [];
  let left = r2(baseQty);
  for (let i = (records || []).length - 1; i >= 0 && left > 0; i--) {
    const rec = records[i];
    const q = r2(Math.min(left, num(rec?.q)));
    if (!rec?.id || q <= 0) continue;
    out.push({ id: rec.id, q });
    left = r2(left - q);
  }
  return out;
}

const reason = (e) => (e && e.message) || String(e);

/**
 * Takes baseQty base units of a product from its batches, earliest expiry
 * first, lowering each batch's `qty`. When a batch cannot be lowered, what was
 * already taken is given back and the whole allocation fails.
 * @param {string} pid
 * @param {number} baseQty
 * @param {any} [db]  the data adapter (the page's by default)
 * @returns {Promise<{ok: true, records: BatchTake[]} | {ok: false, error: string}>}
 */
export async function allocateBatches(pid, baseQty, db = S.store) {
  let batches;
  try {
    batches = await db.query('batches', { where: [['pid', '==', pid]], limit: 500 });
  } catch (e) {
    return { ok: false, error: reason(e) };
  }
  const plan = planBatches(batches, baseQty);
  const taken = [];
  for (const rec of plan) {
    try {
      await bump(db, 'batches', rec.id, 'qty', -rec.q);
    } catch (e) {
      await returnBatches(taken, baseQty, db);
      return { ok: false, error: reason(e) };
    }
    taken.push(rec);
  }
  return { ok: true, records: taken };
}

/**
 * Gives baseQty base units back to the batches a sale took them from, the
 * last batch taken first. Every batch is tried even when one fails.
 * @param {BatchTake[]} records
 * @param {number} baseQty
 * @param {any} [db]
 * @returns {Promise<{ok: true} | {ok: false, error: string}>}
 */
export async function returnBatches(records, baseQty, db = S.store) {
  let error = '';
  for (const { id, q } of planReturn(records, baseQty)) {
    try {
      await bump(db, 'batches', id, 'qty', q);
    } catch (e) {
      error = error || reason(e);
    }
  }
  return error ? { ok: false, error } : { ok: true };
}
