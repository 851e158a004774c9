// Every text the billing screen can show has a Hindi and a Gujarati rendering.
// The screen is drawn by its own code from representative bills, its dialogs
// and toasts are opened the way a cashier opens them, a bill is saved against
// the browser's own store, and the refusals of saving and of coupons are
// collected from the functions that word them. A text missing from the
// dictionaries would stay English on a Hindi or Gujarati counter.
//
// The page here is a recording stand-in for the DOM: it keeps the markup and
// texts the code writes and answers every query with an element, which is all
// these modules ask of it. What the observer does with them in a real browser
// is the end-to-end test's part (tests/e2e/language.test.mjs).

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { translate } from './lang.js';
import { texts, missingIn } from './text-harvest.js';
import { S, session } from '../core/state.js';
import { setPref } from '../core/prefs.js';
import { screenOf, registerAction, runAction } from '../core/registry.js';
import { closeTop } from '../core/modal.js';
import { handleScan } from '../core/scanner.js';
import { LOAD_FAILED } from '../core/photo-code.js';
import { createLocalStore } from '../core/local-store.js';
import { withDefaults } from '../lib/settings.js';
import { UNITS, STATES, stateLabel } from '../lib/gst.js';
import { billCalc } from '../lib/calc.js';
import { couponOff } from '../lib/offers.js';
import { payLabel } from '../lib/payments.js';
import { heldLabel } from '../lib/cart.js';
import { ymd } from '../lib/dates.js';
import '../screens/billing/billing.js';
import { HELD_KEY } from '../screens/billing/bill-state.js';
import { summaryHtml } from '../screens/billing/summary-box.js';
import { checkBill } from '../screens/billing/save-checks.js';
import { notSavedText, unfinishedText, QUOTA_MSG } from '../screens/billing/save-flow.js';
import { saleAlerts } from '../screens/billing/invoice-doc.js';
import { savedRows } from '../screens/billing/saved-dialog.js';
import { cartMessage } from '../screens/billing/customer-display.js';
import { cartHtml as displayHtml } from '../screens/display.js';

// ------------------------------------------------------------ the page

/** What the code wrote into the page, in order: markup and plain texts. */
const written = [];
/** Elements whose markup opened a dialog, newest last. */
const opened = [];

class El {
  constructor() {
    this.kids = new Map();
    this.on = new Map();
    this.dataset = {};
    this.attrs = {};
    this.value = '';
    this.checked = false;
    this.rows = [];
    this.classList = { add() {}, remove() {}, toggle() {} };
    this.style = {};
    this.parentElement = null;
  }
  set innerHTML(h) {
    this.html = String(h);
    written.push({ html: this.html });
    if (/class="modal[ "]/.test(this.html)) opened.push(this);
  }
  get innerHTML() {
    return this.html ?? '';
  }
  set textContent(t) {
    this.text = String(t);
    written.push({ text: this.text });
  }
  get textContent() {
    return this.text ?? '';
  }
  get firstElementChild() {
    return new El();
  }
  get isConnected() {
    return true;
  }
  /** The same element for the same selector, so a test can reach what the code wired. */
  querySelector(sel) {
    if (!this.kids.has(sel)) this.kids.set(sel, new El());
    return this.kids.get(sel);
  }
  querySelectorAll() {
    return [];
  }
  addEventListener(type, fn) {
    if (!this.on.has(type)) this.on.set(type, []);
    this.on.get(type).push(fn);
  }
  /** Runs the listeners of an event; resolves with what they answered. */
  fire(type, ev = {}) {
    return Promise.all((this.on.get(type) || []).map((fn) => fn({ target: this, key: '', preventDefault() {}, stopPropagation() {}, ...ev })));
  }
  dispatchEvent(ev) {
    this.fire(ev.type);
    return true;
  }
  setAttribute(k, v) {
    this.attrs[k] = String(v);
  }
  getAttribute(k) {
    return this.attrs[k] ?? null;
  }
  hasAttribute(k) {
    return k in this.attrs;
  }
  appendChild(c) {
    return c;
  }
  replaceWith() {}
  remove() {}
  focus() {}
  select() {}
  click() {}
  scrollIntoView() {}
  closest() {
    return null;
  }
  contains() {
    return true;
  }
  matches() {
    return false;
  }
}

