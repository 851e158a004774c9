import { test } from 'node:test';
import assert from 'node:assert/strict';
import { billTime, buildInvoice, stockTakes, followPlan, saleAlerts, dueDateOf, autoEmailTo } from './invoice-doc.js';
import { billCalc } from '../../lib/calc.js';
import { settlePayment } from '../../lib/settle.js';
import { series } from '../../lib/numbering.js';
import { withDefaults } from '../../lib/settings.js';

const SHOP = withDefaults({
  shopName: 'Shah General Stores', address: 'MG Road, Anand', phone: '02692-250000', email: 'shah@example.in',
  gstin: '24AAACS1234F1Z5', state: '24', upiId: 'shah@upi', paper: '80mm', creditDays: 15,
});
const PRODUCTS = {
  p1: { id: 'p1', name: 'Tata Salt 1kg', hsn: '2501', unit: 'pcs', gst: 5, retail: 28, cost: 24 },
  p2: { id: 'p2', name: 'Surf Excel 1kg', hsn: '3402', unit: 'pcs', gst: 18, retail: 236, cost: 190, alt: { name: 'box', factor: 12 } },
};
const ctx = (customer) => ({ settings: SHOP, productOf: (id) => PRODUCTS[id], customerOf: () => customer, offers: [], today: '2025-06-10' });

test('a bill dated another day keeps the clock time of saving, and numbers in that day\'s financial year', () => {
  const now = new Date(2026, 3, 1, 10, 15, 42); // 1 April 2026, 10:15:42
  const t = billTime('2026-03-31', now);
  const d = new Date(t);
  assert.deepEqual([d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()], [2026, 2, 31, 10, 15, 42]);
  const yesterday = series('invoice', t, '');
  const today = series('invoice', billTime('2026-04-01', now), '');
  assert.deepEqual([yesterday.counter, yesterday.no(7), yesterday.id(7)], ['fy2526', 'INV/25-26/0007', 'fy2526-000007']);
  assert.deepEqual([today.counter, today.no(1), today.id(1)], ['fy2627', 'INV/26-27/0001', 'fy2627-000001']);
  assert.equal(billTime('not a day', now), now.getTime());
});

test('a credit bill to a customer: every field of the stored invoice', () => {
  const customer = {
    id: 'c9', name: 'Patel Traders', phone: '9876543210', gstin: '27AAACP1111A1Z1', state: '27', address: 'Pune',
    balance: 0, points: 12, creditDays: 30, lastRates: {},
  };
  const bill = {
    mode: 'wholesale', customerId: 'c9', date: '2025-06-10', note: 'deliver Monday', payMode: 'Credit', paid: '100',
    lines: [
      { pid: 'p1', name: 'Tata Salt 1kg', hsn: '2501', unit: 'pcs', factor: 1, gst: 5, rate: 25, cost: 24, qty: 10, disc: '' },
      { pid: 'p2', name: 'Surf Excel 1kg', hsn: '3402', unit: 'box', factor: 12, gst: 18, rate: 2400, cost: 190, qty: 1, disc: 5, rateEdited: true },
      { pid: '', name: 'Carry bag', hsn: '', unit: 'pcs', factor: 1, gst: 18, rate: 5, qty: 2, disc: '', rateEdited: true },
    ],
    fromQuote: 'sofy2526-000003', salesmanStamp: { id: 'u7', name: 'Kiran' }, fromChallans: [],
  };
  const res = billCalc(bill, ctx(customer));
  const pay = settlePayment(bill, res);
  const t = new Date(2025, 5, 10, 11, 30).getTime();
  const { id, doc } = buildInvoice({
    bill, res, pay, settings: SHOP, customer, t, series: series('invoice', t, 'SGS'), n: 42,
    by: { id: 'u1', name: 'Meena' }, salesman: null, loc: '', pointsEarned: 0, approvedBy: null, batches: [],
  });
  assert.equal(id, 'fy2526-000042');
  assert.equal(res.total, 2965); // exclusive wholesale prices, IGST to Maharashtra: 262.50 + 2690.40 + 11.80
  const lineKeys = ['pid', 'name', 'hsn', 'unit', 'factor', 'qty', 'rate', 'disc', 'gst', 'taxable', 'tax', 'cgst', 'sgst', 'igst', 'total', 'cost', 'free'];
  assert.deepEqual(doc.lines[1], {
    pid: 'p2', name: 'Surf Excel 1kg', hsn: '3402', unit: 'box', factor: 12, qty: 1, rate: 2400, disc: 5, gst: 18,
    taxable: 2280, tax: 410.4, cgst: 0, sgst: 0, igst: 410.4, total: 2690.4, cost: 190, free: false,
  });
  for (const l of doc.lines) assert.deepEqual(Object.keys(l).sort(), [...lineKeys].sort(), 'no screen flags on stored lines');
  const { lines, ...rest } = doc;
  assert.equal(lines.length, 3);
  assert.deepEqual(rest, {
    no: 'SGS/25-26/0042', seq: 42, fy: '25-26', createdAt: t, day: '2025-06-10',
    mode: 'wholesale', status: 'active', docType: 'invoice',
    customerId: 'c9', customer: { name: 'Patel Traders', phone: '9876543210', gstin: '27AAACP1111A1Z1', state: '27', address: 'Pune' },
    inclusive: false, gstOn: true, interstate: true,
    gross: res.gross, billDisc: 0, taxable: res.taxable, tax: res.tax, cgst: 0, sgst: 0, igst: res.igst, roundOff: res.roundOff, total: 2965,
    payMode: 'Credit', paid: 100, due: 2865, dueDate: t + 30 * 86400000, note: 'deliver Monday',
    pids: ['p1', 'p2'], pointsUsed: 0, pointsValue: 0, pointsEarned: 0,
    fromQuote: 'sofy2526-000003', by: { id: 'u1', name: 'Meena' }, loc: '',
    offers: [], coupon: '', couponOff: 0, comboOff: 0, salesman: { id: 'u7', name: 'Kiran' }, fromChallans: [],
    shop: {
      name: 'Shah General Stores', address: 'MG Road, Anand', phone: '02692-250000', email: 'shah@example.in', gstin: '24AAACS1234F1Z5',
      state: '24', upiId: 'shah@upi', bankDetails: '', terms: SHOP.terms, thankYou: SHOP.thankYou, paper: '80mm',
    },
  });
});

