// The bill being made, as the billing screen changes it: a new bill, adding a
// product, quantities, units, rates and discounts typed into the cart,
// removing and putting back a line, the notes a line carries (stock, last
// rate), the received amount, and held bills. Pure: the screen keeps the bill
// and redraws; every function here answers new lines or values.

import { num, r2, money, money0, qfmt } from './money.js';
import { unitsOf, repriceLine } from './pricing.js';
import { syncFree } from './schemes.js';
import { DEFAULT_UNIT } from './gst.js';
import { dmy } from './dates.js';
import { lastRateKey } from './records.js';
import { toCollect } from './payments.js';

/** Parts of a split payment, in the order they are asked and saved. */
export const SPLIT_MODES = Object.freeze(['Cash', 'UPI', 'Card']);

/** Held bills kept at most; the oldest goes first. */
export const HELD_MAX = 8;

const EPS = 0.004;

/**
 * A new empty bill.
 * @param {'retail'|'wholesale'} mode
 * @param {string} today  YYYY-MM-DD
 */
export function newBill(mode, today) {
  return {
    mode: mode === 'wholesale' ? 'wholesale' : 'retail',
    customerId: '',
    lines: [],
    billDisc: '',
    payMode: 'Cash',
    paid: '',
    paidTouched: false,
    splits: { Cash: '', UPI: '', Card: '' },
    date: today,
    note: '',
    points: '',
    coupon: '',
    salesman: '',
    exchange: null,
    autoMode: false,
  };
}

/** The selling unit of a product for a factor: the bigger unit when it matches, else the base unit. */
export function unitFor(product, factor) {
  const units = unitsOf(product);
  return units.find((u) => u.factor === num(factor)) || units[0];
}

const typedDisc = (l) => num(l.disc) !== 0;

/**
 * Adds qty selling units of a product. A line of the same product and unit
 * that is not free, has no hand-typed rate and no typed discount grows;
 * otherwise a new line goes at the end. The line is repriced and the free
 * lines rebuilt.
 * @param {Record<string, any>[]} lines
 * @param {Record<string, any>} product  with its `id`
 * @param {number} qty
 * @param {number} factor
 * @param {'retail'|'wholesale'} mode
 * @param {(pid: string) => any} productOf
 * @returns {{lines: Record<string, any>[], line: Record<string, any>}}  the line added to or made
 */
export function addLine(lines, product, qty, factor, mode, productOf) {
  const unit = unitFor(product, factor);
  const out = lines.slice();
  let i = out.findIndex((l) => l.pid === product.id && num(l.factor || 1) === unit.factor && !l.free && !l.rateEdited && !typedDisc(l));
  if (i >= 0) {
    out[i] = { ...out[i], qty: r2(num(out[i].qty) + num(qty)) };
  } else {
    out.push({
      pid: product.id,
      name: product.name ?? '',
      hsn: product.hsn ?? '',
      unit: unit.name,
      factor: unit.factor,
      gst: num(product.gst),
      rate: 0,
      cost: num(product.cost),
      qty: r2(num(qty)),
      disc: '',
    });
    i = out.length - 1;
  }
  const line = repriceLine(out[i], mode, product);
  out[i] = line;
  return { lines: syncFree(out, productOf), line };
}

/** Every line repriced for the bill's type (a mode switch). */
export function repriceAll(lines, mode, productOf) {
  return syncFree(
    lines.map((l) => repriceLine(l, mode, productOf(l.pid))),
    productOf,
  );
}

/**
 * A typed quantity: kept as typed (the field shows what the person types),
 * the line repriced for its new quantity and the free lines rebuilt.
 */
export function setQty(lines, i, text, mode, productOf) {
  const out = lines.slice();
  out[i] = repriceLine({ ...out[i], qty: text }, mode, productOf(out[i].pid));
  return syncFree(out, productOf);
}

/** Leaving a quantity field at 0 or less makes it 1. */
export function fixQty(lines, i, mode, productOf) {
  if (num(lines[i]?.qty) > 0) return lines;
  return setQty(lines, i, 1, mode, productOf);
}

/** Another selling unit: its factor and name, back to the automatic rate. */
export function setUnit(lines, i, factor, mode, productOf) {
  const out = lines.slice();
  const p = productOf(out[i].pid);
  if (!p) return lines;
  const u = unitFor(p, factor);
  const l = { ...out[i], factor: u.factor, unit: u.name };
  delete l.rateEdited;
  out[i] = repriceLine(l, mode, p);
  return syncFree(out, productOf);
}

/** A typed rate: the line keeps it from now on. */
export function setRate(lines, i, text) {
  const out = lines.slice();
  out[i] = { ...out[i], rate: text, rateEdited: true };
  return out;
}

/** A typed discount percent. */
export function setDisc(lines, i, text, productOf) {
  const out = lines.slice();
  out[i] = { ...out[i], disc: text };
  return syncFree(out, productOf);
}