/** The dialog boxes the scanner sees as open (it looks for a field to scan into). */
let scannerSees = [];
globalThis.document = {
  body: new El(),
  activeElement: null,
  createElement: () => new El(),
  getElementById: () => null,
  querySelector: () => null,
  querySelectorAll: (sel) => (sel === '.modal' ? scannerSees : []),
};
globalThis.location = { href: 'http://127.0.0.1:8770/#bill' };
// No customer display window in node: the screen's messages to it go nowhere.
globalThis.BroadcastChannel = undefined;
// Toasts remove themselves after seconds; that must not keep the test running.
const realSetTimeout = globalThis.setTimeout;
globalThis.setTimeout = (fn, ms, ...args) => {
  const t = realSetTimeout(fn, ms, ...args);
  t.unref?.();
  return t;
};

const settle = () => new Promise((r) => setImmediate(r));
const dialogEl = () => opened[opened.length - 1].querySelector('.modal');
/** The close button of the newest dialog (how the cashier backs out). */
const closeDialog = () => dialogEl().querySelector('.modal-x').fire('click');
/** A click on an element carrying data-act (and its data-i, data-mode…). */
const act = (dataset) => ({ target: { closest: () => ({ dataset }) } });

// ------------------------------------------------------------ the shop

const DAY = 86400000;
const today = ymd(new Date());

const PRODUCTS = [
  { id: 'pAtta', name: 'Aashirvaad Atta 5kg', barcode: '8901063010017', sku: 'ATTA5', retail: 265, wholesale: 250, cost: 240, gst: 5, unit: 'pcs', stock: 20, minStock: 19, category: 'Grocery', hsn: '1101' },
  { id: 'pSoap', name: 'Lux Soap 100g', barcode: '8901030000011', retail: 38, wholesale: 35, cost: 30, gst: 18, unit: 'pcs', stock: 40, category: 'Personal care', alt: { name: 'box', factor: 12, barcode: '18901030000018', retail: 420 } },
  { id: 'pTea', name: 'Tata Tea Gold 500g', barcode: '8901052001234', retail: 285, cost: 300, gst: 5, unit: 'pcs', stock: 2, category: 'Grocery', scheme: { buy: 2, free: 1 } },
  { id: 'pDal', name: 'Toor Dal loose', scaleCode: '123', retail: 140, cost: 120, gst: 0, unit: 'kg', stock: 50, category: 'Grocery' },
  { id: 'pBag', name: 'Carry bag', retail: 5, gst: 18, unit: 'pcs', trackStock: false },
  ...Array.from({ length: 12 }, (_, i) => ({ id: `pPen${i}`, name: `Reynolds Pen ${i}`, retail: 10, gst: 18, unit: 'pcs', stock: 0, category: 'Stationery' })),
];
const RAVI = {
  id: 'cRavi', name: 'Ravi Kumar', phone: '9876543210', type: 'retail', state: '24', gstin: '24ABCDE1234F1Z5', email: 'ravi@example.com',
  balance: 450, balanceSince: Date.now() - 12 * DAY, points: 120, creditLimit: 500,
  lastRates: { 'pSoap|1': { r: 36, t: Date.now() - 3 * DAY } },
};
const MEHTA = { id: 'cMehta', name: 'Mehta Traders', phone: '9822001122', type: 'wholesale', state: '27' };
const OFFERS = [
  { id: 'oGrocery', type: 'category', target: 'Grocery', pct: 10, name: 'Grocery week' },
  { id: 'oCombo', type: 'combo', name: 'Atta Soap combo', items: [{ pid: 'pAtta', qty: 1 }, { pid: 'pSoap', qty: 1 }], price: 280 },
  { id: 'oSave', type: 'coupon', code: 'SAVE50', flat: 50, minBill: 100 },
  { id: 'oBig', type: 'coupon', code: 'BIG', flat: 100, minBill: 5000 },
  { id: 'oUsed', type: 'coupon', code: 'USED', flat: 10, maxUses: 1, used: 1 },
];
const USERS = [
  { id: 'uOwner', name: 'Meena Shah', role: 'owner' },
  { id: 'uAsha', name: 'Asha', role: 'manager' },
  { id: 'uKiran', name: 'Kiran', role: 'cashier' },
  { id: 'uVijay', name: 'Vijay', role: 'salesman' },
];
const SETTINGS = {
  shopName: 'Shah General Stores',
  upiId: 'shah@okaxis',
  locations: ['Front shop', 'Godown'],
  loyalty: { on: true, per: 100, value: 1, min: 10 },
  scale: { on: true },
  discPinPct: 10,
};

