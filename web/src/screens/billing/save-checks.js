// What must be true before a bill may be written, in the order the cashier
// meets the refusals: rights, lines, coupon, payment, credit, total. Pure: the
// prompts that follow (discount PIN, credit limit, UPI) are decided here and
// asked by the save itself.

import { num, r2 } from '../../lib/money.js';
import { settlePayment, approvalReason } from '../../lib/settle.js';
import { manualDiscPct, exchangeCredit } from '../../lib/payments.js';
import { received } from '../../lib/cart.js';
import { deniedText } from '../../core/perms.js';

/** Amounts closer than this are equal: paise rounding must never leave a "due" of 0.001. */
const EPS = 0.004;

/**
 * @typedef {object} CheckContext
 * @property {(key: string) => boolean} can           the person's rights
 * @property {string|null} role                        the person's role (null in the preview)
 * @property {Record<string, any>} settings            stored settings over the defaults
 * @property {Record<string, any>|null} customer       the bill's customer record, null for walk-in
 * @property {boolean} server                          working against the main computer
 */

/**
 * @typedef {object} Cleared
 * @property {true} ok
 * @property {import('../../lib/settle.js').Settled} pay  the payment as the invoice records it
 * @property {string} approval   why an owner's or manager's PIN is needed ("" when it is not)
 * @property {{name: string, owes: number, limit: number}|null} overLimit  the credit limit this bill crosses
 * @property {{amount: number, split: boolean}|null} upi  money the UPI screen must collect first
 */

/**
 * Runs the refusals of a save in their order and works out the payment.
 * `focus` names the field that should take the cursor after a refusal.
 * @param {Record<string, any>} bill  the cart
 * @param {Record<string, any>} res   billCalc of the cart
 * @param {CheckContext} ctx
 * @returns {Cleared | {ok: false, error: string, focus?: 'customer'}}
 */
export function checkBill(bill, res, ctx) {
  const refuse = (error, focus) => (focus ? { ok: false, error, focus } : { ok: false, error });
  if (!ctx.can('bill')) return refuse(deniedText('bill'));
  const lines = Array.isArray(bill.lines) ? bill.lines : [];
  if (!lines.length) return refuse('Add at least one item');
  const bad = lines.find((l) => (!l.free && !(num(l.qty) > 0)) || num(l.rate) < 0);
  if (bad) return refuse(`Check quantity / rate of “${bad.name ?? ''}”`);
  if (res.couponErr) return refuse(`${res.couponErr} — remove the coupon or fix it`);

  const pay = settlePayment(withReceived(bill, res), res);
  if (!pay.ok) return refuse(pay.error);
  const owes = pay.due > EPS;
  if (owes && !ctx.customer) return refuse('Select a customer to give credit, or take full payment', 'customer');
  if (owes && !ctx.can('credit.give')) return refuse(deniedText('credit.give'));
  if (!(num(res.total) > 0)) return refuse('Bill total must be more than zero');

  const approval = ctx.server ? approvalReason(manualDiscPct(bill), ctx.settings, ctx.role) : '';
  return { ok: true, pay, approval, overLimit: creditOverLimit(ctx.customer, pay.due), upi: upiToCollect(pay, ctx.settings) };
}

/**
 * The bill with the received amount the screen shows: what was typed, or
 * while nothing was typed, what the bill asks for (nothing on credit, else
 * what is left to collect after an exchange). A split is always its parts.
 * @param {Record<string, any>} bill
 * @param {{total: number}} res
 */
export function withReceived(bill, res) {
  if (bill.payMode === 'Split') return bill;
  return { ...bill, paid: String(received(bill, res.total, exchangeCredit(bill, res))) };
}

/**
 * The customer's new balance when this bill takes them past their credit
 * limit; null when they have no limit, owe nothing new or stay within it.
 * @param {Record<string, any>|null} customer
 * @param {number} due
 */
export function creditOverLimit(customer, due) {
  const limit = num(customer?.creditLimit);
  if (!customer || !(limit > 0) || !(due > EPS)) return null;
  const owes = r2(num(customer.balance) + due);
  return owes > limit ? { name: String(customer.name ?? ''), owes, limit } : null;
}

/**
 * What the UPI collection screen asks for before saving: a split's UPI part,
 * or what a UPI bill takes now. Nothing when the shop has no UPI address or
 * switched the screen off.
 * @param {import('../../lib/settle.js').Settled} pay
 * @param {Record<string, any>} settings
 * @returns {{amount: number, split: boolean}|null}
 */
export function upiToCollect(pay, settings) {
  if (!String(settings?.upiId ?? '').trim() || settings?.upiAsk === false) return null;
  if (pay.payMode === 'Split') {
    const part = (pay.splits || []).find((p) => p.mode === 'UPI');
    return part ? { amount: part.amt, split: true } : null;
  }
  if (pay.payMode === 'UPI' && pay.paid > 0) return { amount: pay.paid, split: false };
  return null;
}
