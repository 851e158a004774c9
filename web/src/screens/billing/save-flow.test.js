// The save procedure end to end against the browser's own store (the same
// adapter the preview uses), with faults injected into single store calls.

import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createSaveFlow, unfinishedText } from './save-flow.js';
import { allocateBatches, returnBatches } from './batches.js';
import { createLocalStore } from '../../core/local-store.js';
import { billCalc } from '../../lib/calc.js';
import { withDefaults } from '../../lib/settings.js';
import { pointsEarned } from '../../lib/loyalty.js';
import { myLoc } from '../../lib/stock-places.js';
import { roleCan, featOn } from '../../core/perms.js';
import { ymd } from '../../lib/dates.js';

function memStorage() {
  const m = new Map();
  return { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, String(v)) };
}

/** The store with a switch to make chosen calls fail, as a full disk or a dropped line would. */
function faulty(store) {
  const rules = [];
  const calls = [];
  const wrap = (op) => async (...args) => {
    calls.push([op, ...args]);
    const rule = rules.find((r) => r.op === op && r.times > 0 && r.when(...args));
    if (rule) {
      rule.times--;
      if (rule.then) await rule.then();
      else throw Object.assign(new Error(rule.msg), { code: rule.code || 'disk' });
    }
    return store[op](...args);
  };
  const db = { ...store };
  for (const op of ['get', 'put', 'patch', 'query', 'nextCounter']) db[op] = wrap(op);
  return {
    db,
    calls,
    /** The next `times` calls of op that match `when` fail with msg. */
    fail(op, when, msg, times = 1, code) {
      rules.push({ op, when, msg, times, code });
    },
    /** Runs `then` once before the next call of op that matches `when`. */
    before(op, when, then) {
      rules.push({ op, when, then, times: 1 });
    },
  };
}

const today = ymd(new Date());
const newBill = (mode = 'retail') => ({ mode, lines: [], customerId: '', payMode: 'Cash', paid: '', date: today, note: '' });
const lineOf = (p, qty, o = {}) => ({ pid: p.id, name: p.name, hsn: p.hsn || '', unit: p.unit || 'pcs', factor: 1, gst: p.gst, rate: p.retail, cost: p.cost || 0, qty, disc: '', ...o });

const PRODUCTS = [
  { id: 'p1', name: 'Tata Salt 1kg', unit: 'pcs', gst: 5, retail: 28, cost: 24, stock: 50 },
  { id: 'p2', name: 'Amul Butter 500g', unit: 'pcs', gst: 12, retail: 275, cost: 250, stock: 10, trackBatch: true },
  { id: 'p3', name: 'Home delivery', unit: 'pcs', gst: 18, retail: 40, trackStock: false, stock: 0 },
];
const BATCHES = [
  { id: 'p2_B2', pid: 'p2', batch: 'B2', expiry: '2031-05-31', qty: 6 },
  { id: 'p2_B1', pid: 'p2', batch: 'B1', expiry: '2031-03-31', qty: 4 },
];

/**
 * A counter's page without its screen: the store, the page's copies of the
 * records, and what the save showed, asked and sent.
 */