/**
 * The shop's own words that the page shows as typed: names, codes and
 * document numbers. A text made only of these (and figures) is not the page's.
 */
const DATA = [
  ...PRODUCTS.map((p) => p.name), ...[RAVI, MEHTA].map((c) => c.name), ...USERS.map((u) => u.name), ...OFFERS.map((o) => o.name).filter(Boolean),
  'Grocery', 'Personal care', 'Stationery', 'Front shop', 'Godown', SETTINGS.shopName, SETTINGS.upiId, 'SAVE50', 'NOPE', 'ATTA5', RAVI.email,
  'Chai',
].sort((a, b) => b.length - a.length);
const DOC_NO = /\b(?:INV|CN|DC)\/[\w/-]+/g;
const pageWords = (t) => DATA.reduce((s, d) => s.split(d).join(' '), t).replace(DOC_NO, ' ');

const memStorage = () => {
  const m = new Map();
  return { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, String(v)), removeItem: (k) => m.delete(k) };
};

/** A fresh shop on the browser's own store, signed in as `who` (null: the preview). */
async function shop({ who = USERS[0], settings = {}, mode = 'local' } = {}) {
  const store = createLocalStore(memStorage());
  for (const p of PRODUCTS) await store.put('products', p.id, p);
  for (const c of [RAVI, MEHTA]) await store.put('customers', c.id, c);
  S.store = store;
  S.mode = mode;
  S.settings = withDefaults({ ...SETTINGS, ...settings });
  S.products = PRODUCTS.map((p) => ({ ...p }));
  S.customers = [RAVI, MEHTA].map((c) => ({ ...c }));
  S.users = USERS.map((u) => ({ ...u, active: true }));
  S.offers = OFFERS.map((o) => ({ ...o }));
  S.loaded = { settings: true, products: true, customers: true, recent: true, suppliers: true };
  S.view = 'bill';
  S.saving = false;
  session.me = who;
  session.state = { branch: null };
}

const line = (id, qty, o = {}) => {
  const p = PRODUCTS.find((x) => x.id === id);
  return { pid: p.id, name: p.name, hsn: p.hsn || '', unit: p.unit, factor: 1, gst: p.gst, rate: p.retail, cost: p.cost || 0, qty, disc: '', ...o };
};
const bill = (o = {}) => ({
  mode: 'retail', customerId: '', lines: [], billDisc: '', payMode: 'Cash', paid: '', paidTouched: false, splits: { Cash: '', UPI: '', Card: '' },
  date: today, note: '', points: '', coupon: '', salesman: '', exchange: null, autoMode: false, ...o,
});

/** Draws the billing screen afresh for the bill in S.bill; answers its root. */
function draw() {
  const main = new El();
  const root = main.querySelector('.bill');
  root.parentElement = main;
  screenOf('bill').render(main);
  return root;
}

/** Runs the save (F9) and waits for it; each dialog it opens is closed, as a cashier backing out. */
async function save(root) {
  const before = opened.length;
  const done = root.fire('click', act({ act: 'save' }));
  for (let i = 0; i < 200; i++) {
    await settle();
    if (opened.length > before) {
      const n = opened.length;
      await closeDialog();
      if (opened.length === n) break;
    }
  }
  await done;
}

// Screens that come later provide these; with them the billing screen shows its buttons for them.
for (const name of ['productForm', 'newCustomer', 'collectPayment', 'saveQuote', 'deliveryChallan']) registerAction(name, () => {});

// ------------------------------------------------------------ what the screen shows