test('split, exchange, points, approval, batches and online order land in their fields', () => {
  const customer = { id: 'c2', name: 'Asha', state: '24', points: 40, balance: 0 };
  const settings = withDefaults({ ...SHOP, loyalty: { on: true, per: 100, value: 1, min: 10 } });
  const bill = {
    mode: 'retail', customerId: 'c2', date: '2025-06-10', payMode: 'UPI', paid: '300', points: '20', fromOrder: 'o123',
    exchange: { id: 'cnfy2526-000004', cn: 'CN/25-26/0004', amt: 200 },
    lines: [{ pid: 'p1', name: 'Tata Salt 1kg', hsn: '2501', unit: 'pcs', factor: 1, gst: 5, rate: 26, cost: 24, qty: 20, disc: 0 }],
  };
  const res = billCalc(bill, { ...ctx(customer), settings });
  assert.equal(res.total, 500);
  const pay = settlePayment(bill, res);
  const t = new Date(2025, 5, 10, 18, 5).getTime();
  const batches = [[{ id: 'p1_B1', b: 'B1', exp: '2025-09-30', q: 20 }]];
  const { doc } = buildInvoice({
    bill, res, pay, settings, customer, t, series: series('invoice', t, 'INV'), n: 5,
    by: null, salesman: { id: 'u3', name: 'Ramesh' }, loc: 'Godown', pointsEarned: 5, approvedBy: 'Asha Manager', batches,
  });
  assert.equal(doc.payMode, 'Split');
  assert.deepEqual(doc.splits, [{ mode: 'Cash', amt: 200 }, { mode: 'UPI', amt: 300 }]);
  assert.deepEqual(doc.exchange, { cn: 'CN/25-26/0004', returnId: 'cnfy2526-000004', amt: 200 });
  assert.deepEqual([doc.paid, doc.due, 'dueDate' in doc], [500, 0, false]);
  assert.deepEqual([doc.pointsUsed, doc.pointsValue, doc.pointsEarned, doc.pointsBalance], [20, 20, 5, 25]);
  assert.equal(doc.billDisc, 20, 'points value is part of the bill discount');
  assert.equal(doc.discApprovedBy, 'Asha Manager');
  assert.equal(doc.fromOrder, 'o123');
  assert.equal(doc.fromQuote, '');
  assert.deepEqual(doc.salesman, { id: 'u3', name: 'Ramesh' }, 'the chosen salesman wins over an order\'s');
  assert.equal(doc.loc, 'Godown');
  assert.equal(doc.by, null);
  assert.deepEqual(doc.lines[0].batches, batches[0]);
  // Without points moving, no balance of points is written; without approval, no approver.
  const plain = buildInvoice({
    bill: { ...bill, points: '', exchange: null, payMode: 'Cash', paid: '520', fromOrder: '' }, res: billCalc({ ...bill, points: '' }, { ...ctx(customer), settings }),
    pay: settlePayment({ payMode: 'Cash', paid: '520' }, { total: 520 }), settings, customer, t, series: series('invoice', t, ''), n: 6,
    by: null, salesman: null, loc: '', pointsEarned: 0, approvedBy: null,
  }).doc;
  for (const k of ['pointsBalance', 'discApprovedBy', 'exchange', 'splits', 'fromOrder', 'dueDate']) assert.equal(k in plain, false, k);
  assert.equal(plain.salesman, null);
  assert.equal(plain.no, 'INV/25-26/0006', 'an empty prefix still numbers INV');
});

