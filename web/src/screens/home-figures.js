// The home screen's figures, worked out from documents. Pure, so each card's
// rule is tested on its own.

import { num, r2 } from '../lib/money.js';
import { net } from '../lib/day-money.js';

export const DAY_MS = 86400000;
export const LATE_DAYS = 30;

/** @param {ReturnType<import('../lib/day-money.js').addUpMoney>} today @param {typeof today} yesterday */
export function salesCard(today, yesterday) {
  return { bills: today.invs.length, total: today.salesTotal, diff: r2(today.salesTotal - yesterday.salesTotal) };
}

/** Cash in minus cash out today, with the UPI and card nets. */
export function cashCard(today) {
  return { cash: net(today, 'Cash'), upi: net(today, 'UPI'), card: net(today, 'Card') };
}

const owesLate = (c, now) => num(c.balance) > 0 && typeof c.balanceSince === 'number' && now - c.balanceSince > LATE_DAYS * DAY_MS;

/** @param {any[]} customers @param {number} now */
export function collectCard(customers, now) {
  const owing = customers.filter((c) => num(c.balance) > 0);
  return {
    total: r2(owing.reduce((s, c) => s + num(c.balance), 0)),
    count: owing.length,
    late: owing.filter((c) => owesLate(c, now)).length,
  };
}

/** @param {any[]} suppliers */
export function payCard(suppliers) {
  const owed = suppliers.filter((s) => num(s.balance) > 0);
  return { total: r2(owed.reduce((s, x) => s + num(x.balance), 0)), count: owed.length };
}

/** Bills of today stamped with this person. @param {any[]} invs  today's bills */
export function myBillsCard(invs, meId) {
  const mine = invs.filter((i) => i.status !== 'cancelled' && i.by && i.by.id === meId);
  return { count: mine.length, total: r2(mine.reduce((s, i) => s + num(i.total), 0)) };
}

/** Products at or below their low-stock level: active, stock kept, a level set. */
export function lowStock(products) {
  return products.filter((p) => p.active !== false && p.trackStock !== false && num(p.minStock) > 0 && num(p.stock) <= num(p.minStock));
}

/** Customers owing for more than 30 days, the longest first. */
export function lateCustomers(customers, now) {
  return customers.filter((c) => owesLate(c, now)).sort((a, b) => a.balanceSince - b.balanceSince);
}

/** Whole days since a time. */
export const daysSince = (t, now) => Math.floor((now - t) / DAY_MS);