async function screenTexts() {
  // A rich retail bill: offers, a free line, low stock, a box, a scale item, an
  // item for this bill only, a challan line, coupon, points, salesman, exchange.
  await shop({ settings: { favs: ['pAtta', 'pSoap'] } });
  setPref('zr.touch', true);
  setPref('zr.lastBill', 'none');
  setPref(HELD_KEY, [{ label: heldLabel('', 250), bill: bill({ lines: [line('pBag', 1)] }) }]);
  S.bill = bill({
    customerId: 'cRavi',
    lines: [
      line('pAtta', 2),
      line('pSoap', 3),
      { ...line('pSoap', 1), unit: 'box', factor: 12, rate: 420 },
      line('pTea', 3),
      line('pDal', 1.25),
      { pid: '', name: 'Gift wrap', hsn: '', unit: 'pcs', factor: 1, gst: 18, rate: 20, cost: 0, qty: 1, disc: '', rateEdited: true },
      { ...line('pPen0', 2), fromChallan: 'DC/2025-26/4' },
    ],
    billDisc: '10', coupon: 'SAVE50', points: '20', salesman: 'uVijay', paid: '5000', paidTouched: true,
    exchange: { cn: 'CN/2025-26/3', id: 'r1', amt: 100 },
  });
  S.settings.off = [];
  const root = draw();
  // the search box: suggestions, and the offer to add what nobody has
  const box = root.querySelector('[data-bill-search]');
  for (const q of ['atta', 'pen', 'zzqx']) {
    box.value = q;
    await box.fire('input');
  }
  await root.fire('click', act({ act: 'chip', chip: 'Stationery' }));

  // Wholesale for a customer from another state, paid in parts that add up to too much.
  S.bill = bill({ mode: 'wholesale', customerId: 'cMehta', fromOrder: 'o12', lines: [line('pAtta', 10)], payMode: 'Split', splits: { Cash: '2000', UPI: '2000', Card: '' } });
  draw();
  // Credit from a quotation with a coupon that is not valid and GST off, for a
  // salesman who may take orders but not bill.
  await shop({ who: USERS[3], settings: { gstOn: false, perms: { salesman: { bill: false, quotes: true } } } });
  S.bill = bill({ customerId: 'cRavi', fromQuote: 'q4', lines: [line('pSoap', 2)], payMode: 'Credit', paid: '20', paidTouched: true, coupon: 'NOPE' });
  draw();
  // A walk-in paying short (udhaar needs a customer), an exchange worth more
  // than the bill, and a bill being saved.
  await shop({ settings: { locations: [] } });
  S.bill = bill({ lines: [line('pBag', 2)], paid: '5', paidTouched: true });
  draw();
  S.bill = bill({ lines: [line('pBag', 2)], exchange: { cn: 'CN/2025-26/9', id: 'r2', amt: 50 } });
  S.saving = true;
  draw();
  // Nothing yet: an empty bill, and a touch counter with no products.
  S.saving = false;
  S.bill = bill();
  S.products = [];
  draw();
  setPref('zr.touch', false);
}

function summaryTexts() {
  // the parts the screen's own bills above may not reach
  const base = {
    count: 1, qty: 1, gross: 100, billDisc: 0, points: null, offers: [], taxable: 100, gstOn: true, igst: false, cgst: 2.5, sgst: 2.5, igstAmt: 0,
    roundOff: -0.4, total: 104.6, exchange: null, coupon: null, salesman: null, pointsField: null, modes: ['Cash', 'UPI', 'Card', 'Credit', 'Split'],
    payMode: 'Split', split: { parts: [{ mode: 'Cash', value: '50' }, { mode: 'UPI', value: '' }, { mode: 'Card', value: '' }], sum: 50, over: false },
    receivedLabel: 'Received ₹', received: '', box: { change: 0, due: 54.6 }, notes: [], udhaarHint: true, saving: false, empty: false, quoteLabel: '', challan: false,
  };
  return [summaryHtml(base), summaryHtml({ ...base, count: 3, roundOff: 0.4, payMode: 'Cash', split: null, box: { change: 5, due: 0 }, notes: [110, 200, 500] })];
}

