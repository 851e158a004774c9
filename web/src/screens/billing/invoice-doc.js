// The invoice document a saved bill becomes, and what it leaves for the writes
// that follow it. Pure: everything comes in as arguments, so the whole shape of
// a stored bill is checked in node.

import { num, r2, money } from '../../lib/money.js';
import { fromYmd, ymd } from '../../lib/dates.js';
import { customerSnapshot, shopSnapshot } from '../../lib/records.js';
import { optSetting } from '../../lib/settings.js';

const DAY_MS = 86400000;
const EPS = 0.004;

/**
 * The moment a bill is dated: its bill date at the clock time of saving, so a
 * back-dated bill keeps today's time of day. An unreadable date means now.
 * @param {string} day  YYYY-MM-DD
 * @param {Date} now
 * @returns {number}
 */
export function billTime(day, now) {
  const midnight = fromYmd(day);
  if (!Number.isFinite(midnight)) return now.getTime();
  const d = new Date(midnight);
  d.setHours(now.getHours(), now.getMinutes(), now.getSeconds(), now.getMilliseconds());
  return d.getTime();
}

/** Base units of a line: quantity × units per selling unit. */
export const baseQty = (l) => r2(num(l.qty) * (num(l.factor) || 1));

/**
 * The line as a stored bill keeps it: the calculated figures and what was
 * copied from the product, nothing of the screen's own flags.
 * @param {Record<string, any>} l  a line of billCalc's result
 * @param {any[]|undefined} batches  batch records taken for it
 */
export function invoiceLine(l, batches) {
  /** @type {Record<string, any>} */
  const out = {
    pid: l.pid || '',
    name: String(l.name ?? ''),
    hsn: String(l.hsn ?? ''),
    unit: String(l.unit ?? ''),
    factor: num(l.factor) || 1,
    qty: num(l.qty),
    rate: num(l.rate),
    disc: num(l.disc),
    gst: num(l.gst),
    taxable: l.taxable,
    tax: l.tax,
    cgst: l.cgst,
    sgst: l.sgst,
    igst: l.igst,
    total: l.total,
    cost: r2(num(l.cost)),
    free: !!l.free,
  };
  if (l.fromChallan) out.fromChallan = l.fromChallan;
  if (batches && batches.length) out.batches = batches;
  return out;
}

/**
 * When a credit bill falls due: the customer's own credit days when they are
 * a number, else the shop's.
 * @param {number} t  the bill time
 * @param {Record<string, any>|null} customer
 * @param {Record<string, any>} settings
 */
export function dueDateOf(t, customer, settings) {
  const own = customer?.creditDays;
  const days = typeof own === 'number' && Number.isFinite(own) ? own : optSetting(settings, 'creditDays');
  return t + days * DAY_MS;
}

/**
 * @typedef {object} InvoiceInput
 * @property {Record<string, any>} bill        the cart
 * @property {Record<string, any>} res         billCalc of the cart
 * @property {import('../../lib/settle.js').Settled} pay
 * @property {Record<string, any>} settings
 * @property {Record<string, any>|null} customer
 * @property {{id: string, name: string}|null} by
 * @property {{id: string, name: string}|null} salesman   the chosen salesman's stamp
 * @property {number} t                        bill time
 * @property {import('../../lib/numbering.js').Series} series
 * @property {number} n                        the counter's number
 * @property {string} loc                      this counter's stock place
 * @property {number} pointsEarned
 * @property {string|null} approvedBy
 * @property {(any[]|undefined)[]} [batches]   batch records per line of res.lines
 */

/**
 * The invoice of a bill being saved.
 * @param {InvoiceInput} x
 * @returns {{id: string, doc: Record<string, any>}}
 */
export function buildInvoice(x) {
  const { bill, res, pay, settings, customer, t, series, n } = x;
  const lines = res.lines.map((l, i) => invoiceLine(l, x.batches?.[i]));
  const pointsUsed = num(res.points);
  const earned = num(x.pointsEarned);
  const coupon = res.coupon && res.coupon.off > 0 ? res.coupon : null;
  /** @type {Record<string, any>} */
  const doc = {
    no: series.no(n),
    seq: n,
    fy: series.fy.label,
    createdAt: t,
    day: ymd(t),
    mode: bill.mode === 'wholesale' ? 'wholesale' : 'retail',
    status: 'active',
    docType: 'invoice',
    customerId: customer ? String(customer.id ?? bill.customerId ?? '') : '',
    customer: customerSnapshot(customer, settings),
    inclusive: !!res.inclusive,
    gstOn: settings.gstOn !== false,
    interstate: num(res.igst) > 0,
    lines,
    gross: res.gross,
    billDisc: res.billDisc,
    taxable: res.taxable,
    tax: res.tax,
    cgst: res.cgst,
    sgst: res.sgst,
    igst: res.igst,
    roundOff: res.roundOff,
    total: res.total,
    payMode: pay.payMode,
    paid: pay.paid,
    due: pay.due,
    note: String(bill.note ?? ''),
    pids: [...new Set(lines.map((l) => l.pid).filter(Boolean))],
    pointsUsed,
    pointsValue: num(res.pointsValue),
    pointsEarned: earned,
    fromQuote: String(bill.fromQuote || ''),
    by: x.by,
    loc: x.loc || '',
    offers: (res.offers?.applied || []).map((o) => ({ id: o.id, name: o.name, amount: num(o.amount) })),
    coupon: coupon ? coupon.code : '',
    couponOff: coupon ? coupon.off : 0,
    comboOff: num(res.combo),
    salesman: x.salesman || bill.salesmanStamp || null,
    fromChallans: Array.isArray(bill.fromChallans) ? bill.fromChallans.slice() : [],
    shop: shopSnapshot(settings),
  };
  if (pay.splits) doc.splits = pay.splits.map((p) => ({ mode: p.mode, amt: p.amt }));
  if (bill.exchange) doc.exchange = { cn: String(bill.exchange.cn ?? ''), returnId: String(bill.exchange.id ?? ''), amt: pay.credit };
  if (bill.fromOrder) doc.fromOrder = String(bill.fromOrder);
  if (pay.due > EPS) doc.dueDate = dueDateOf(t, customer, settings);
  if (customer && (earned > 0 || pointsUsed > 0)) doc.pointsBalance = r2(num(customer.points) + earned - pointsUsed);
  if (x.approvedBy) doc.discApprovedBy = x.approvedBy;
  return { id: series.id(n), doc };
}

