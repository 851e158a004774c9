// The arithmetic of a bill: GST inclusive or exclusive, CGST + SGST or IGST,
// the bill discount spread over the lines, paise rounding and the round-off to
// the rupee (calcBill), and the same with the shop's offers, combos, coupon
// and points worked in (billCalc).

import { num, r2 } from './money.js';
import { isInclusive } from './pricing.js';
import { billOffers, findCoupon, couponOff } from './offers.js';
import { loyaltyOn, canRedeem, capPoints, pointsValue } from './loyalty.js';

const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));

/**
 * @typedef {object} CalcOptions
 * @property {boolean} [inclusive]   prices include GST
 * @property {number}  [billDisc]    rupees off the whole bill
 * @property {boolean} [interstate]  charge IGST instead of CGST + SGST
 * @property {boolean} [roundOff]    round the total to the rupee
 * @property {boolean} [gstOn]       charge GST at all (absent counts as on)
 */

/**
 * Totals of a list of lines. Pure: the lines are not changed.
 * @param {Record<string, any>[]} lines
 * @param {CalcOptions} [opts]
 */
export function calcBill(lines, opts = {}) {
  const gstOn = opts.gstOn !== false;
  const src = lines || [];
  const n = src.length;
  // Per-line numbers in flat arrays: this runs on every keystroke of a big bill.
  const qty = new Float64Array(n);
  const rate = new Float64Array(n);
  const disc = new Float64Array(n);
  const gst = new Float64Array(n);
  const base = new Float64Array(n);
  let sumBase = 0;
  for (let i = 0; i < n; i++) {
    const l = src[i];
    qty[i] = num(l.qty);
    rate[i] = num(l.rate);
    disc[i] = clamp(num(l.disc), 0, 100);
    gst[i] = gstOn ? num(l.gst) : 0;
    base[i] = qty[i] * rate[i] * (1 - disc[i] / 100);
    sumBase += base[i];
  }
  const discount = clamp(num(opts.billDisc), 0, Math.max(0, sumBase));
  const f = sumBase > 0 ? (sumBase - discount) / sumBase : 1;

  let taxable = 0;
  let tax = 0;
  let cgst = 0;
  let sgst = 0;
  let igst = 0;
  const rateSums = new Map();
  const out = new Array(n);
  for (let i = 0; i < n; i++) {
    const b = base[i] * f;
    const g = gst[i];
    let lt;
    let lx;
    if (opts.inclusive) {
      lt = r2(b / (1 + g / 100));
      lx = r2(r2(b) - lt);
    } else {
      lt = r2(b);
      lx = r2((lt * g) / 100);
    }
    let lc = 0;
    let ls = 0;
    let li = 0;
    if (opts.interstate) li = lx;
    else {
      lc = r2(lx / 2);
      ls = r2(lx - lc); // the odd paisa goes to SGST
    }
    taxable += lt;
    tax += lx;
    cgst += lc;
    sgst += ls;
    igst += li;
    let sum = rateSums.get(g);
    if (!sum) rateSums.set(g, (sum = { rate: g, taxable: 0, cgst: 0, sgst: 0, igst: 0 }));
    sum.taxable += lt;
    sum.cgst += lc;
    sum.sgst += ls;
    sum.igst += li;
    // Object.assign rather than spread syntax: several times faster here on big bills.
    const o = Object.assign({}, src[i]);
    o.qty = qty[i];
    o.rate = rate[i];
    o.disc = disc[i];
    o.gst = g;
    o.taxable = lt;
    o.tax = lx;
    o.cgst = lc;
    o.sgst = ls;
    o.igst = li;
    o.total = r2(lt + lx);
    out[i] = o;
  }
  const byRate = {};
  for (const [g, sum] of rateSums) {
    sum.taxable = r2(sum.taxable);
    sum.cgst = r2(sum.cgst);
    sum.sgst = r2(sum.sgst);
    sum.igst = r2(sum.igst);
    byRate[String(g)] = sum;
  }
  taxable = r2(taxable);
  tax = r2(tax);
  const preRound = r2(taxable + tax);
  const total = opts.roundOff ? Math.floor(preRound + 0.5) : preRound;
  return {
    lines: out,
    gross: r2(sumBase),
    billDisc: r2(discount),
    taxable,
    tax,
    cgst: r2(cgst),
    sgst: r2(sgst),
    igst: r2(igst),
    byRate,
    preRound,
    total,
    roundOff: r2(total - preRound),
  };
}