async function dialogTexts() {
  await shop();
  S.bill = bill({ lines: [line('pAtta', 1)], exchange: { cn: 'CN/2025-26/3', id: 'r1', amt: 100 } });
  let root = draw();
  // an item for this bill only, refused without a name
  await root.fire('click', act({ act: 'item' }));
  await dialogEl().querySelector('[data-act=ok]').fire('click');
  // quick-add items: a count, the limit of twelve, saved
  S.settings.favs = PRODUCTS.slice(5).map((p) => p.id);
  await root.fire('click', act({ act: 'quick-edit' }));
  const editor = dialogEl();
  const tick = { dataset: { pid: 'pAtta' }, checked: true };
  await editor.querySelector('[data-list]').fire('change', { target: tick });
  await editor.querySelector('[data-act=ok]').fire('click');
  await settle();
  // taking the exchange off and clearing the bill ask first (closed unanswered, as "Cancel");
  // then the customer screen, reprinting, removing a line and holding
  root.fire('click', act({ act: 'remove-exchange' }));
  root.fire('click', act({ act: 'clear' }));
  while (closeTop());
  await root.fire('click', act({ act: 'display' }));
  setPref('zr.lastBill', '');
  await root.fire('click', act({ act: 'reprint' }));
  setPref('zr.lastBill', 'gone');
  await root.fire('click', act({ act: 'reprint' }));
  await settle();
  await root.fire('click', act({ act: 'remove', i: '0' }));
  await root.fire('click', act({ act: 'hold' }));
  root = draw();
  await root.fire('click', act({ act: 'hold' }));
  // another stock place, a wholesale customer, a photo that cannot be read
  await root.fire('change', { target: { dataset: { f: 'place' }, value: 'Godown', matches: () => false } });
  await root.fire('change', { target: { dataset: { f: 'customer' }, value: 'cMehta', matches: () => false } });
  await root.fire('change', { target: { dataset: {}, value: 'x.jpg', files: [{}], matches: (s) => s === '[data-camera]' } });
  await settle();

  // scans: a scale label, a box, a piece, and a code nobody has, linked to a product
  while (closeTop());
  S.bill = bill();
  draw();
  for (const code of ['2100123012505', '18901030000018', '8901030000011']) runAction('scan:bill', code);
  runAction('scan:bill', '7770001112223');
  const unknown = dialogEl();
  unknown.querySelector('[data-find]').value = 'lux';
  await unknown.querySelector('[data-find]').fire('input');
  await unknown.querySelector('[data-list]').fire('click', { target: { closest: () => ({ dataset: { link: '0' } }) } });
  await settle();
  // the scanner over a dialog with no field for codes, over one with, and on another screen
  while (closeTop());
  runAction('scan:bill', '7770001119999');
  const noField = new El();
  noField.querySelector = () => null;
  scannerSees = [noField];
  handleScan('8901030000011');
  scannerSees = [new El()];
  handleScan('8901030000011');
  while (closeTop());
  scannerSees = [];
  S.view = 'home';
  handleScan('8901030000011');
  handleScan('0000000000000');
  S.view = 'bill';
}

/** Saving: each dialog a save can ask, a bill saved, and bills that cannot be finished. */
async function saveTexts() {
  while (closeTop());
  // the UPI screen (the cashier backs out to the bill)
  await shop();
  S.bill = bill({ customerId: 'cRavi', lines: [line('pSoap', 1)], payMode: 'UPI' });
  let root = draw();
  await save(root);
  // over the credit limit
  S.bill = bill({ customerId: 'cRavi', lines: [line('pAtta', 2)], payMode: 'Credit' });
  root = draw();
  await save(root);
  // a discount above the limit, typed by a cashier at a counter of the main computer
  await shop({ who: USERS[2], mode: 'server' });
  S.bill = bill({ lines: [line('pSoap', 2, { disc: '25' })] });
  root = draw();
  await save(root);
  // the refusals a cashier meets on the way
  S.bill = bill();
  root = draw();
  await save(root);
  S.bill = bill({ lines: [line('pSoap', 1)], paid: '10', paidTouched: true });
  root = draw();
  await save(root);
  // saved: the bill's dialog (a split with udhaar, for a customer)
  await shop({ settings: { upiAsk: false } });
  S.bill = bill({ customerId: 'cRavi', lines: [line('pSoap', 2)], payMode: 'Split', splits: { Cash: '20', UPI: '10', Card: '5' } });
  root = draw();
  await save(root);
  const saved = (await S.store.query('invoices'))[0];
  assert.ok(saved, 'the bill was saved');
  // a saved bill whose invoice is gone, and one that cannot be read
  S.bill = bill({ lines: [line('pSoap', 1)], savedAs: { id: 'gone', no: 'INV/2025-26/77', plan: {}, done: [] } });
  root = draw();
  await save(root);
  const store = S.store;
  S.store = { ...store, get: async () => { throw new Error('Cannot reach the main computer. Is Parvelok running on it?'); } };
  S.bill = bill({ lines: [line('pSoap', 1)], savedAs: { id: 'x', no: 'INV/2025-26/78', plan: {}, done: [] } });
  root = draw();
  await save(root);
  S.store = store;
  // F10 on the counter that saved it: printed when a printer is set up, else shown again
  registerAction('printInvoice', () => {});
  await runAction('reprintLast');
  await settle();
  return saved;
}