/**
 * @returns {{lines: Record<string, any>[], removed: Record<string, any>, at: number}}
 */
export function removeLine(lines, i, productOf) {
  const removed = lines[i];
  const out = lines.slice(0, i).concat(lines.slice(i + 1));
  return { lines: syncFree(out, productOf), removed, at: i };
}

/** Puts a removed line back where it was (or at the end when the bill got shorter). */
export function restoreLine(lines, at, line, productOf) {
  const out = lines.slice();
  out.splice(Math.min(at, out.length), 0, line);
  return syncFree(out, productOf);
}

/** Base units of a product over every line of the bill. */
export function baseQtyOf(lines, pid) {
  let q = 0;
  for (const l of lines) if (l.pid === pid) q += num(l.qty) * (num(l.factor) || 1);
  return r2(q);
}

/**
 * The stock warning of a line: more on the bill than can be sold here, or
 * what would be left at or below the product's low-stock level. Products that
 * keep no stock never warn.
 * @param {Record<string, any>|null|undefined} product
 * @param {number} onBill  base units of the product on the whole bill
 * @param {number} stock   stock this counter sells from
 * @param {boolean} branches  a branch link is on ("here")
 * @returns {string}
 */
export function stockNote(product, onBill, stock, branches) {
  if (!product || product.trackStock === false) return '';
  if (onBill > stock + 1e-9) return `only ${qfmt(stock)} ${product.unit || DEFAULT_UNIT} in stock${branches ? ' here' : ''}`;
  const min = num(product.minStock);
  if (min > 0 && r2(stock - onBill) <= min) return `only ${qfmt(stock)} left`;
  return '';
}

/**
 * "Last sold to …" when this customer last bought the product in this unit
 * at another rate.
 * @param {Record<string, any>|null|undefined} customer
 * @param {Record<string, any>} line
 */
export function lastRateNote(customer, line) {
  if (!customer || !line.pid || line.free) return '';
  const rec = customer.lastRates?.[lastRateKey(line.pid, num(line.factor) || 1)];
  if (!rec || typeof rec !== 'object') return '';
  const r = num(rec.r);
  if (Math.abs(r - num(line.rate)) <= EPS) return '';
  const first = String(customer.name || '').trim().split(/\s+/)[0];
  return `Last sold to ${first} at ${money(r)} on ${dmy(num(rec.t))}`;
}

/** The sum of the typed split parts. */
export function splitSum(bill) {
  let s = 0;
  for (const m of SPLIT_MODES) s += r2(num(bill.splits?.[m]));
  return r2(s);
}

/**
 * The received amount: for a split always the sum of its parts; typed by
 * hand, what was typed; else it follows the bill: 0 on credit, otherwise what
 * is left to collect.
 * @param {Record<string, any>} bill
 * @param {number} total  the bill's total
 * @param {number} credit  exchange credit used
 */
export function received(bill, total, credit) {
  if (bill.payMode === 'Split') return splitSum(bill);
  if (bill.paidTouched) return r2(num(bill.paid));
  if (bill.payMode === 'Credit') return 0;
  return toCollect(total, credit);
}

/**
 * What the box beside the received amount says: change to give back on cash,
 * the balance left due, and whether split parts exceed what is to collect.
 * @returns {{change: number, due: number, over: boolean}}
 */
export function changeDue(bill, total, credit) {
  const collect = toCollect(total, credit);
  const got = received(bill, total, credit);
  const diff = r2(got - collect);
  return {
    change: bill.payMode === 'Cash' && diff > EPS ? diff : 0,
    due: diff < -EPS ? r2(-diff) : 0,
    over: bill.payMode === 'Split' && diff > EPS,
  };
}

/** A held bill's button: the customer (or "Walk-in") and the total in whole rupees. */
export function heldLabel(customerName, total) {
  return `${customerName || 'Walk-in'} · ${money0(total)}`;
}

/** The held list with one more bill, keeping the last HELD_MAX. */
export function pushHeld(list, entry) {
  return [...(Array.isArray(list) ? list : []), entry].slice(-HELD_MAX);
}

/**
 * Resuming a held bill: it leaves the list and becomes current; the current
 * bill, when it has lines, is held in its place at the end.
 * @param {{label: string, bill: any}[]} list
 * @param {number} index
 * @param {any} current
 * @param {string} currentLabel
 * @returns {{list: {label: string, bill: any}[], bill: any}|null}  null for a stale index
 */
export function resumeFrom(list, index, current, currentLabel) {
  const held = Array.isArray(list) ? list : [];
  const chosen = held[index];
  if (!chosen || !chosen.bill) return null;
  let rest = held.slice(0, index).concat(held.slice(index + 1));
  if (current && Array.isArray(current.lines) && current.lines.length) rest = pushHeld(rest, { label: currentLabel, bill: current });
  return { list: rest, bill: chosen.bill };
}