async function counter({ settings = {}, role = 'cashier', customers = [], answers = {} } = {}) {
  const store = createLocalStore(memStorage());
  const f = faulty(store);
  const shop = withDefaults({ shopName: 'Shah General Stores', ...settings });
  for (const p of PRODUCTS) await store.put('products', p.id, p);
  for (const b of BATCHES) await store.put('batches', b.id, b);
  for (const c of customers) await store.put('customers', c.id, c);
  const page = { bill: newBill(), products: new Map(), customers: new Map() };
  const refresh = async () => {
    for (const p of await store.query('products')) page.products.set(p.id, p);
    for (const c of await store.query('customers')) page.customers.set(c.id, c);
  };
  await refresh();
  const seen = { refused: [], shown: [], display: [], drawer: 0, alerts: [], asked: [], drafts: 0, lastBill: '' };
  const me = role ? { id: `u-${role}`, name: `${role} Kumar` } : null;
  const productOf = (id) => page.products.get(id);
  const customerOf = (id) => page.customers.get(id);
  const save = createSaveFlow({
    db: f.db,
    bill: () => page.bill,
    settings: () => shop,
    who: () => ({ role, me, server: true }),
    can: (k) => roleCan(role, shop.perms, k),
    feat: (k) => featOn(shop, k),
    calc: (bill) => billCalc(bill, { settings: shop, productOf, customerOf, offers: [], today }),
    productOf,
    customerOf,
    userOf: () => null,
    place: () => ({ settings: shop, branch: null, saved: null, productOf }),
    loc: () => myLoc(shop, null, null),
    pointsEarned: (total, has) => pointsEarned(total, has, shop),
    now: () => new Date(),
    batches: { allocate: (pid, q) => allocateBatches(pid, q, f.db), giveBack: (recs, q) => returnBatches(recs, q, f.db) },
    ui: {
      refuse: (msg) => seen.refused.push(msg),
      askApproval: async (reason) => (seen.asked.push(reason), answers.approval ?? null),
      confirmOverLimit: async (o) => (seen.asked.push(o), answers.overLimit ?? false),
      upiCollect: async (amount) => (seen.asked.push(['upi', amount]), answers.upi ?? null),
    },
    screen: {
      saving: () => {},
      saveDraft: () => seen.drafts++,
      changed: () => {},
      startNew: (mode) => {
        page.bill = newBill(mode);
      },
    },
    after: {
      lastBill: (id) => (seen.lastBill = id),
      shown: (doc) => seen.shown.push(doc.no),
      display: (m) => seen.display.push(m),
      drawer: () => seen.drawer++,
      alert: (type, text) => seen.alerts.push({ type, text }),
      print: () => {},
      email: () => {},
    },
    log: () => {},
  });
  const doc = async (c, id) => store.get(c, id);
  const invoices = async () => store.query('invoices');
  return { store, f, page, seen, save, refresh, doc, invoices, p: Object.fromEntries(PRODUCTS.map((p) => [p.id, p])) };
}