/** The refusals and notes worded by pure functions, each reached as the cashier reaches it. */
function messageTexts(saved) {
  const settings = withDefaults(SETTINGS);
  const ctx = { can: () => true, role: 'owner', settings, customer: null, server: false };
  const calc = (b) => billCalc(b, { settings, productOf: (id) => PRODUCTS.find((p) => p.id === id), customerOf: () => null, offers: OFFERS, today });
  const refusal = (b, c = ctx) => checkBill(b, calc(b), c).error;
  const coupon = (code, gross) => couponOff(OFFERS.find((o) => o.code === code), 'retail', today, { gross, billDisc: 0 }).error;
  return [
    refusal(bill({ lines: [line('pSoap', 1)] }), { ...ctx, can: (k) => k !== 'bill' }),
    refusal(bill()),
    refusal(bill({ lines: [line('pSoap', 0)] })),
    refusal(bill({ lines: [line('pSoap', 1)], coupon: 'NOPE' })),
    refusal(bill({ lines: [line('pSoap', 1)], coupon: 'BIG' })),
    refusal(bill({ lines: [line('pSoap', 1)], coupon: 'USED' })),
    refusal(bill({ lines: [line('pSoap', 1)], payMode: 'Split', splits: { Cash: '-5', UPI: '', Card: '' } })),
    refusal(bill({ lines: [line('pSoap', 1)], payMode: 'Split', splits: { Cash: '100', UPI: '', Card: '' } })),
    refusal(bill({ lines: [line('pSoap', 1)], payMode: 'Split' })),
    refusal(bill({ lines: [line('pSoap', 1)], payMode: 'Credit' })),
    refusal(bill({ lines: [line('pSoap', 1)], payMode: 'Credit' }), { ...ctx, customer: RAVI, can: (k) => k !== 'credit.give' }),
    refusal(bill({ lines: [line('pSoap', 1, { rate: 0 })] })),
    coupon('BIG', 20),
    coupon('USED', 500),
    coupon('NOPE', 500),
    notSavedText({ code: 'quota_exceeded' }),
    QUOTA_MSG,
    notSavedText(new Error('Record not found')),
    unfinishedText('INV/2025-26/12', 'balance', 'Something went wrong'),
    unfinishedText('INV/2025-26/12', 'points', 'Something went wrong'),
    LOAD_FAILED,
    ...savedRows(saved).flat().map(String),
    ...savedRows({ ...saved, payMode: 'Cash', splits: null, exchange: { cn: 'CN/2025-26/3' } }).flat().map(String),
    payLabel({ payMode: 'Card' }),
    ...saleAlerts({ ...saved, billDisc: 50, lines: saved.lines.map((l) => ({ ...l, cost: 999 })) }, settings).map((a) => a.text),
    ...texts(displayHtml(cartMessage(bill({ payMode: 'Card' }), { lines: [{ name: 'Chai', qty: 2, unit: 'pcs', total: 20, free: true }], total: 20 }, settings))),
    ...UNITS,
    ...[...STATES.keys()].map(stateLabel),
  ];
}

async function everyBillingText() {
  written.length = 0;
  await screenTexts();
  await dialogTexts();
  const saved = await saveTexts();
  const fromPage = written.flatMap((w) => ('html' in w ? texts(w.html) : [w.text]));
  const all = [...fromPage, ...summaryTexts().flatMap(texts), ...messageTexts(saved)];
  return [...new Set(all.map((t) => String(t).replace(/\s+/g, ' ').trim()))].filter((t) => /[A-Za-z]{2,}/.test(pageWords(t)));
}

