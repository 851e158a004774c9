import { test } from 'node:test';
import assert from 'node:assert/strict';
import { jumpResults } from './jump-search.js';

const screens = [
  { view: 'home', label: 'Home' },
  { view: 'products', label: 'Products' },
  { view: 'reports', label: 'Reports', alt: 'रिपोर्ट' },
];
const products = [
  { name: 'Tata Salt 1kg', barcode: '8901058000012', sku: 'TS1' },
  { name: 'Aashirvaad Atta 5kg', altCodes: ['8901725121624'] },
  { name: 'Old Salt', active: false },
  ...Array.from({ length: 12 }, (_, i) => ({ name: `Salt sachet ${i}` })),
];
const customers = [
  { name: 'Ramesh Patel', phone: '98250 12345', gstin: '24ABCDE1234F1Z5' },
  { name: 'Suresh Salt Traders', phone: '99000' },
];
const bills = Array.from({ length: 400 }, (_, i) => ({ no: `INV/25-26/${String(i + 1).padStart(4, '0')}` }));
const src = (over = {}) => ({ screens, products, customers, bills, mayBills: true, ...over });
const kinds = (r) => r.map((x) => (x.kind === 'screen' ? `s:${x.view}` : `${x.kind[0]}:${x.item.name || x.item.no}`));

test('every word must occur, in any order and case', () => {
  const cases = [
    ['atta AASHIRVAAD', ['p:Aashirvaad Atta 5kg']],
    ['repo', ['s:reports']],
    ['patel 12345', ['c:Ramesh Patel']],
    ['24abcde', ['c:Ramesh Patel']],
    ['1725121624', ['p:Aashirvaad Atta 5kg'], 'an alternative barcode'],
    ['ts1', ['p:Tata Salt 1kg'], 'the item code'],
    ['salt tata x', []],
    ['रिपो', ['s:reports'], 'a screen by its name in the screen language'],
  ];
  for (const [text, want, note] of cases) assert.deepEqual(kinds(jumpResults(text, src({ mayBills: false }))), want, note || text);
});

test('screens first, then at most 8 active products and 6 customers', () => {
  const r = jumpResults('salt', src());
  assert.deepEqual(r.filter((x) => x.kind === 'product').length, 8);
  assert.ok(!kinds(r).includes('p:Old Salt'), 'inactive products are not offered');
  assert.deepEqual(kinds(r).filter((k) => k.startsWith('c:')), ['c:Suresh Salt Traders']);
  assert.deepEqual(kinds(jumpResults('', src())), ['s:home', 's:products', 's:reports'], 'nothing typed: the screens');
});

test('bill numbers need a digit and the right to see bills', () => {
  const got = jumpResults('42', src({ products: [], customers: [] }));
  assert.deepEqual(kinds(got), ['b:INV/25-26/0042', 'b:INV/25-26/0142', 'b:INV/25-26/0242', 'b:INV/25-26/0342'].slice(0, 6));
  assert.deepEqual(jumpResults('42', src({ mayBills: false, products: [], customers: [] })), []);
  assert.equal(jumpResults('2', src({ products: [], customers: [] })).length, 6, 'six bills at most');
  const many = { screens: Array.from({ length: 15 }, (_, i) => ({ view: `v${i}`, label: 'Screen' })), products: Array(30).fill({ name: 'screen' }), customers: Array(30).fill({ name: 'screen' }), bills: [], mayBills: true };
  const capped = jumpResults('screen', many);
  assert.equal(capped.length, 24, 'at most 24 results');
  assert.deepEqual([capped[14].kind, capped[15].kind, capped[23].kind], ['screen', 'product', 'customer'], 'cut from the end');
});
