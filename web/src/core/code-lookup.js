// Codes the loaded product list does not know. A counter keeps the first
// 5,000 products by name; in a bigger shop a code missed there is asked of the
// data adapter before anyone is told "Code not found". Products found that way
// are kept, and kept fresh, for a while: the bill reprices and saves their
// lines through them, and the next scan of the same code needs no call.

import { S } from './state.js';
import { readCode, codeQueries, pickCode } from '../lib/scan.js';

/** Codes never repeat across products: a few answers per condition are plenty. */
const ASK_LIMIT = 5;

/**
 * Products kept at most. Each keeps a watch that re-reads it after every
 * change of products, so the set stays small; the least recently used goes.
 */
export const KEEP_MAX = 50;

/** @type {Map<string, {p: Record<string, any>, stop: (() => void)|null}>} in order of last use */
const kept = new Map();
/** @type {Record<string, any>[]} */
let keptList = [];

const relist = () => {
  keptList = [...kept.values()].map((k) => k.p);
};

function drop(id) {
  const k = kept.get(id);
  if (!k) return;
  kept.delete(id);
  if (k.stop) k.stop();
}

/** @param {Record<string, any>} p */
function keep(p) {
  const id = String(p.id);
  const had = kept.get(id);
  if (had) {
    kept.delete(id);
    kept.set(id, had);
    relist();
    return;
  }
  const entry = { p, stop: null };
  kept.set(id, entry);
  const stop = S.store.watchDoc(
    'products',
    id,
    (doc) => {
      if (kept.get(id) !== entry) return;
      if (doc) entry.p = doc;
      else drop(id); // deleted: its lines keep their copies, as for any product
      relist();
    },
    // The page's own products watch reports a lost connection.
    () => {},
  );
  if (kept.get(id) === entry) entry.stop = stop;
  else stop();
  while (kept.size > KEEP_MAX) drop(kept.keys().next().value);
  relist();
}

/** A product found beyond the loaded list, by identifier; undefined when none. */
export function keptProduct(id) {
  return id ? kept.get(String(id))?.p : undefined;
}

/**
 * What a code names among the products the page has not loaded: those found
 * before first, then the data adapter's answer. Scale labels count unless
 * `labels` is false. Failures of the adapter reach the caller.
 * @param {string} code
 * @param {{mode?: 'retail'|'wholesale', labels?: boolean}} [o]
 * @returns {Promise<import('../lib/scan.js').CodeRead|null>}
 */
export async function findElsewhere(code, { mode = 'retail', labels = true } = {}) {
  let hit = readCode(code, { settings: S.settings, products: keptList, mode, labels });
  if (!hit) {
    const asks = codeQueries(code, { settings: S.settings, labels });
    if (!asks.length || !S.store) return null;
    const answers = await Promise.all(asks.map((where) => S.store.query('products', { where, orderBy: ['name', 'asc'], limit: ASK_LIMIT })));
    hit = pickCode(code, answers, { settings: S.settings, mode, labels });
  }
  if (hit) keep(hit.product);
  return hit;
}
