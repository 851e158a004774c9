// What the billing screen shows, worked out from the bill, the page's lists,
// the settings and the person's rights: one model per part of the screen,
// handed to the part's template. No DOM.

import { S } from '../../core/state.js';
import { can, feat, myRole } from '../../core/access.js';
import { hasAction } from '../../core/registry.js';
import { pref } from '../../core/prefs.js';
import { num, r2, qfmt } from '../../lib/money.js';
import { isInclusive, unitsOf } from '../../lib/pricing.js';
import { DEFAULT_UNIT } from '../../lib/gst.js';
import { cashNotes } from '../../lib/cash-notes.js';
import { exchangeCredit, exchangeChange, toCollect } from '../../lib/payments.js';
import { loyaltyOn, canRedeem } from '../../lib/loyalty.js';
import { baseQtyOf, stockNote, lastRateNote, received, changeDue, splitSum, SPLIT_MODES } from '../../lib/cart.js';
import { productOf, customerOf, calcNow, readHeld, sellingLoc, sellingLocs, stockHere, branchLinked } from './bill-state.js';
import { optionsHtml, pickerOrder } from './customer-picker.js';
import { favProducts } from './quick-add.js';

/** Picker options, rebuilt only when the customers, the bill's type or the choice change. */
let optionsKey = { list: null, mode: '', id: '', html: '' };

function title() {
  const b = S.bill;
  if (b.fromOrder) return `Bill for online order #${String(b.fromOrder).slice(1)}`;
  if (b.fromQuote) return 'Bill from quotation';
  return 'New bill';
}

export function headModel() {
  const places = sellingLocs();
  return {
    title: title(),
    mode: S.bill.mode,
    gstNote: `${isInclusive(S.bill.mode, S.settings) ? 'Prices include GST' : 'GST added on top of prices'}${S.settings.gstOn === false ? ' · GST off' : ''}`,
    held: readHeld().map((h) => ({ label: String(h.label ?? '') })),
    places: places.length > 1 ? { list: places, chosen: sellingLoc() } : null,
    reprint: !!pref('zr.lastBill', ''),
    touch: pref('zr.touch', false) === true,
  };
}

export const favs = () => favProducts(S.settings.favs, productOf);
export const mayEditFavs = () => {
  const r = myRole();
  return r === null || r === 'owner' || r === 'manager';
};

/** @param {ReturnType<typeof calcNow>} res  the bill's calculation */
export function rowModels(res) {
  const lines = S.bill.lines;
  const customer = customerOf(S.bill.customerId) || null;
  const mayRate = can('bill.rate');
  const linked = branchLinked();
  return lines.map((l, i) => {
    const c = res.lines[i] || l;
    const p = productOf(l.pid);
    const units = p ? unitsOf(p) : [{ name: l.unit || DEFAULT_UNIT, factor: num(l.factor) || 1 }];
    const auto = res.offers.lineDisc[i] > 0 ? String(res.offers.lineDisc[i]) : '';
    return {
      i,
      name: String(l.name ?? ''),
      free: !!l.free,
      unit: String(l.unit || DEFAULT_UNIT),
      units,
      factor: num(l.factor) || 1,
      hsn: String(l.hsn ?? ''),
      challan: String(l.fromChallan ?? ''),
      stock: l.free || !p ? '' : stockNote(p, baseQtyOf(lines, l.pid), stockHere(p), linked),
      last: lastRateNote(customer, l),
      qty: String(l.qty ?? ''),
      rate: String(l.rate ?? ''),
      disc: String(l.disc ?? ''),
      auto,
      gst: qfmt(c.gst),
      amount: lineAmount(c),
      qtyLocked: !!l.free || !!l.fromChallan,
      rateLocked: !!l.free || !mayRate,
    };
  });
}

/** A line's amount as the cashier reads it: quantity × rate less its discount. */
export const lineAmount = (c) => r2(num(c.qty) * num(c.rate) * (1 - num(c.disc) / 100));

/** @param {ReturnType<typeof calcNow>} res */
export function summaryModel(res) {
  const b = S.bill;
  const settings = S.settings;
  const customer = customerOf(b.customerId) || null;
  const credit = exchangeCredit(b, res);
  const collect = toCollect(res.total, credit);
  const box = changeDue(b, res.total, credit);
  const salesmen = feat('team') ? S.users.filter((u) => u && u.role === 'salesman' && u.active !== false) : [];
  return {
    count: b.lines.length,
    qty: r2(b.lines.reduce((s, l) => s + num(l.qty), 0)),
    gross: res.gross,
    billDisc: r2(Math.min(Math.max(0, num(b.billDisc)), res.gross)),
    points: res.points > 0 ? { n: res.points, value: res.pointsValue } : null,
    offers: res.offers.applied,
    taxable: res.taxable,
    gstOn: settings.gstOn !== false,
    igst: res.igst > 0 || res.interstate,
    cgst: res.cgst,
    sgst: res.sgst,
    igstAmt: res.igst,
    roundOff: res.roundOff,
    total: res.total,
    exchange: b.exchange ? { cn: String(b.exchange.cn ?? ''), credit, collect, back: exchangeChange(b, res) } : null,
    coupon: S.offers.some((o) => o && o.type === 'coupon') ? { value: String(b.coupon ?? ''), err: b.coupon ? res.couponErr : '', off: res.coupon ? res.coupon.off : 0 } : null,
    salesman: salesmen.length ? { value: String(b.salesman ?? ''), options: salesmen.map((u) => ({ id: String(u.id), name: String(u.name ?? '') })) } : null,
    pointsField: loyaltyOn(settings) && canRedeem(customer, settings) ? { value: String(b.points ?? ''), held: num(customer.points) } : null,
    modes: ['Cash', 'UPI', 'Card', ...(can('credit.give') ? ['Credit'] : []), 'Split'],
    payMode: b.payMode,
    split: b.payMode === 'Split' ? { parts: SPLIT_MODES.map((m) => ({ mode: m, value: String(b.splits?.[m] ?? '') })), sum: splitSum(b), over: box.over } : null,
    receivedLabel: b.payMode === 'Credit' ? 'Paid now ₹' : 'Received ₹',
    received: b.paidTouched ? String(b.paid ?? '') : qfmt(received(b, res.total, credit)),
    box,
    notes: b.payMode === 'Cash' && res.total > 0 && collect > 0 ? cashNotes(collect) : [],
    udhaarHint: box.due > 0.004 && !b.customerId,
    saving: S.saving,
    empty: !b.lines.length,
    quoteLabel: hasAction('saveQuote') ? (can('bill') ? 'Save as quotation / order instead' : can('quotes') ? 'Save order' : '') : '',
    challan: hasAction('deliveryChallan'),
  };
}

export function pickerOptions() {
  const mode = S.bill.mode;
  const id = String(S.bill.customerId || '');
  if (optionsKey.list !== S.customers || optionsKey.mode !== mode || optionsKey.id !== id) {
    optionsKey = { list: S.customers, mode, id, html: optionsHtml(pickerOrder(S.customers, mode), id) };
  }
  return optionsKey.html;
}