/**
 * Stock each product gives up: base units summed over its lines (free lines
 * too, they leave the shelf), except goods that already left on a challan.
 * @param {Record<string, any>[]} lines  invoice lines
 * @returns {{pid: string, qty: number}[]}
 */
export function stockTakes(lines) {
  const by = new Map();
  for (const l of lines) {
    if (!l.pid || l.fromChallan) continue;
    by.set(l.pid, (by.get(l.pid) || 0) + num(l.qty) * (num(l.factor) || 1));
  }
  return [...by].map(([pid, qty]) => ({ pid, qty: r2(qty) })).filter((s) => s.qty !== 0);
}

/**
 * @typedef {object} FollowPlan
 * @property {string} id   the invoice's identifier
 * @property {string} no   its number
 * @property {number} t    its time
 * @property {string} loc  stock place
 * @property {{pid: string, qty: number}[]} stock
 * @property {string[]} challans
 * @property {string} couponId
 * @property {{id: string, due: number, wasClear: boolean, rates: {pid: string, factor: number, rate: number}[], points: number}|null} customer
 * @property {string} quote   source quotation or order ("quotes")
 * @property {string} order   source online order ("orders")
 * @property {number} change  handed back to the customer
 * @property {boolean} cash   cash changed hands
 */

/**
 * Everything that follows from a written invoice, as plain data: kept with
 * the draft until done, so a retry finishes exactly what is left.
 * @param {string} id
 * @param {Record<string, any>} doc  the invoice
 * @param {{customer: Record<string, any>|null, couponId: string, change: number, cash: boolean}} x
 * @returns {FollowPlan}
 */
export function followPlan(id, doc, x) {
  const c = x.customer;
  let customer = null;
  if (c && doc.customerId) {
    const rates = doc.lines.filter((l) => !l.free && l.pid).map((l) => ({ pid: l.pid, factor: l.factor || 1, rate: l.rate }));
    customer = {
      id: doc.customerId,
      due: doc.due > EPS ? doc.due : 0,
      wasClear: num(c.balance) <= EPS,
      rates,
      points: r2(num(doc.pointsEarned) - num(doc.pointsUsed)),
    };
  }
  return {
    id,
    no: doc.no,
    t: doc.createdAt,
    loc: doc.loc,
    stock: stockTakes(doc.lines),
    challans: (doc.fromChallans || []).map((ch) => (ch && typeof ch === 'object' ? String(ch.id ?? '') : String(ch ?? ''))).filter(Boolean),
    couponId: x.couponId || '',
    customer,
    quote: doc.fromQuote || '',
    order: doc.fromOrder || '',
    change: r2(x.change),
    cash: !!x.cash,
  };
}

/**
 * The owner's alerts a saved bill raises (only with the team feature on):
 * a large discount, and goods sold below their cost.
 * @param {Record<string, any>} doc  the invoice
 * @param {Record<string, any>} settings
 * @returns {{type: string, text: string}[]}
 */
export function saleAlerts(doc, settings) {
  const out = [];
  let base = 0;
  let off = 0;
  for (const l of doc.lines) {
    const amount = num(l.rate) * num(l.qty);
    base += amount;
    off += (amount * num(l.disc)) / 100;
  }
  const discount = r2(off + num(doc.billDisc) - num(doc.pointsValue));
  const limit = optSetting(settings, 'alertDisc');
  if (base > 0) {
    const pct = (discount / base) * 100;
    if (pct >= limit) {
      out.push({ type: 'discount', text: `${doc.no}: discount ${money(discount)} (${Math.round(pct)}%) by ${doc.by?.name || '—'}` });
    }
  }
  const below = [];
  for (const l of doc.lines) {
    const units = num(l.qty) * (num(l.factor) || 1);
    if (l.free || !(num(l.cost) > 0) || !(units > 0)) continue;
    if (num(l.taxable) / units < num(l.cost) - 0.01 && !below.includes(l.name)) below.push(l.name);
  }
  if (below.length) out.push({ type: 'belowcost', text: `${doc.no}: sold below cost — ${below.join(', ')}` });
  return out;
}

/**
 * Where a saved bill is e-mailed at once: only against the main computer, with
 * automatic e-mail on and connected, for GST bills only when so chosen; to
 * the customer's own address, else the one on the bill. "" for none.
 * @param {Record<string, any>} doc  the invoice
 * @param {Record<string, any>} settings
 * @param {{server: boolean, emailOn: boolean, customer: Record<string, any>|null}} at
 */
export function autoEmailTo(doc, settings, { server, emailOn, customer }) {
  if (!server || !emailOn || settings.emailAuto !== true) return '';
  if (settings.emailGstOnly === true && !(num(doc.tax) > 0)) return '';
  return String(customer?.email || doc.customer?.email || '').trim();
}
