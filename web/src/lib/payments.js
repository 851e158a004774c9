// How a bill is paid: the credit of an exchanged return, the discount the
// cashier typed (for the approval limit), the split of a saved bill's payment
// into Cash, UPI and Card, and the payment label printed on bills.

import { num, r2, inr } from './money.js';

/**
 * The part of a bill an exchanged credit note pays: its value, at most the
 * bill's total; 0 without an exchange.
 * @param {{exchange?: {amt?: unknown}|null}} bill
 * @param {{total: number}} result  the bill's calculation
 */
export function exchangeCredit(bill, result) {
  if (!bill?.exchange) return 0;
  return r2(Math.min(num(bill.exchange.amt), num(result?.total)));
}

/** What is left to collect once the exchange credit is used. */
export function toCollect(total, credit) {
  return r2(Math.max(0, num(total) - num(credit)));
}

/** What goes back to the customer when the credit note is worth more than the bill. */
export function exchangeChange(bill, result) {
  if (!bill?.exchange) return 0;
  return r2(Math.max(0, num(bill.exchange.amt) - num(result?.total)));
}

/**
 * The discount the cashier typed, as a percent of the bill before discounts:
 * line discounts and the bill discount, never automatic offers, coupons,
 * combos or points.
 * @param {{lines?: Record<string, any>[], billDisc?: unknown}} bill  the cart
 */
export function manualDiscPct(bill) {
  let base = 0;
  let off = 0;
  for (const l of bill?.lines || []) {
    if (l.free) continue;
    const amount = num(l.rate) * num(l.qty);
    base += amount;
    off += (amount * Math.min(100, Math.max(0, num(l.disc)))) / 100;
  }
  off += Math.max(0, num(bill?.billDisc));
  return base === 0 ? 0 : (off / base) * 100;
}

/** Money taken now on a credit bill, or under no mode, is cash. */
const asCash = (mode) => (!mode || mode === 'Credit' || mode === 'Split' ? 'Cash' : mode);

/**
 * How a saved bill's received money divides into modes, as [mode, amount]
 * pairs; empty when nothing was received.
 * @param {Record<string, any>} invoice
 * @returns {[string, number][]}
 */
export function paidBy(invoice) {
  const paid = num(invoice?.paid);
  if (paid <= 0) return [];
  if (invoice.payMode === 'Split' && Array.isArray(invoice.splits)) {
    const parts = invoice.splits
      .filter((s) => num(s?.amt) > 0)
      .map((s) => [s.mode && s.mode !== 'Credit' ? s.mode : 'Cash', r2(num(s.amt))]);
    if (parts.length) return parts;
  }
  return [[asCash(invoice.payMode), r2(paid)]];
}

/**
 * The payment as printed on bills: "exchange CN/25-26/0003 · " when a return
 * was exchanged, then the split parts ("Cash 300.00 + UPI 200.00", with
 * " + Credit" when something is left due) or the pay mode.
 * @param {Record<string, any>} invoice
 */
export function payLabel(invoice) {
  const head = invoice?.exchange ? `exchange ${invoice.exchange.cn ?? ''} · ` : '';
  if (invoice?.payMode === 'Split' && Array.isArray(invoice.splits) && invoice.splits.length) {
    const parts = invoice.splits.map((s) => `${s.mode} ${inr.format(s.amt)}`).join(' + ');
    return head + parts + (num(invoice.due) > 0.004 ? ' + Credit' : '');
  }
  return head + (invoice?.payMode ?? '');
}
