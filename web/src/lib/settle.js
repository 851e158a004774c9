// How the money typed on the bill screen becomes the payment of a saved bill:
// split parts, the credit of an exchanged return, what is paid and what is
// left due, and the change handed back.

import { num, r2, money } from './money.js';
import { exchangeCredit } from './payments.js';

const SPLIT_MODES = ['Cash', 'UPI', 'Card'];
const EPS = 0.004;

/**
 * @typedef {object} Settled
 * @property {true} ok
 * @property {string} payMode          "Cash", "UPI", "Card", "Credit" or "Split"
 * @property {{mode: string, amt: number}[]|null} splits  parts of a split payment
 * @property {number} received         counted as received, exchange credit included
 * @property {number} paid             at most the total
 * @property {number} due              total − paid
 * @property {number} credit           what the exchanged credit note pays
 * @property {number} change           handed back to the customer
 * @property {boolean} cash            cash changed hands (opens the drawer)
 */

/**
 * The payment of a bill about to be saved. The bill's own fields are not
 * changed, so a refused save can be repeated without counting the exchange
 * credit twice.
 * @param {{payMode?: string, paid?: unknown, splits?: Record<string, unknown>, exchange?: any}} bill  the cart
 * @param {{total: number}} result  the bill's calculation
 * @returns {Settled | {ok: false, error: string}}
 */
export function settlePayment(bill, result) {
  const total = num(result.total);
  let payMode = bill.payMode || 'Cash';
  let parts = null;
  let received = Math.max(0, r2(num(bill.paid)));

  if (payMode === 'Split') {
    const typed = SPLIT_MODES.map((mode) => ({ mode, amt: r2(num(bill.splits?.[mode])) }));
    if (typed.some((p) => p.amt < 0)) return { ok: false, error: 'Split amounts cannot be negative' };
    parts = typed.filter((p) => p.amt > 0);
    const sum = r2(parts.reduce((s, p) => s + p.amt, 0));
    if (sum > total + EPS) {
      return { ok: false, error: `The parts add up to ${money(sum)} — more than the bill total ${money(total)}` };
    }
    if (parts.length === 0) return { ok: false, error: 'Enter how much came by each way (Cash, UPI, Card)' };
    if (parts.length === 1 && parts[0].amt >= total - EPS) {
      payMode = parts[0].mode;
      received = parts[0].amt;
      parts = null;
    } else {
      received = sum;
    }
  }

  // The cash typed for a cash bill is what the customer handed over, before change.
  const handed = received;
  const credit = exchangeCredit(bill, result);
  if (credit > 0) {
    const now = r2(Math.min(received, total - credit));
    if (payMode === 'Cash') {
      received = r2(now + credit);
    } else {
      const cashBefore = parts ? parts.find((p) => p.mode === 'Cash')?.amt || 0 : 0;
      const rest = parts ? parts.filter((p) => p.mode !== 'Cash') : payMode !== 'Credit' && now > 0 ? [{ mode: payMode, amt: now }] : [];
      parts = [{ mode: 'Cash', amt: r2(credit + cashBefore) }, ...rest];
      payMode = 'Split';
      received = r2(parts.reduce((s, p) => s + p.amt, 0));
    }
  }

  const paid = r2(Math.min(received, total));
  const due = r2(total - paid);
  let change = 0;
  if (bill.exchange && num(bill.exchange.amt) > total) change = r2(num(bill.exchange.amt) - total);
  else if (payMode === 'Cash') change = r2(Math.max(0, handed - (total - credit)));
  const cash = (payMode === 'Cash' && paid > 0) || (payMode === 'Split' && !!parts?.some((p) => p.mode === 'Cash'));
  return { ok: true, payMode, splits: payMode === 'Split' ? parts : null, received, paid, due, credit, change, cash };
}

/**
 * Whether the discount typed on a bill needs an owner's or manager's PIN, and
 * the reason shown when it does ("" when it does not).
 * @param {number} pct  manualDiscPct of the bill
 * @param {Record<string, any>} settings
 * @param {string|null} role  the person billing
 */
export function approvalReason(pct, settings, role) {
  const limit = num(settings?.discPinPct);
  if (!(limit > 0) || role === 'owner' || role === 'manager') return '';
  if (!(pct > limit + 0.001)) return '';
  return `Discount on this bill is ${r2(pct)}% — above ${r2(limit)}%. The owner or a manager must allow it.`;
}
