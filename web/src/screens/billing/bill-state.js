// The bill being made and what the billing screen reads around it: lookups by
// identifier over the page's lists, the bill's calculation, the draft and held
// bills in this browser's storage, and this counter's stock place. No DOM:
// the screen (billing.js) and saving read and change the bill through here.

import { S, session } from '../../core/state.js';
import { pref, setPref } from '../../core/prefs.js';
import { DRAFT_KEY } from '../../core/draft.js';
import { keptProduct } from '../../core/code-lookup.js';
import { billCalc } from '../../lib/calc.js';
import { newBill } from '../../lib/cart.js';
import { ymd } from '../../lib/dates.js';
import { myLoc, hereLocs, stkHere } from '../../lib/stock-places.js';

export const HELD_KEY = 'billing.v1.held';

/** @type {WeakMap<object[], Map<string, any>>} */
const byIdCache = new WeakMap();

function byId(list) {
  let m = byIdCache.get(list);
  if (!m) {
    m = new Map();
    for (const d of list || []) if (d && d.id != null) m.set(String(d.id), d);
    if (list) byIdCache.set(list, m);
  }
  return m;
}

/**
 * The page's copy of a product, or undefined (deleted, or not loaded). A
 * product beyond the loaded list that a code found is known here too.
 */
export const productOf = (id) => (id ? byId(S.products).get(String(id)) || keptProduct(id) : undefined);
export const customerOf = (id) => (id ? byId(S.customers).get(String(id)) : undefined);
export const userOf = (id) => (id ? byId(S.users).get(String(id)) : undefined);

export const today = () => ymd(new Date());

/** The bill's calculation with the shop's offers, coupon and points. */
export function calcNow(bill = S.bill) {
  return billCalc(bill, { settings: S.settings, productOf, customerOf, offers: S.offers, today: today() });
}

/** The branch state the server reported, or null. */
export const branchState = () => (session.state && session.state.branch) || null;

/** Whether a branch link is on (stock "here" is this branch's). */
export const branchLinked = () => !!branchState()?.mode;

/** The stock place this counter sells from ("" with one place). */
export const sellingLoc = () => myLoc(S.settings, branchState(), pref('zr.loc', null));

/** Places this counter may sell from. */
export const sellingLocs = () => hereLocs(S.settings, branchState());

/** Stock that can be sold here. */
export const stockHere = (p) => stkHere(p, S.settings, branchState());

/** Keeps the bill in this browser; a full or missing storage is silently skipped. */
export function saveDraft() {
  setPref(DRAFT_KEY, S.bill);
}

/** Replaces the bill on screen with a new empty one of a type. */
export function startNew(mode) {
  S.bill = newBill(mode, today());
  saveDraft();
}

/** @returns {{label: string, bill: any}[]} */
export function readHeld() {
  const h = pref(HELD_KEY, []);
  return Array.isArray(h) ? h.filter((x) => x && typeof x === 'object' && x.bill && Array.isArray(x.bill.lines)) : [];
}

export function writeHeld(list) {
  setPref(HELD_KEY, list);
}

/**
 * Fills in what an older or hand-made draft may lack, so the screen can rely
 * on every field of a bill being there.
 */
export function normalise(bill) {
  const b = { ...newBill(bill?.mode, today()), ...(bill || {}) };
  if (!Array.isArray(b.lines)) b.lines = [];
  if (!b.splits || typeof b.splits !== 'object') b.splits = { Cash: '', UPI: '', Card: '' };
  if (!b.date) b.date = today();
  return b;
}