test('coupons, combos and automatic offers are listed with their amounts', () => {
  const offers = [
    { id: 'of1', type: 'category', name: 'Monsoon', target: 'Grocery', pct: 10 },
    { id: 'of2', type: 'coupon', code: 'SAVE50', flat: 50, name: 'Fifty off' },
    { id: 'of3', type: 'combo', name: 'Salt pair', items: [{ pid: 'p1', qty: 2 }], price: 150 },
  ];
  const products = { p1: { ...PRODUCTS.p1, category: 'Grocery', retail: 100 } };
  const bill = { mode: 'retail', customerId: '', date: '2025-06-10', payMode: 'Cash', paid: '', coupon: 'save50', lines: [{ pid: 'p1', name: 'Tata Salt 1kg', factor: 1, gst: 5, rate: 100, qty: 3 }] };
  const res = billCalc(bill, { settings: SHOP, productOf: (id) => products[id], customerOf: () => null, offers, today: '2025-06-10' });
  const pay = settlePayment({ ...bill, paid: String(res.total) }, res);
  const t = Date.now();
  const { doc } = buildInvoice({ bill, res, pay, settings: SHOP, customer: null, t, series: series('invoice', t), n: 1, by: null, salesman: null, loc: '', pointsEarned: 0, approvedBy: null });
  assert.deepEqual(doc.offers, [
    { id: 'of1', name: 'Monsoon (10% off)', amount: 0 },
    { id: 'of3', name: 'Salt pair × 1', amount: 50 },
    { id: 'of2', name: 'Coupon SAVE50', amount: 50 },
  ]);
  assert.deepEqual([doc.coupon, doc.couponOff, doc.comboOff, doc.billDisc, doc.lines[0].disc], ['SAVE50', 50, 50, 100, 10]);
  assert.deepEqual(doc.customer, { name: 'Walk-in customer', phone: '', gstin: '', state: '24', address: '' });
  assert.equal(doc.customerId, '');
});

test('due date: the customer\'s own credit days when they are a number, else the shop\'s', () => {
  const t = 1_750_000_000_000;
  assert.equal(dueDateOf(t, { creditDays: 7 }, SHOP), t + 7 * 86400000);
  assert.equal(dueDateOf(t, { creditDays: 0 }, SHOP), t, 'zero days is a number too');
  assert.equal(dueDateOf(t, { creditDays: '' }, SHOP), t + 15 * 86400000);
  assert.equal(dueDateOf(t, {}, withDefaults({})), t);
});

test('stock per product: base units summed, free lines included, challan goods already gone', () => {
  const lines = [
    { pid: 'p1', qty: 2, factor: 12 },
    { pid: 'p2', qty: 1.5, factor: 1 },
    { pid: 'p1', qty: 3, factor: 1 },
    { pid: 'p1', qty: 1, factor: 1, free: true },
    { pid: 'p3', qty: 4, factor: 1, fromChallan: 'DC/25-26/0002' },
    { pid: '', qty: 2, factor: 1 },
    { pid: 'p4', qty: 0.1, factor: 3 },
  ];
  assert.deepEqual(stockTakes(lines), [{ pid: 'p1', qty: 28 }, { pid: 'p2', qty: 1.5 }, { pid: 'p4', qty: 0.3 }]);
});

test('what follows an invoice: customer balance, rates and points; source documents', () => {
  const doc = {
    no: 'INV/25-26/0009', createdAt: 111, loc: '', customerId: 'c1', due: 300, pointsEarned: 4, pointsUsed: 10, fromQuote: 'qtfy2526-000001', fromOrder: '',
    fromChallans: ['dc1', { id: 'dc2' }],
    lines: [{ pid: 'p1', qty: 1, factor: 1, rate: 10 }, { pid: 'p1', qty: 1, factor: 1, rate: 0, free: true }, { pid: '', qty: 1, rate: 5 }, { pid: 'p2', qty: 1, factor: 12, rate: 90 }],
  };
  const plan = followPlan('fy2526-000009', doc, { customer: { balance: 0.003 }, couponId: 'of2', change: 0, cash: false });
  assert.deepEqual(plan.customer, { id: 'c1', due: 300, wasClear: true, rates: [{ pid: 'p1', factor: 1, rate: 10 }, { pid: 'p2', factor: 12, rate: 90 }], points: -6 });
  assert.deepEqual(plan.challans, ['dc1', 'dc2']);
  assert.deepEqual([plan.quote, plan.order, plan.couponId], ['qtfy2526-000001', '', 'of2']);
  assert.equal(followPlan('x', { ...doc }, { customer: { balance: 50 } }).customer.wasClear, false);
  assert.equal(followPlan('x', { ...doc, customerId: '' }, { customer: null }).customer, null);
});

