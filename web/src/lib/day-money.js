// Money of a period, as the cash book and the home screen count it: what came
// in and went out per payment mode, and the period's sales. Bank transfers
// and cheques count together as "Bank".

import { num, r2 } from './money.js';
import { paidBy } from './payments.js';
import { fromYmd } from './dates.js';

/** The seven collections the money of a period is read from. */
export const MONEY_COLLECTIONS = ['invoices', 'payments', 'returns', 'expenses', 'supplierPayments', 'purchases', 'purchaseReturns'];

const modeKey = (m) => (m === 'Bank transfer' || m === 'Cheque' ? 'Bank' : String(m || 'Cash'));

/**
 * @param {{invoices?: any[], payments?: any[], returns?: any[], expenses?: any[],
 *   supplierPayments?: any[], purchases?: any[], purchaseReturns?: any[]}} d
 */
export function addUpMoney(d) {
  /** @type {Record<string, {in: number, out: number}>} */
  const by = {};
  const add = (mode, dir, amt) => {
    const k = modeKey(mode);
    by[k] = by[k] || { in: 0, out: 0 };
    by[k][dir] = r2(by[k][dir] + num(amt));
  };
  const invs = (d.invoices || []).filter((i) => i.status !== 'cancelled');
  for (const inv of invs) for (const [mode, amt] of paidBy(inv)) add(mode, 'in', amt);
  for (const p of d.payments || []) add(p.mode, 'in', p.amount);
  for (const r of d.returns || []) if (r.refundKind === 'Cash' || r.refundKind === 'UPI') add(r.refundKind, 'out', r.total);
  for (const e of d.expenses || []) add(e.mode, 'out', e.amount);
  for (const s of d.supplierPayments || []) add(s.mode, 'out', s.amount);
  for (const p of d.purchases || []) if (num(p.paid) > 0) add(p.payMode || 'Cash', 'out', p.paid);
  for (const n of d.purchaseReturns || []) if (n.refundKind === 'Cash' || n.refundKind === 'UPI') add(n.refundKind, 'in', n.total);
  return {
    by,
    invs,
    pays: d.payments || [],
    rets: d.returns || [],
    exps: d.expenses || [],
    sps: d.supplierPayments || [],
    purs: d.purchases || [],
    salesTotal: r2(invs.reduce((s, i) => s + num(i.total), 0)),
    credit: r2(invs.reduce((s, i) => s + num(i.due), 0)),
  };
}

/** In minus out of one mode. */
export const net = (money, mode) => r2((money.by[mode]?.in || 0) - (money.by[mode]?.out || 0));

/**
 * @param {any} store  a data adapter with queryAll
 * @param {number} start @param {number} end  [start, end) in ms
 */
export async function moneyBetween(store, start, end) {
  const lists = await Promise.all(MONEY_COLLECTIONS.map((c) => store.queryAll(c, { from: start, to: end })));
  return addUpMoney(Object.fromEntries(MONEY_COLLECTIONS.map((c, i) => [c, lists[i]])));
}

/** @param {any} store @param {string} day  YYYY-MM-DD, local */
export function dayMoney(store, day) {
  const start = fromYmd(day);
  const d = new Date(start);
  const end = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 1).getTime();
  return moneyBetween(store, start, end);
}