describe('saving a bill', () => {
  test('a cash bill: numbered, stock taken per product and batch, a new bill started, the customer thanked', async () => {
    const k = await counter();
    k.page.bill.lines = [lineOf(k.p.p1, 3), lineOf(k.p.p2, 5), lineOf(k.p.p3, 1), lineOf(k.p.p1, 2)];
    k.page.bill.paid = '2000';
    k.page.bill.paidTouched = true;
    await k.save();
    assert.deepEqual(k.seen.refused, []);
    const fy = (await k.invoices())[0].id.slice(0, 6);
    const inv = await k.doc('invoices', `${fy}-000001`);
    assert.ok(inv, 'the first bill of the year is number 1');
    assert.equal(inv.no, `INV/${inv.fy}/0001`);
    assert.deepEqual([inv.total, inv.paid, inv.due, inv.payMode], [1555, 1555, 0, 'Cash']);
    assert.equal((await k.doc('products', 'p1')).stock, 45, 'two lines of one product, one stock change of 5');
    assert.equal((await k.doc('products', 'p2')).stock, 5);
    assert.equal((await k.doc('products', 'p3')).stock, 0, 'a product without stock keeping is never changed');
    // Batches, earliest expiry first, recorded on the line.
    assert.deepEqual(inv.lines[1].batches, [{ id: 'p2_B1', b: 'B1', exp: '2031-03-31', q: 4 }, { id: 'p2_B2', b: 'B2', exp: '2031-05-31', q: 1 }]);
    assert.deepEqual([(await k.doc('batches', 'p2_B1')).qty, (await k.doc('batches', 'p2_B2')).qty], [0, 5]);
    assert.equal(inv.lines[0].batches, undefined);
    assert.deepEqual(k.page.bill.lines, [], 'a new bill is on screen');
    assert.equal(k.seen.lastBill, inv.id === undefined ? `${fy}-000001` : inv.id);
    assert.deepEqual(k.seen.shown, [inv.no]);
    assert.deepEqual(k.seen.display, [{ type: 'done', total: 1555, change: 445, shop: 'Shah General Stores' }]);
    assert.equal(k.seen.drawer, 1);

    // The next bill takes the next number.
    k.page.bill.lines = [lineOf(k.p.p1, 1)];
    await k.save();
    assert.equal((await k.invoices()).length, 2);
    assert.ok(await k.doc('invoices', `${fy}-000002`));
  });

  test('a credit bill: the balance grows by what is due, balanceSince only from a clear balance, points and last rates', async () => {
    const k = await counter({
      settings: { loyalty: { on: true, per: 100, value: 1, min: 1 } },
      customers: [{ id: 'c1', name: 'Ravi Patel', state: '24', balance: 0, points: 3 }],
    });
    await k.store.put('quotes', 'sofy9900-000001', { status: 'open', docType: 'order' });
    Object.assign(k.page.bill, { customerId: 'c1', payMode: 'Credit', paid: '100', paidTouched: true, fromQuote: 'sofy9900-000001', lines: [lineOf(k.p.p1, 10, { rate: 40, rateEdited: true })] });
    await k.save();
    assert.deepEqual(k.seen.refused, []);
    const [inv] = await k.invoices();
    assert.deepEqual([inv.total, inv.paid, inv.due, inv.payMode, inv.pointsEarned, inv.pointsBalance], [400, 100, 300, 'Credit', 4, 7]);
    let c = await k.doc('customers', 'c1');
    assert.deepEqual([c.balance, c.balanceSince, c.points], [300, inv.createdAt, 7]);
    assert.deepEqual(c.lastRates, { 'p1|1': { r: 40, t: inv.createdAt } });
    assert.deepEqual(await k.doc('quotes', 'sofy9900-000001'), { id: 'sofy9900-000001', status: 'billed', docType: 'order', invoiceId: inv.id, invoiceNo: inv.no });
    assert.equal(k.seen.drawer, 0, 'the drawer opens for cash bills and cash parts only');

    await k.refresh();
    Object.assign(k.page.bill, { customerId: 'c1', payMode: 'Credit', paid: '0', lines: [lineOf(k.p.p1, 1)] });
    await k.save();
    c = await k.doc('customers', 'c1');
    assert.equal(c.balance, 328);
    assert.equal(c.balanceSince, inv.createdAt, 'a customer who already owed keeps the date their debt began');
  });

  test('last rates keep the 400 newest entries', async () => {
    const old = {};
    for (let i = 0; i < 400; i++) old[`px${i}|1`] = { r: 1, t: 1000 + i };
    const k = await counter({ customers: [{ id: 'c1', name: 'Ravi', balance: 0, lastRates: old }] });
    Object.assign(k.page.bill, { customerId: 'c1', paid: '56', lines: [lineOf(k.p.p1, 2)] });
    await k.save();
    const rates = (await k.doc('customers', 'c1')).lastRates;
    assert.equal(Object.keys(rates).length, 400);
    assert.equal('px0|1' in rates, false, 'the oldest went');
    assert.equal(rates['p1|1'].r, 28);
  });

  test('refusals and questions answered no leave everything as it was', async () => {
    const cases = [
      { name: 'empty bill', bill: {}, want: 'Add at least one item' },
      { name: 'discount PIN refused', settings: { discPinPct: 10, perms: { cashier: { 'bill.rate': true } } }, bill: { paid: '', lines: [lineOf(PRODUCTS[0], 10, { disc: 20 })] } },
      {
        name: 'credit limit not overridden',
        customers: [{ id: 'c1', name: 'Ravi', balance: 900, creditLimit: 1000 }],
        bill: { customerId: 'c1', payMode: 'Credit', paid: '0', lines: [lineOf(PRODUCTS[0], 10)] },
      },
      { name: 'UPI screen closed', settings: { upiId: 'shah@upi' }, bill: { payMode: 'UPI', paid: '28', lines: [lineOf(PRODUCTS[0], 1)] } },
    ];
    for (const c of cases) {
      const k = await counter({ settings: c.settings, customers: c.customers });
      Object.assign(k.page.bill, c.bill);
      await k.save();
      if (c.want) assert.deepEqual(k.seen.refused, [c.want], c.name);
      else assert.equal(k.seen.asked.length, 1, `${c.name}: asked once`);
      assert.equal((await k.invoices()).length, 0, c.name);
      assert.deepEqual(await k.store.query('counters'), [], `${c.name}: no number taken`);
      assert.equal((await k.doc('products', 'p1')).stock, 50, c.name);
      assert.equal(k.page.bill.savedAs, undefined, c.name);
    }
  });

  test('an allowed discount records the approver; the UPI screen\'s "give udhaar" saves a credit bill', async () => {
    const k = await counter({
      settings: { discPinPct: 10, upiId: 'shah@upi', perms: { cashier: { 'bill.rate': true } } },
      customers: [{ id: 'c1', name: 'Ravi', balance: 0 }],
      answers: { approval: 'Asha (manager)', upi: 'credit' },
    });
    Object.assign(k.page.bill, { customerId: 'c1', payMode: 'UPI', paid: '224', lines: [lineOf(k.p.p1, 10, { disc: 20 })] });
    await k.save();
    assert.deepEqual(k.seen.refused, []);
    const [inv] = await k.invoices();
    assert.deepEqual([inv.payMode, inv.paid, inv.due, inv.discApprovedBy], ['Credit', 0, 224, 'Asha (manager)']);
    assert.deepEqual(k.seen.asked, ['Discount on this bill is 20% — above 10%. The owner or a manager must allow it.', ['upi', 224]], 'the PIN is not asked again after the restart');
    assert.equal((await k.doc('customers', 'c1')).balance, 224);
    assert.deepEqual(k.seen.alerts, [
      { type: 'discount', text: `${inv.no}: discount ₹56.00 (20%) by cashier Kumar` },
      { type: 'belowcost', text: `${inv.no}: sold below cost — Tata Salt 1kg` },
    ]);

    // Without the team feature no alert is raised.
    const quiet = await counter({ settings: { off: ['team'], discPinPct: 10, perms: { cashier: { 'bill.rate': true } } }, answers: { approval: 'Asha' } });
    quiet.page.bill.lines = [lineOf(quiet.p.p1, 10, { disc: 20 })];
    await quiet.save();
    assert.equal((await quiet.invoices()).length, 1);
    assert.deepEqual(quiet.seen.alerts, []);
  });

  test('F9 pressed twice while saving makes one bill', async () => {
    const k = await counter();
    k.page.bill.lines = [lineOf(k.p.p1, 1)];
    await Promise.all([k.save(), k.save()]);
    assert.equal((await k.invoices()).length, 1);
    assert.equal((await k.doc('products', 'p1')).stock, 49);
  });
});