test('alerts: a discount at the shop\'s alert level, and goods sold below cost', () => {
  const base = { no: 'INV/25-26/0001', by: { id: 'u2', name: 'Kiran' }, billDisc: 0, pointsValue: 0 };
  const cases = [
    {
      name: 'line discount of 15 % reaches the default level',
      doc: { ...base, lines: [{ name: 'Rice', rate: 100, qty: 2, disc: 15, factor: 1, taxable: 170, cost: 50 }] },
      want: [{ type: 'discount', text: 'INV/25-26/0001: discount ₹30.00 (15%) by Kiran' }],
    },
    {
      name: 'bill discount counts, points do not',
      doc: { ...base, by: null, billDisc: 40, pointsValue: 20, lines: [{ name: 'Rice', rate: 100, qty: 1, disc: 0, factor: 1, taxable: 60, cost: 50 }] },
      settings: { alertDisc: 20 },
      want: [{ type: 'discount', text: 'INV/25-26/0001: discount ₹20.00 (20%) by —' }],
    },
    { name: 'below the level', doc: { ...base, lines: [{ name: 'Rice', rate: 100, qty: 1, disc: 14, factor: 1, taxable: 86, cost: 50 }] }, want: [] },
    {
      name: 'taxable per base unit below cost; free lines and lines without cost never count',
      doc: {
        ...base,
        lines: [
          { name: 'Oil box', rate: 1000, qty: 1, disc: 0, factor: 12, taxable: 900, cost: 80 },
          { name: 'Soap', rate: 30, qty: 2, disc: 0, factor: 1, taxable: 50.84, cost: 25.44 },
          { name: 'Tea', rate: 30, qty: 2, disc: 0, factor: 1, taxable: 50.84, cost: 25.43 },
          { name: 'Gift', rate: 0, qty: 1, disc: 0, factor: 1, taxable: 0, cost: 10, free: true },
          { name: 'Bag', rate: 1, qty: 1, disc: 0, factor: 1, taxable: 1, cost: 0 },
          { name: 'Oil box', rate: 1000, qty: 1, disc: 0, factor: 12, taxable: 900, cost: 80 },
        ],
      },
      want: [{ type: 'belowcost', text: 'INV/25-26/0001: sold below cost — Oil box, Soap' }],
    },
  ];
  for (const c of cases) assert.deepEqual(saleAlerts(c.doc, withDefaults(c.settings || {})), c.want, c.name);
});

test('a saved bill is e-mailed at once only when every condition holds', () => {
  const doc = { tax: 18, customer: { name: 'Ravi' } };
  const on = { emailAuto: true };
  const ravi = { email: 'ravi@example.in' };
  const cases = [
    { name: 'all set', settings: on, at: { server: true, emailOn: true, customer: ravi }, want: 'ravi@example.in' },
    { name: 'the preview never sends', settings: on, at: { server: false, emailOn: true, customer: ravi }, want: '' },
    { name: 'e-mail not connected', settings: on, at: { server: true, emailOn: false, customer: ravi }, want: '' },
    { name: 'automatic e-mail off', settings: {}, at: { server: true, emailOn: true, customer: ravi }, want: '' },
    { name: 'GST bills only, bill without GST', settings: { ...on, emailGstOnly: true }, doc: { tax: 0 }, at: { server: true, emailOn: true, customer: ravi }, want: '' },
    { name: 'GST bills only, GST bill', settings: { ...on, emailGstOnly: true }, at: { server: true, emailOn: true, customer: ravi }, want: 'ravi@example.in' },
    { name: 'no address on the record: the bill\'s', settings: on, doc: { tax: 1, customer: { email: ' b@x.in ' } }, at: { server: true, emailOn: true, customer: {} }, want: 'b@x.in' },
    { name: 'no address anywhere', settings: on, at: { server: true, emailOn: true, customer: null }, want: '' },
  ];
  for (const c of cases) assert.equal(autoEmailTo(c.doc || doc, c.settings, c.at), c.want, c.name);
});
