// Saving a bill, start to end: the refusals and questions, the number, the
// batches, the invoice, the writes that follow, the new bill, and what the
// shop sees afterwards. Everything outside (the store, the screen, dialogs,
// printing) comes in through `deps`, so the whole procedure runs in node
// against the browser's own store.
//
// Once the invoice is written the bill keeps `savedAs` ({id, no, plan, done})
// with its draft. F9 on such a bill writes no second invoice: it finishes the
// steps of the plan that `done` does not list yet.

import { r2 } from '../../lib/money.js';
import { series } from '../../lib/numbering.js';
import { checkBill } from './save-checks.js';
import { billTime, baseQty, buildInvoice, followPlan, saleAlerts } from './invoice-doc.js';
import { runFollowups } from './save-followups.js';
import { uid } from '../../lib/ids.js';

export const QUOTA_MSG = 'Storage is full. Download a backup and archive old invoices in Settings.';

const reasonOf = (e) => (e && e.message) || String(e);

/** The refusal when the number or the invoice itself could not be written. */
export function notSavedText(e) {
  if (e && e.code === 'quota_exceeded') return QUOTA_MSG;
  return `Could not save the bill: ${reasonOf(e)}`;
}

/** The bill exists but the customer is not yet charged: say so, and how to finish. */
export function unfinishedText(no, what, error) {
  const field = what === 'points' ? 'points' : 'balance';
  return `Bill ${no} is saved, but the customer's ${field} could not be changed: ${error}. Press F9 to finish it — no second bill will be made.`;
}

/**
 * @typedef {object} SaveDeps
 * @property {any} db                                the data adapter
 * @property {() => Record<string, any>} bill        the bill on screen (changed in place)
 * @property {() => Record<string, any>} settings
 * @property {() => {role: string|null, me: {id: string, name: string}|null, server: boolean}} who
 * @property {(key: string) => boolean} can
 * @property {(key: string) => boolean} feat
 * @property {(bill: Record<string, any>) => Record<string, any>} calc   billCalc
 * @property {(id: string) => any} productOf
 * @property {(id: string) => any} customerOf
 * @property {(id: string) => any} userOf
 * @property {() => import('../../lib/stock-moves.js').PlaceContext} place
 * @property {() => string} loc                       this counter's stock place
 * @property {(total: number, hasCustomer: boolean) => number} pointsEarned
 * @property {() => Date} now
 * @property {{allocate: (pid: string, qty: number) => Promise<{ok: true, records: any[]} | {ok: false, error: string}>,
 *   giveBack: (records: any[], qty: number) => Promise<{ok: true} | {ok: false, error: string}>}} batches
 * @property {{refuse: (msg: string, focus?: string) => void, askApproval: (reason: string) => Promise<string|null>,
 *   confirmOverLimit: (o: {name: string, owes: number, limit: number}) => Promise<boolean>,
 *   upiCollect: (amount: number, customer: any) => Promise<string|null>}} ui
 * @property {{saving: (on: boolean) => void, saveDraft: () => void, changed: () => void,
 *   startNew: (mode: 'retail'|'wholesale') => void}} screen
 * @property {{lastBill: (id: string) => void, shown: (doc: Record<string, any>) => void,
 *   display: (msg: Record<string, any>) => void, drawer: () => void, alert: (type: string, text: string, ref: string) => void,
 *   print: (doc: Record<string, any>) => void, email: (doc: Record<string, any>) => void}} after
 * @property {(msg: string) => void} [log]
 */

/**
 * @param {SaveDeps} d
 * @returns {() => Promise<void>} saveBill
 */
