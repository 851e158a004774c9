// The writes that follow a written invoice: stock, challans, coupon use, the
// customer's balance, last rates and points, and the source quotation or
// order. Each finished step is recorded in `done`, which the bill keeps with
// its draft, so pressing F9 again after a failure finishes only what is left
// and repeats no step that is known to be done.

import { moveStock } from '../../lib/stock-moves.js';
import { noteLastRates, lastRateKey } from '../../lib/records.js';
import { bump } from '../../core/store-ops.js';

const reason = (e) => (e && e.message) || String(e);

/** Passes over "the document is gone", rethrows anything else. */
function gone(e) {
  if (!(e && e.status === 404)) throw e;
}

/**
 * @typedef {object} FollowContext
 * @property {import('../../lib/stock-moves.js').PlaceContext} place  for moveStock
 * @property {(id: string) => any} customerOf   the page's copy of a customer
 * @property {() => void} progress              called after steps were recorded in `done`
 * @property {(msg: string) => void} [log]
 */

/**
 * Carries out the steps of a plan that `done` does not list yet. The steps
 * touch different documents, so they go out together: the main computer
 * applies each add on its own, and the bill is done when the last one is.
 * Failures of stock (per product), challans, coupon, last rates and the
 * source documents are logged and left; a failure of the customer's balance
 * or points means the bill is not finished.
 * @param {any} db  the data adapter
 * @param {import('./invoice-doc.js').FollowPlan} plan
 * @param {string[]} done  step names already carried out; grows as steps finish
 * @param {FollowContext} at
 * @returns {Promise<{ok: true, rates: Promise<void>} | {ok: false, what: 'balance'|'points', error: string}>}
 */
export async function runFollowups(db, plan, done, at) {
  const log = at.log || ((m) => console.warn(m));
  const has = (step) => done.includes(step);
  const mark = (step) => {
    if (!has(step)) done.push(step);
    at.progress();
  };
  /** A step whose failure is only logged. */
  const minor = async (step, fn) => {
    if (has(step)) return;
    try {
      await fn();
      mark(step);
    } catch (e) {
      log(`${plan.no}: ${step} failed: ${reason(e)}`);
    }
  };
  /** A step the bill cannot do without: its failure is the answer. */
  const major = async (step, fn) => {
    if (has(step)) return null;
    try {
      await fn();
    } catch (e) {
      return { ok: false, what: step, error: reason(e) };
    }
    mark(step);
    return null;
  };

  const billed = { invoiceId: plan.id, invoiceNo: plan.no };
  const cu = plan.customer;
  const work = [
    ...plan.stock.map(async ({ pid, qty }) => {
      const step = `stock:${pid}`;
      if (has(step)) return;
      const r = await moveStock(db, pid, -qty, plan.loc, at.place);
      if (r.ok) mark(step);
      else log(`${plan.no}: stock of ${pid} not changed: ${r.error}`);
    }),
    ...plan.challans.map((ch) => minor(`challan:${ch}`, () => db.patch('challans', ch, { status: 'billed', ...billed }))),
    plan.couponId ? minor('coupon', () => bump(db, 'offers', plan.couponId, 'used', 1)) : null,
    plan.quote ? minor('quote', () => db.patch('quotes', plan.quote, { status: 'billed', ...billed })) : null,
    plan.order ? minor('order', () => db.patch('orders', plan.order, billed)) : null,
  ];
  let rates = Promise.resolve();
  if (cu) {
    if (cu.due > 0) {
      work.push(
        major('balance', async () => {
          // A customer deleted meanwhile has no balance to keep: like bump, let it be.
          if (cu.wasClear) await db.patch('customers', cu.id, { balanceSince: plan.t }).catch((e) => gone(e));
          await bump(db, 'customers', cu.id, 'balance', cu.due);
        }),
      );
    }
    if (cu.points !== 0) work.push(major('points', () => bump(db, 'customers', cu.id, 'points', cu.points)));
    // Apart from the answer: remembered rates are a convenience, and a failure
    // here never holds the bill. The save still waits for them before it says
    // "Bill saved", so that every write of the bill is in by then.
    if (!has('rates')) {
      rates = writeRates(db, cu, plan.t, at.customerOf(cu.id)).then(
        () => mark('rates'),
        (e) => log(`${plan.no}: last rates not kept: ${reason(e)}`),
      );
    }
  }
  const failed = (await Promise.all(work)).find((r) => r && !r.ok);
  return failed || { ok: true, rates };
}

/**
 * Records this bill's rates in the customer's `lastRates`. A patch merges
 * objects member by member, which is right while nothing has to go (and keeps
 * the entries another counter adds at the same moment); once the 400 newest
 * push older ones out, the record is emptied and written whole.
 * @param {any} db
 * @param {{id: string, rates: {pid: string, factor: number, rate: number}[]}} cu
 * @param {number} t
 * @param {Record<string, any>|null|undefined} customer  the page's copy
 */
async function writeRates(db, cu, t, customer) {
  const lines = cu.rates;
  if (!lines.length) return;
  const current = customer?.lastRates && typeof customer.lastRates === 'object' ? customer.lastRates : {};
  const next = noteLastRates(current, lines, t);
  const dropped = Object.keys(current).some((k) => !(k in next));
  if (!dropped) {
    const fresh = {};
    for (const l of lines) fresh[lastRateKey(l.pid, l.factor)] = next[lastRateKey(l.pid, l.factor)];
    await db.patch('customers', cu.id, { lastRates: fresh });
    return;
  }
  await db.patch('customers', cu.id, { lastRates: null });
  await db.patch('customers', cu.id, { lastRates: next });
}
