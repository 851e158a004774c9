// Operations built on top of either adapter: adding to a number field, and
// reading a whole collection page by page.

import { num, r2 } from '../lib/money.js';

/**
 * Adds to a number field. Against the main computer this is the store's atomic
 * add, so two counters selling the last packet both count; a document that is
 * gone by then is left alone. In the browser's own storage nothing else writes
 * meanwhile, so read, add and patch is safe there. `field` may name one nested
 * level with a dot, as in "stockAt.Godown".
 * @param {any} store
 * @param {string} c @param {string} id @param {string} field @param {number} delta
 */
export async function bump(store, c, id, field, delta) {
  if (!delta) return;
  if (typeof store.inc === 'function') {
    try {
      await store.inc(c, id, field, delta);
    } catch (e) {
      if (e && e.status === 404) return;
      throw e;
    }
    return;
  }
  const doc = await store.get(c, id);
  if (!doc) return;
  const dot = field.indexOf('.');
  if (dot < 0) {
    await store.patch(c, id, { [field]: r2(num(doc[field]) + delta) });
    return;
  }
  const top = field.slice(0, dot);
  const key = field.slice(dot + 1);
  const rec = doc[top] && typeof doc[top] === 'object' && !Array.isArray(doc[top]) ? { ...doc[top] } : {};
  rec[key] = r2(num(rec[key]) + delta);
  await store.patch(c, id, { [top]: rec });
}

/**
 * Every document of a collection (optionally with `createdAt` in [from, to) and
 * further conditions), in ascending `createdAt` order, never cut short by the
 * query limit. Pages restart at the last time stamp seen and skip what was
 * already taken; a full page that brings nothing new (more documents sharing one
 * time stamp than a page holds) ends the read rather than looping.
 * @param {any} store  an adapter with `query` and `pageSize`
 * @param {string} c
 * @param {{from?: number, to?: number, where?: any[][]}} [opts]
 */
export async function queryAll(store, c, opts = {}) {
  const size = store.pageSize || 1000;
  const base = [...(opts.where || [])];
  if (opts.to != null) base.push(['createdAt', '<', opts.to]);
  let from = opts.from;
  const out = [];
  let seenAtLast = new Set();
  for (;;) {
    const where = [...base];
    if (from != null) where.push(['createdAt', '>=', from]);
    const page = await store.query(c, { where, orderBy: ['createdAt', 'asc'], limit: size });
    let added = 0;
    for (const d of page) {
      if (d.createdAt === from && seenAtLast.has(d.id)) continue;
      out.push(d);
      added++;
    }
    if (page.length < size || added === 0) break;
    const last = page[page.length - 1].createdAt;
    if (typeof last !== 'number') break; // documents without a time stamp sort last: nothing after them
    const atLast = new Set();
    for (const d of page) if (d.createdAt === last) atLast.add(d.id);
    if (last === from) for (const id of seenAtLast) atLast.add(id);
    seenAtLast = atLast;
    from = last;
  }
  return out;
}
