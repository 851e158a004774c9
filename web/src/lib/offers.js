// Automatic offers of a bill (category and brand discounts, combos) and the
// coupon check. Only offers that are switched on, within their dates and meant
// for the bill's type count.

import { num, r2, money } from './money.js';
import { priceFor } from './pricing.js';

/**
 * Whether an offer applies today to a bill of this type. Dates are compared as
 * YYYY-MM-DD text, so `to` includes the whole of its day.
 * @param {Record<string, any>} offer
 * @param {'retail'|'wholesale'} mode
 * @param {string} today  local date, YYYY-MM-DD
 */
export function offerActive(offer, mode, today) {
  if (!offer || offer.active === false) return false;
  if (offer.from && today < offer.from) return false;
  if (offer.to && today > offer.to) return false;
  return !offer.mode || offer.mode === 'both' || offer.mode === mode;
}

/** A line no automatic percent may touch: free, typed for one bill, hand-priced or hand-discounted. */
function keepsOwnDiscount(line) {
  return line.free || !line.pid || line.rateEdited || num(line.disc) !== 0;
}

/**
 * Category and brand discounts per line, and combo savings.
 * @param {Record<string, any>[]} lines  cart lines
 * @param {'retail'|'wholesale'} mode
 * @param {{offers?: Record<string, any>[], productOf: (pid: string) => any, today: string}} ctx
 * @returns {{lineDisc: number[], combo: number, applied: {id: string, name: string, amount: number}[]}}
 *   lineDisc[i] is the automatic percent of line i (0 for none)
 */
export function billOffers(lines, mode, ctx) {
  const live = (ctx.offers || []).filter((o) => offerActive(o, mode, ctx.today));
  const pctOffers = live.filter((o) => (o.type === 'category' || o.type === 'brand') && num(o.pct) > 0);
  const applied = [];
  const listed = new Set();

  const lineDisc = lines.map((line) => {
    if (keepsOwnDiscount(line)) return 0;
    const p = ctx.productOf(line.pid);
    if (!p) return 0;
    let best = null;
    for (const o of pctOffers) {
      const field = o.type === 'category' ? p.category : p.brand;
      if (!field || o.target !== field) continue;
      if (!best || num(o.pct) > num(best.pct)) best = o; // the first of equals stays
    }
    if (!best) return 0;
    const pct = num(best.pct);
    if (!listed.has(best)) {
      listed.add(best);
      applied.push({ id: best.id, name: `${best.name} (${pct}% off)`, amount: 0 });
    }
    return pct;
  });

  let combo = 0;
  const baseQty = new Map();
  for (const l of lines) {
    if (l.free || !l.pid) continue;
    baseQty.set(l.pid, (baseQty.get(l.pid) || 0) + num(l.qty) * (num(l.factor) || 1));
  }
  for (const o of live) {
    if (o.type !== 'combo' || !Array.isArray(o.items) || o.items.length === 0) continue;
    let n = Infinity;
    let normal = 0;
    for (const it of o.items) {
      const need = num(it?.qty) || 1;
      n = Math.min(n, Math.floor(r2(baseQty.get(it?.pid) || 0) / need + 1e-9));
      normal += priceFor(ctx.productOf(it?.pid), mode) * need;
    }
    if (!(n > 0)) continue;
    const saving = r2((normal - num(o.price)) * n);
    if (saving > 0) {
      combo += saving;
      applied.push({ id: o.id, name: `${o.name} × ${n}`, amount: saving });
    }
  }
  return { lineDisc, combo: r2(combo), applied };
}

/** The coupon offer a code names, whether or not it is active now. */
export function findCoupon(offers, code) {
  const c = String(code || '').trim().toUpperCase();
  if (!c) return null;
  return (offers || []).find((o) => o?.type === 'coupon' && String(o.code || '').toUpperCase() === c) || null;
}

/**
 * What a coupon takes off, judged against the bill already reduced by every
 * other bill-level amount (`pre` is that calculation's result).
 * @param {Record<string, any>|null} offer  the coupon offer (findCoupon)
 * @param {'retail'|'wholesale'} mode
 * @param {string} today
 * @param {{gross: number, billDisc: number}} pre
 * @returns {{off: number, error: string}}
 */
export function couponOff(offer, mode, today, pre) {
  if (!offer || !offerActive(offer, mode, today)) return { off: 0, error: 'Coupon code not valid' };
  const base = r2(pre.gross - pre.billDisc);
  const minBill = num(offer.minBill);
  if (minBill > 0 && pre.gross < minBill) return { off: 0, error: `Coupon needs a bill of ${money(minBill)}` };
  const maxUses = num(offer.maxUses);
  if (maxUses > 0 && num(offer.used) >= maxUses) return { off: 0, error: 'Coupon has been fully used' };
  const flat = num(offer.flat);
  let off = flat > 0 ? Math.min(flat, base) : r2((base * num(offer.pct)) / 100);
  const maxOff = num(offer.maxOff);
  if (maxOff > 0) off = Math.min(off, maxOff);
  return { off: r2(Math.max(0, off)), error: '' };
}