/**
 * Whether a bill charges IGST: GST on, and the customer's state and the
 * shop's state both known and different. A walk-in bill never is.
 */
export function isInterstate(customer, settings) {
  if (settings?.gstOn === false || !customer) return false;
  const theirs = String(customer.state || '');
  const ours = String(settings?.state || '');
  return theirs !== '' && ours !== '' && theirs !== ours;
}

/**
 * @typedef {object} BillContext
 * @property {Record<string, any>} settings           stored settings over the defaults
 * @property {(pid: string) => any} productOf
 * @property {(id: string) => any} customerOf
 * @property {Record<string, any>[]} [offers]
 * @property {string} today                           local date, YYYY-MM-DD
 */

/** The calculation with a given number of points redeemed. */
function withPoints(bill, ctx, lines, opts, offers, points) {
  const value = points > 0 ? pointsValue({ points }, ctx.settings) : 0;
  // A negative typed discount would raise prices; it counts as none.
  const extra = Math.max(0, num(bill.billDisc)) + value + offers.combo;
  const applied = offers.applied.slice();
  let coupon = null;
  let couponErr = '';
  let off = 0;
  const code = String(bill.coupon || '').trim().toUpperCase();
  if (code) {
    const offer = findCoupon(ctx.offers, code);
    const got = couponOff(offer, bill.mode, ctx.today, calcBill(lines, { ...opts, billDisc: extra }));
    couponErr = got.error;
    if (!got.error) {
      off = got.off;
      coupon = { id: offer.id, code, off };
      applied.push({ id: offer.id, name: `Coupon ${code}`, amount: off });
    }
  }
  const res = calcBill(lines, { ...opts, billDisc: extra + off });
  return Object.assign(res, {
    inclusive: !!opts.inclusive,
    interstate: !!opts.interstate,
    gstOn: opts.gstOn,
    offers: { lineDisc: offers.lineDisc, combo: offers.combo, applied },
    combo: offers.combo,
    coupon,
    couponErr,
    points,
    pointsValue: value,
  });
}

/**
 * The bill as it will be saved: automatic offers, combos, points and the
 * coupon worked in. Besides calcBill's result it carries `offers`
 * ({lineDisc, combo, applied}), `coupon` ({id, code, off} or null),
 * `couponErr`, `combo`, the points actually redeemed and their value, and the
 * options used. `lines[i].disc` is line i's automatic percent where one
 * applied (marked `autoDisc`); the cart keeps the typed value.
 * @param {Record<string, any>} bill  the cart
 * @param {BillContext} ctx
 */
export function billCalc(bill, ctx) {
  const { settings } = ctx;
  const mode = bill.mode === 'wholesale' ? 'wholesale' : 'retail';
  const customer = bill.customerId ? ctx.customerOf(bill.customerId) || null : null;
  const opts = {
    inclusive: isInclusive(mode, settings),
    interstate: isInterstate(customer, settings),
    roundOff: settings?.roundOff !== false,
    gstOn: settings?.gstOn !== false,
  };
  const cart = bill.lines || [];
  const offers = billOffers(cart, mode, ctx);
  const lines = cart.map((l, i) => (offers.lineDisc[i] > 0 ? Object.assign({}, l, { disc: offers.lineDisc[i], autoDisc: true }) : l));

  let points = 0;
  if (loyaltyOn(settings) && canRedeem(customer, settings)) {
    points = Math.max(0, Math.min(Math.floor(num(bill.points)), Math.floor(num(customer.points))));
  }
  const b = { ...bill, mode };
  let res = withPoints(b, ctx, lines, opts, offers, points);
  if (points > 0) {
    const bare = withPoints(b, ctx, lines, opts, offers, 0).total;
    const most = capPoints(points, { customer, total: res.total, currentValue: res.pointsValue, bare, settings });
    if (most < points) res = withPoints(b, ctx, lines, opts, offers, most);
  }
  return res;
}