export function createSaveFlow(d) {
  let running = false;

  async function saveBill() {
    if (running) return; // F9 pressed twice, or the button and Enter together
    running = true;
    try {
      const bill = d.bill();
      // The screen may put a copy of the bill in its place while this runs (a
      // redraw tidies the draft); the key finds the bill again in any copy.
      if (!bill.saveKey) bill.saveKey = uid();
      if (bill.savedAs) await finish(bill, bill.savedAs, null);
      else await attempt(bill);
    } finally {
      running = false;
    }
  }

  /** The bill on screen when it is still this bill (or a copy of it), else null. */
  function current(bill) {
    const cur = d.bill();
    return cur && (cur === bill || cur.saveKey === bill.saveKey) ? cur : null;
  }

  async function attempt(first) {
    const settings = d.settings();
    const who = d.who();
    let bill = first;
    let approved = null;
    for (;;) {
      const res = d.calc(bill);
      const customer = bill.customerId ? d.customerOf(bill.customerId) || null : null;
      const ck = checkBill(bill, res, { can: d.can, role: who.role, settings, customer, server: who.server });
      if (!ck.ok) return d.ui.refuse(ck.error, ck.focus);
      if (ck.approval && ck.approval !== approved?.reason) {
        const name = await d.ui.askApproval(ck.approval);
        if (!name) return;
        approved = { reason: ck.approval, name };
      }
      if (ck.overLimit && !(await d.ui.confirmOverLimit(ck.overLimit))) return;
      let answer = '';
      if (ck.upi) answer = await d.ui.upiCollect(ck.upi.amount, customer);
      // Dialogs take time; the bill must still be the one on screen.
      bill = current(bill);
      if (!bill) return;
      if (ck.upi) {
        if (!ck.upi.split && answer === 'credit') {
          // Nothing came by UPI: the same bill as udhaar, checked again from the top.
          bill.payMode = 'Credit';
          bill.paid = '0';
          bill.paidTouched = false;
          d.screen.saveDraft();
          d.screen.changed();
          continue;
        }
        if (answer !== 'paid') return;
      }
      return write(bill, res, ck.pay, customer, ck.approval ? approved.name : null);
    }
  }

  async function write(bill, res, pay, customer, approvedBy) {
    const settings = d.settings();
    const db = d.db;
    d.screen.saving(true);
    let handedOver = false;
    try {
      const t = billTime(bill.date, d.now());
      const ser = series('invoice', t, settings.prefix);
      let n;
      try {
        n = Number(await db.nextCounter(ser.counter));
      } catch (e) {
        return d.ui.refuse(notSavedText(e));
      }

      // Batches are taken before the invoice exists; every way out below that
      // does not write the invoice gives them back.
      const taken = [];
      const giveBack = async () => {
        for (let i = taken.length - 1; i >= 0; i--) {
          if (!taken[i]?.length) continue;
          const back = await d.batches.giveBack(taken[i], r2(taken[i].reduce((s, b) => s + Number(b.q || 0), 0)));
          if (!back.ok) (d.log || console.warn)(`batches of ${res.lines[i].name} not given back: ${back.error}`);
        }
      };
      if (d.feat('batch')) {
        for (let i = 0; i < res.lines.length; i++) {
          const l = res.lines[i];
          if (!l.pid || l.fromChallan || !d.productOf(l.pid)?.trackBatch) continue;
          const got = await d.batches.allocate(l.pid, baseQty(l));
          if (!got.ok) {
            await giveBack();
            return d.ui.refuse(notSavedText({ message: got.error }));
          }
          taken[i] = got.records;
        }
      }

      const who = d.who();
      const salesUser = bill.salesman ? d.userOf(bill.salesman) : null;
      let id;
      let doc;
      try {
        ({ id, doc } = buildInvoice({
          bill, res, pay, settings, customer, t, series: ser, n,
          by: who.me ? { id: who.me.id, name: who.me.name } : null,
          salesman: salesUser ? { id: String(salesUser.id), name: String(salesUser.name ?? '') } : null,
          loc: d.loc(),
          pointsEarned: d.pointsEarned(res.total, !!customer),
          approvedBy,
          batches: taken,
        }));
        await db.put('invoices', id, doc);
      } catch (e) {
        await giveBack();
        return d.ui.refuse(notSavedText(e));
      }

      // From here the bill exists: never write it again. Every copy of the
      // bill shares one record of what is done.
      const plan = followPlan(id, doc, { customer, couponId: doc.coupon ? res.coupon.id : '', change: pay.change, cash: pay.cash });
      bill.savedAs = { id, no: doc.no, plan, done: [] };
      const shown = current(bill);
      if (shown) shown.savedAs = bill.savedAs;
      d.screen.saveDraft();
      d.after.lastBill(id);
      handedOver = true;
      return finish(bill, bill.savedAs, doc);
    } finally {
      if (!handedOver) d.screen.saving(false);
    }
  }

  async function finish(bill, savedAs, written) {
    const db = d.db;
    d.screen.saving(true);
    let doc = written;
    try {
      if (!doc) {
        try {
          doc = await db.get('invoices', savedAs.id);
        } catch (e) {
          return d.ui.refuse(`Could not finish bill ${savedAs.no}: ${reasonOf(e)}`);
        }
        if (!doc) {
          // The invoice is gone (data cleared): this bill can be saved afresh.
          for (const b of [bill, current(bill)]) if (b) delete b.savedAs;
          d.screen.saveDraft();
          return d.ui.refuse(`Bill ${savedAs.no} is no longer stored. Press F9 to save this bill again.`);
        }
      }
      const r = await runFollowups(db, savedAs.plan, savedAs.done, {
        place: d.place(),
        customerOf: d.customerOf,
        progress: () => d.screen.saveDraft(),
        log: d.log,
      });
      if (!r.ok) return d.ui.refuse(unfinishedText(savedAs.no, r.what, r.error));
      await r.rates;
      // Held meanwhile: the bill on screen now is another one, and stays.
      if (current(bill)) d.screen.startNew(bill.autoMode ? 'retail' : bill.mode === 'wholesale' ? 'wholesale' : 'retail');
    } finally {
      d.screen.saving(false);
    }
    afterSave(doc, savedAs.plan);
  }

  /** What the shop sees once the bill is done; none of it can undo the bill. */
  function afterSave(doc, plan) {
    const settings = d.settings();
    const safely = (what, fn) => {
      try {
        fn();
      } catch (e) {
        (d.log || console.warn)(`${doc.no}: ${what}: ${reasonOf(e)}`);
      }
    };
    safely('show', () => d.after.shown(doc));
    safely('display', () => d.after.display({ type: 'done', total: doc.total, change: plan.change, shop: String(settings.shopName ?? '') }));
    if (plan.cash) safely('drawer', () => d.after.drawer());
    if (d.feat('team')) for (const a of saleAlerts(doc, settings)) safely('alert', () => d.after.alert(a.type, a.text, doc.no));
    if (settings.autoPrint === true) safely('print', () => d.after.print(doc));
    safely('email', () => d.after.email(doc));
  }

  return saveBill;
}