describe('when a write fails', () => {
  test('batches taken for a bill that could not be written go back', async () => {
    const cases = [
      { name: 'the invoice cannot be written', fault: ['put', (c) => c === 'invoices', 'disk full'], want: 'Could not save the bill: disk full' },
      { name: 'storage quota', fault: ['put', (c) => c === 'invoices', 'quota', 'quota_exceeded'], want: 'Storage is full. Download a backup and archive old invoices in Settings.' },
      {
        name: 'the second product\'s batches cannot be read',
        fault: ['query', (c, q) => c === 'batches' && q.where[0][2] === 'p4', 'line dropped'],
        want: 'Could not save the bill: line dropped',
      },
    ];
    for (const c of cases) {
      const k = await counter();
      await k.store.put('products', 'p4', { name: 'Ghee 1l', gst: 12, retail: 600, stock: 5, trackBatch: true });
      await k.store.put('batches', 'p4_G1', { pid: 'p4', batch: 'G1', expiry: '2031-01-01', qty: 5 });
      await k.refresh();
      const [op, when, msg, code] = c.fault;
      k.f.fail(op, when, msg, 1, code);
      k.page.bill.lines = [lineOf(k.p.p2, 7), lineOf({ ...k.page.products.get('p4'), id: 'p4' }, 1)];
      k.page.bill.paid = '';
      await k.save();
      assert.deepEqual(k.seen.refused, [c.want], c.name);
      assert.deepEqual([(await k.doc('batches', 'p2_B1')).qty, (await k.doc('batches', 'p2_B2')).qty, (await k.doc('batches', 'p4_G1')).qty], [4, 6, 5], c.name);
      assert.equal((await k.invoices()).length, 0, c.name);
      assert.equal((await k.doc('products', 'p2')).stock, 10, c.name);
      assert.equal(k.page.bill.lines.length, 2, `${c.name}: the bill stays on screen`);
      // Saving again works, and the number taken by the failed save is not used again.
      await k.save();
      const [inv] = await k.invoices();
      assert.equal(inv.seq, 2, `${c.name}: the number is taken before the batches, and not reused`);
      assert.deepEqual([(await k.doc('batches', 'p2_B1')).qty, (await k.doc('batches', 'p2_B2')).qty], [0, 3], c.name);
    }
  });

  test('the customer cannot be charged: F9 again finishes that bill and never writes a second one', async () => {
    const cases = [
      { what: 'balance', fault: (c, i, d) => c === 'customers' && 'balance' in d },
      { what: 'points', fault: (c, i, d) => c === 'customers' && 'points' in d },
      // The screen redraws while the bill is written and puts a tidied copy of the bill in its place.
      { what: 'balance', copied: true, fault: (c, i, d) => c === 'customers' && 'balance' in d },
    ];
    for (const c of cases) {
      const k = await counter({
        settings: { loyalty: { on: true, per: 100, value: 1, min: 1 } },
        customers: [{ id: 'c1', name: 'Ravi', balance: 0, points: 0 }],
      });
      k.f.fail('patch', c.fault, 'connection reset');
      if (c.copied) k.f.before('put', (col) => col === 'invoices', () => (k.page.bill = { ...k.page.bill }));
      Object.assign(k.page.bill, { customerId: 'c1', payMode: 'Credit', paid: '60', paidTouched: true, lines: [lineOf(k.p.p1, 5), lineOf(k.p.p2, 1)] });
      await k.save();
      const [inv] = await k.invoices();
      assert.deepEqual(k.seen.refused, [unfinishedText(inv.no, c.what, 'connection reset')], c.what);
      assert.match(k.seen.refused[0], /^Bill INV\/\d\d-\d\d\/0001 is saved, but the customer's (balance|points) could not be changed: connection reset\. Press F9/);
      assert.equal(k.page.bill.savedAs.id, inv.id, `${c.what}: the draft knows its invoice`);
      assert.equal(k.page.bill.lines.length, 2, `${c.what}: the bill stays on screen`);
      assert.deepEqual(k.seen.shown, [], `${c.what}: not shown as saved`);
      assert.equal((await k.doc('products', 'p1')).stock, 45);

      // A reload in between: the draft (with savedAs) is all the page has.
      k.page.bill = JSON.parse(JSON.stringify(k.page.bill));
      await k.save();
      assert.deepEqual(k.seen.refused.length, 1, `${c.what}: the retry goes through`);
      assert.equal((await k.invoices()).length, 1, `${c.what}: one invoice`);
      assert.deepEqual(await k.store.query('counters').then((l) => l.map((d) => d.n)), [1], `${c.what}: no second number`);
      const cu = await k.doc('customers', 'c1');
      assert.deepEqual([cu.balance, cu.points, cu.balanceSince], [355, 4, inv.createdAt], `${c.what}: charged once`);
      assert.equal(inv.due, 355);
      assert.equal((await k.doc('products', 'p1')).stock, 45, `${c.what}: stock taken once`);
      assert.equal((await k.doc('products', 'p2')).stock, 9);
      assert.deepEqual([(await k.doc('batches', 'p2_B1')).qty, (await k.doc('batches', 'p2_B2')).qty], [3, 6]);
      assert.deepEqual(k.seen.shown, [inv.no]);
      assert.equal(k.page.bill.lines.length, 0, `${c.what}: then a new bill starts`);
      assert.equal(k.page.bill.savedAs, undefined);
    }
  });

  test('a customer deleted at another counter while the bill was made does not block it', async () => {
    const k = await counter({ customers: [{ id: 'c1', name: 'Ravi', balance: 0 }] });
    await k.store.remove('customers', 'c1'); // this page's copy still has them
    Object.assign(k.page.bill, { customerId: 'c1', payMode: 'Credit', paid: '0', lines: [lineOf(k.p.p1, 2)] });
    await k.save();
    assert.deepEqual(k.seen.refused, []);
    const [inv] = await k.invoices();
    assert.deepEqual([inv.customerId, inv.due], ['c1', 56]);
    assert.equal(k.page.bill.lines.length, 0);
  });

  test('a stock change that fails does not stop the bill', async () => {
    const k = await counter();
    k.f.fail('patch', (c, i) => c === 'products' && i === 'p1', 'busy');
    k.page.bill.lines = [lineOf(k.p.p1, 2), lineOf(k.p.p3, 1)];
    await k.save();
    assert.deepEqual(k.seen.refused, []);
    assert.equal((await k.invoices()).length, 1);
    assert.equal(k.page.bill.lines.length, 0);
  });
});
