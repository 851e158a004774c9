import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  personStamp, customerSnapshot, shopSnapshot, WALK_IN,
  noteLastRates, LAST_RATES_MAX, lastRateKey, codeClash, phoneClash,
} from './records.js';

test('a person stamp holds only id and name, and is null when nobody is signed in', () => {
  assert.deepEqual(personStamp({ id: 'u1', name: 'Meena', role: 'cashier', pinHash: 'x' }), { id: 'u1', name: 'Meena' });
  assert.equal(personStamp(null), null);
  assert.equal(personStamp(undefined), null);
  assert.equal(personStamp({}), null);
});

test('customer snapshot copies five fields; a walk-in sale takes the shop state', () => {
  const customer = {
    id: 'c1', name: 'Patel Traders', phone: '9876543210', gstin: '24AAACC1206D1ZM', state: '24',
    address: 'Station Road\nAnand', balance: 1200, lastRates: { 'p1|1': { r: 10, t: 1 } },
  };
  assert.deepEqual(customerSnapshot(customer, {}), {
    name: 'Patel Traders', phone: '9876543210', gstin: '24AAACC1206D1ZM', state: '24', address: 'Station Road\nAnand',
  });
  assert.deepEqual(customerSnapshot({ name: 'Asha' }, {}), { name: 'Asha', phone: '', gstin: '', state: '', address: '' });
  assert.deepEqual(customerSnapshot(null, { state: '27' }), { name: WALK_IN, phone: '', gstin: '', state: '27', address: '' });
  assert.equal(customerSnapshot(null, {}).state, '24', 'unset shop state means the default');
  assert.equal(WALK_IN, 'Walk-in customer');
});

test('shop snapshot per document kind', () => {
  const settings = {
    shopName: 'Raju Kirana', address: 'MG Road', phone: '079-1234', email: 'r@k.in', gstin: '24AAACC1206D1ZM',
    state: '24', upiId: 'raju@upi', bankDetails: 'SBI 123', terms: 'No returns', thankYou: 'Visit again', paper: '80mm',
    roundOff: false, perms: {},
  };
  const sale = {
    name: 'Raju Kirana', address: 'MG Road', phone: '079-1234', email: 'r@k.in', gstin: '24AAACC1206D1ZM', state: '24',
    upiId: 'raju@upi', bankDetails: 'SBI 123', terms: 'No returns', thankYou: 'Visit again', paper: '80mm',
  };
  assert.deepEqual(shopSnapshot(settings), sale);
  assert.deepEqual(shopSnapshot(settings, 'sale'), sale);
  const { upiId, ...quote } = sale;
  assert.deepEqual(shopSnapshot(settings, 'quote'), quote);
  const { bankDetails, ...rest } = quote;
  assert.deepEqual(shopSnapshot(settings, 'challan'), { ...rest, terms: '', thankYou: '' });

  const fresh = shopSnapshot({});
  assert.equal(fresh.name, 'Your Shop');
  assert.equal(fresh.paper, 'a4');
  assert.equal(fresh.thankYou, 'Thank you for your business!');
});

test('lastRates keeps the 400 newest entries when a new product is sold', () => {
  const full = {};
  for (let i = 1; i <= LAST_RATES_MAX; i++) full[lastRateKey(`p${i}`, 1)] = { r: i, t: 1000 + i };
  // Stored order need not follow time: the oldest by t goes, wherever it sits.
  const shuffled = Object.fromEntries(Object.entries(full).reverse());

  const after = noteLastRates(shuffled, [{ pid: 'pNew', factor: 1, rate: 55 }], 5000);
  assert.equal(Object.keys(after).length, LAST_RATES_MAX);
  assert.equal(after['p1|1'], undefined, 'the oldest entry is dropped');
  assert.deepEqual(after['p2|1'], { r: 2, t: 1002 });
  assert.deepEqual(after['pNew|1'], { r: 55, t: 5000 });
  assert.equal(Object.keys(shuffled).length, LAST_RATES_MAX, 'the record given is left alone');

  const again = noteLastRates(full, [{ pid: 'p1', factor: 1, rate: 9 }], 6000);
  assert.equal(Object.keys(again).length, LAST_RATES_MAX, 'selling a remembered item drops nothing');
  assert.deepEqual(again['p1|1'], { r: 9, t: 6000 });
});

test('lastRates records each product and unit apart, skipping free and typed lines', () => {
  const lines = [
    { pid: 'p1', factor: 1, rate: 10 },
    { pid: 'p1', factor: 12, rate: 110 },
    { pid: 'p2', rate: 20 },
    { pid: 'p3', factor: 1, rate: 0, free: true },
    { pid: '', factor: 1, rate: 99 },
  ];
  assert.deepEqual(noteLastRates(undefined, lines, 7), {
    'p1|1': { r: 10, t: 7 },
    'p1|12': { r: 110, t: 7 },
    'p2|1': { r: 20, t: 7 },
  });
});

test('two products never share a barcode or an item code, whatever the case', () => {
  const others = [
    { id: 'p1', name: 'Tata Salt 1kg', barcode: '8901030865278', sku: 'SALT1' },
    { id: 'p2', name: 'Parle-G', barcode: 'PG100', altCodes: ['8901719110078'], alt: { name: 'box', factor: 24, barcode: 'PGBOX' } },
    { id: 'p3', name: 'Loose sugar', barcode: '', sku: '' },
  ];
  const cases = [
    [{ name: 'new', barcode: '8901030865278' }, 'p1', 'barcode'],
    [{ name: 'new', barcode: 'pg100' }, 'p2', 'barcode'],
    [{ name: 'new', altCodes: ['x', ' 8901719110078 '] }, 'p2', 'barcode'],
    [{ name: 'new', alt: { barcode: 'pgbox' } }, 'p2', 'barcode'],
    [{ name: 'new', barcode: 'PGBOX' }, 'p2', 'barcode'],
    [{ name: 'new', sku: 'salt1' }, 'p1', 'code'],
    [{ id: 'p1', name: 'Tata Salt 1kg', barcode: '8901030865278', sku: 'SALT1' }, null, null], // editing itself
    [{ name: 'new', barcode: '', sku: '' }, null, null], // blanks never clash, not even with p3
    [{ name: 'new', barcode: 'SALT1' }, null, null], // a barcode is not compared with item codes
  ];
  for (const [product, otherId, what] of cases) {
    const clash = codeClash(product, others);
    assert.equal(clash?.other.id ?? null, otherId, JSON.stringify(product));
    assert.equal(clash?.what ?? null, what, JSON.stringify(product));
  }
});

test('two customers may not share a phone of 8 or more digits', () => {
  const customers = [
    { id: 'c1', name: 'Asha', phone: '+91 98765-43210' },
    { id: 'c2', name: 'Office', phone: '2345' },
  ];
  const cases = [
    [{ name: 'x', phone: '919876543210' }, 'c1'],
    [{ name: 'x', phone: '98765 43210' }, null], // different digits (no country code)
    [{ name: 'x', phone: '2345' }, null], // too short to tell people apart
    [{ id: 'c1', name: 'Asha', phone: '+919876543210' }, null], // the same customer
    [{ name: 'x', phone: '' }, null],
  ];
  for (const [customer, want] of cases) assert.equal(phoneClash(customer, customers)?.id ?? null, want, customer.phone);
});