test('every text of the billing screen, its dialogs and its messages has a Hindi and a Gujarati rendering', async () => {
  const list = await everyBillingText();
  // the harvest itself reached the screen, the dialogs, the toasts and the refusals
  for (const t of ['Save bill (F9)', 'Item for this bill only', 'Enter item name', 'Nothing to hold', 'Scan to pay by UPI', 'Credit limit crossed', 'Permission needed', 'Add at least one item', 'Coupon has been fully used']) {
    assert.ok(list.includes(t), `harvested: ${t}`);
  }
  assert.ok(list.some((t) => t.startsWith('Bill saved · INV/')), 'a bill was saved');
  assert.ok(list.some((t) => t.startsWith('Could not read the photo: ')), 'the photo refusal');
  for (const lang of ['hi', 'gu']) {
    assert.deepEqual(missingIn(list, lang), [], `${lang}: no rendering for these`);
    // a pattern that hands the English back has not rendered it
    const same = list.filter((t) => translate(t, lang) === t && /[A-Za-z]{2,}/.test(pageWords(t).replace(/\bUPI\b/g, '')));
    assert.deepEqual(same, [], `${lang}: rendered as the English itself`);
  }
});

test('billing renderings keep amounts, bill numbers, codes and names as they are', () => {
  const cases = [
    ['Bill saved · INV/2025-26/0042', 'hi', 'बिल सेव हुआ · INV/2025-26/0042'],
    ['Old balance ₹1,450.00 · 12 days', 'gu', 'જૂનું ઉધાર ₹1,450.00 · 12 દિવસ'],
    ['only 2 pcs in stock here', 'hi', 'यहाँ स्टॉक में सिर्फ़ 2 पीस'],
    // a unit the shop typed itself stays as typed; the sentence around it is still rendered
    ['only 3 packet in stock', 'gu', 'સ્ટોકમાં ફક્ત 3 packet'],
    ['Toor Dal loose · 1.25 kg', 'hi', 'Toor Dal loose · 1.25 किलो'],
    ['Toor Dal loose · 1.25 seer', 'hi', null],
    ['Added Lux Soap 100g (box)', 'gu', 'Lux Soap 100g (બોક્સ) ઉમેર્યું'],
    ['Cash 20.00 + UPI 10.00 + Credit', 'gu', 'રોકડ 20.00 + UPI 10.00 + ઉધાર'],
    ['exchange CN/2025-26/3 · Card', 'hi', 'बदली CN/2025-26/3 · कार्ड'],
    ['Coupon needs a bill of ₹5,000.00 — remove the coupon or fix it', 'gu', 'કૂપન માટે ઓછામાં ઓછું ₹5,000.00નું બિલ જોઈએ — કૂપન કાઢો અથવા સુધારો'],
    ['24 · Gujarat', 'gu', '24 · ગુજરાત'],
    ['Walk-in · ₹1,250', 'hi', 'आम ग्राहक · ₹1,250'],
    ['Check quantity / rate of “Tata Tea (500g)”', 'hi', '“Tata Tea (500g)” की मात्रा / रेट जाँचें'],
    [
      "Bill INV/2025-26/12 is saved, but the customer's points could not be changed: Record not found. Press F9 to finish it — no second bill will be made.",
      'gu',
      'બિલ INV/2025-26/12 સેવ થયું, પણ ગ્રાહકના પોઇન્ટ બદલાયા નહીં: રેકોર્ડ મળ્યો નહીં. તેને પૂરું કરવા F9 દબાવો — બીજું બિલ નહીં બને.',
    ],
  ];
  for (const [en, lang, want] of cases) assert.equal(translate(en, lang), want, en);
  // The credit-limit question is three text nodes around a bold amount; in Hindi they still read in order.
  const parts = ['Ravi Kumar will owe', '₹530.00', ', above their limit of ₹500.00. Save anyway?'];
  assert.equal(parts.map((t) => translate(t, 'hi') ?? t).join(' ').replace(' ,', ','), 'Ravi Kumar का उधार हो जाएगा ₹530.00, जो उनकी हद ₹500.00 से ज़्यादा है। फिर भी सेव करें?');
});
