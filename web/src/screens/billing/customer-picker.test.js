import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pickerOrder, customerLabel, modeForCustomer, optionsHtml } from './customer-picker.js';

const customers = [
  { id: 'c1', name: 'Zeel Stores', type: 'wholesale', phone: '98220' },
  { id: 'c2', name: 'Anil', phone: '' },
  { id: 'c3', name: 'Mehta Traders', type: 'wholesale' },
  { id: 'c4', name: 'Bela', type: 'retail', phone: '9876' },
];

test('the bill type\'s own customers come first, each group by name', () => {
  assert.deepEqual(pickerOrder(customers, 'retail').map((c) => c.id), ['c2', 'c4', 'c3', 'c1']);
  assert.deepEqual(pickerOrder(customers, 'wholesale').map((c) => c.id), ['c3', 'c1', 'c2', 'c4']);
  assert.equal(customerLabel(customers[0]), 'Zeel Stores · 98220 (W)');
  assert.equal(customerLabel(customers[1]), 'Anil');
  const html = optionsHtml(pickerOrder(customers, 'retail'), 'c4');
  assert.match(html, /^<option value="">Walk-in customer<\/option>/);
  assert.match(html, /<option value="c4" selected>Bela · 9876<\/option>/);
  assert.equal(optionsHtml([{ id: 'x"1', name: '<b>' }], '').includes('value="x&quot;1">&lt;b&gt;'), true, 'names and ids are escaped');
});

test('choosing a customer switches the bill type', () => {
  const W = { name: 'Mehta', type: 'wholesale' };
  const R = { name: 'Bela', type: 'retail' };
  const cases = [
    { name: 'wholesale customer on a retail bill', bill: { mode: 'retail' }, c: W, want: { mode: 'wholesale', autoMode: true, message: 'Switched to wholesale prices for Mehta' } },
    { name: 'wholesale customer on a wholesale bill', bill: { mode: 'wholesale' }, c: W, want: null },
    { name: 'retail customer after an automatic switch', bill: { mode: 'wholesale', autoMode: true }, c: R, want: { mode: 'retail', autoMode: false, message: '' } },
    { name: 'walk-in after an automatic switch', bill: { mode: 'wholesale', autoMode: true }, c: null, want: { mode: 'retail', autoMode: false, message: '' } },
    { name: 'retail customer on a bill made wholesale by hand', bill: { mode: 'wholesale', autoMode: false }, c: R, want: null },
    { name: 'retail customer on a retail bill', bill: { mode: 'retail' }, c: R, want: null },
  ];
  for (const k of cases) assert.deepEqual(modeForCustomer(k.bill, k.c), k.want, k.name);
});
