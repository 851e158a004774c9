import { test } from 'node:test';
import assert from 'node:assert/strict';
import {
  newBill, addLine, setQty, fixQty, setUnit, setRate, setDisc, removeLine, restoreLine, repriceAll,
  stockNote, lastRateNote, received, changeDue, heldLabel, pushHeld, resumeFrom, baseQtyOf, HELD_MAX,
} from './cart.js';

const products = {
  soap: { id: 'soap', name: 'Soap', unit: 'pcs', retail: 30, wholesale: 27, gst: 18, cost: 20, alt: { name: 'box', factor: 12, barcode: 'B', retail: 330 } },
  oil: { id: 'oil', name: 'Oil', unit: 'ltr', retail: 150, gst: 5, scheme: { buy: 2, free: 1 } },
  rice: { id: 'rice', name: 'Rice', unit: 'kg', retail: 60, slabs: [{ min: 10, rate: 55, mode: 'both' }] },
};
const productOf = (id) => products[id];
const add = (lines, pid, qty = 1, factor = 1, mode = 'retail') => addLine(lines, products[pid], qty, factor, mode, productOf).lines;
const shape = (lines) => lines.map((l) => `${l.free ? 'free ' : ''}${l.pid} ${l.qty} ${l.unit} @${l.rate}`);

test('adding: the same product and unit grows one line; another unit, a typed rate or discount makes a new one', () => {
  let lines = add([], 'soap');
  lines = add(lines, 'soap', 2);
  assert.deepEqual(shape(lines), ['soap 3 pcs @30']);
  assert.deepEqual(lines[0], { pid: 'soap', name: 'Soap', hsn: '', unit: 'pcs', factor: 1, gst: 18, rate: 30, cost: 20, qty: 3, disc: '' });

  // Scanning a box barcode twice gives one line of 2 boxes; the piece barcode its own line.
  lines = add(lines, 'soap', 1, 12);
  lines = add(lines, 'soap', 1, 12);
  assert.deepEqual(shape(lines), ['soap 3 pcs @30', 'soap 2 box @330']);

  const typedRate = setRate(lines, 0, '28');
  assert.deepEqual(shape(add(typedRate, 'soap')), ['soap 3 pcs @28', 'soap 2 box @330', 'soap 1 pcs @30']);
  const typedDisc = setDisc(lines, 0, '5', productOf);
  assert.deepEqual(shape(add(typedDisc, 'soap')), ['soap 3 pcs @30', 'soap 2 box @330', 'soap 1 pcs @30']);
  assert.deepEqual(shape(add(setDisc(lines, 0, '0', productOf), 'soap')), ['soap 4 pcs @30', 'soap 2 box @330'], 'a discount of 0 is no discount');

  assert.deepEqual(shape(add([], 'soap', 0.1 + 0.2)), ['soap 0.3 pcs @30'], 'quantities are kept to paise');
  assert.deepEqual(shape(add([], 'soap', 1, 7)), ['soap 1 pcs @30'], 'an unknown factor falls back to the base unit');
});

test('quantities reprice by slab and rebuild free lines; the bill type reprices every line', () => {
  let lines = add([], 'rice', 2);
  lines = setQty(lines, 0, '10', 'retail', productOf);
  assert.deepEqual(shape(lines), ['rice 10 kg @55'], 'the slab from 10 kg');
  assert.equal(lines[0].qty, '10', 'kept as typed');

  lines = add(lines, 'oil', 3);
  assert.deepEqual(shape(lines), ['rice 10 kg @55', 'oil 3 ltr @150', 'free oil 1 ltr @0']);
  lines = setQty(lines, 1, '1', 'retail', productOf);
  assert.deepEqual(shape(lines), ['rice 10 kg @55', 'oil 1 ltr @150']);
  lines = setQty(lines, 1, '0', 'retail', productOf);
  lines = fixQty(lines, 1, 'retail', productOf);
  assert.equal(lines[1].qty, 1, 'leaving a quantity of 0 makes it 1');
  assert.equal(fixQty(lines, 0, 'retail', productOf), lines, 'a good quantity stays');

  let soap = add([], 'soap', 2);
  soap = setRate(soap, 0, '25');
  soap = add(soap, 'soap');
  const whole = repriceAll(soap, 'wholesale', productOf);
  assert.deepEqual(shape(whole), ['soap 2 pcs @25', 'soap 1 pcs @27'], 'a hand-typed rate stays on a mode switch');
});

test('another unit takes its factor and name and drops a typed rate', () => {
  let lines = add([], 'soap', 2);
  lines = setRate(lines, 0, '25');
  lines = setUnit(lines, 0, 12, 'retail', productOf);
  assert.deepEqual(shape(lines), ['soap 2 box @330']);
  assert.equal(lines[0].factor, 12);
  assert.equal(lines[0].rateEdited, undefined);
  lines = setUnit(lines, 0, 1, 'wholesale', productOf);
  assert.deepEqual(shape(lines), ['soap 2 pcs @27']);
});

test('removing a line rebuilds free lines; putting it back restores its place', () => {
  let lines = add(add(add([], 'soap'), 'oil', 2), 'rice');
  assert.deepEqual(shape(lines), ['soap 1 pcs @30', 'oil 2 ltr @150', 'free oil 1 ltr @0', 'rice 1 kg @60']);
  const r = removeLine(lines, 1, productOf);
  assert.deepEqual(shape(r.lines), ['soap 1 pcs @30', 'rice 1 kg @60']);
  lines = restoreLine(r.lines, r.at, r.removed, productOf);
  assert.deepEqual(shape(lines), ['soap 1 pcs @30', 'oil 2 ltr @150', 'free oil 1 ltr @0', 'rice 1 kg @60']);
  assert.deepEqual(shape(restoreLine([], 5, r.removed, productOf)), ['oil 2 ltr @150', 'free oil 1 ltr @0'], 'a shorter bill takes it at the end');
});

test('stock warnings', () => {
  const p = { unit: 'pcs', minStock: 5 };
  const cases = [
    { name: 'more on the bill than in stock', p, onBill: 4, stock: 3, want: 'only 3 pcs in stock' },
    { name: 'with branches, stock here', p, onBill: 4, stock: 3, branches: true, want: 'only 3 pcs in stock here' },
    { name: 'what is left reaches the low-stock level', p, onBill: 5, stock: 10, want: 'only 10 left' },
    { name: 'above the low-stock level', p, onBill: 4, stock: 10, want: '' },
    { name: 'no low-stock level', p: { unit: 'kg' }, onBill: 9.5, stock: 10, want: '' },
    { name: 'exactly the stock, no level', p: { unit: 'kg' }, onBill: 10, stock: 10, want: '' },
    { name: 'negative stock', p: { unit: 'kg' }, onBill: 1, stock: -2, want: 'only -2 kg in stock' },
    { name: 'no stock kept', p: { trackStock: false }, onBill: 100, stock: 0, want: '' },
    { name: 'product gone', p: null, onBill: 1, stock: 0, want: '' },
  ];
  for (const c of cases) assert.equal(stockNote(c.p, c.onBill, c.stock, !!c.branches), c.want, c.name);
  const lines = add(add([], 'soap', 2), 'soap', 1, 12);
  assert.equal(baseQtyOf(lines, 'soap'), 14, 'boxes count in pieces');
});

test('last rate to this customer', () => {
  const t = new Date(2025, 5, 3, 10, 0).getTime();
  const c = { name: 'Ravi Kumar', lastRates: { 'soap|1': { r: 28, t }, 'soap|12': { r: 330, t } } };
  const line = { pid: 'soap', factor: 1, rate: 30 };
  assert.equal(lastRateNote(c, line), 'Last sold to Ravi at ₹28.00 on 03-06-2025');
  assert.equal(lastRateNote(c, { ...line, rate: 28.003 }), '', 'the same rate within a paisa');
  assert.equal(lastRateNote(c, { ...line, factor: 12, rate: '330' }), '', 'per unit');
  assert.equal(lastRateNote(c, { ...line, free: true }), '');
  assert.equal(lastRateNote(null, line), '', 'walk-in');
  assert.equal(lastRateNote({ name: 'X' }, line), '');
});

test('the received amount follows the bill until typed; split is always the sum of its parts', () => {
  const b = (o) => ({ ...newBill('retail', '2025-06-01'), ...o });
  const cases = [
    { name: 'cash follows the total', bill: b({}), total: 133, credit: 0, got: 133, box: { change: 0, due: 0, over: false } },
    { name: 'less the exchange credit', bill: b({}), total: 500, credit: 200, got: 300, box: { change: 0, due: 0, over: false } },
    { name: 'credit note worth more than the bill', bill: b({}), total: 150, credit: 150, got: 0, box: { change: 0, due: 0, over: false } },
    { name: 'credit receives 0 by itself', bill: b({ payMode: 'Credit' }), total: 400, credit: 0, got: 0, box: { change: 0, due: 400, over: false } },
    { name: 'credit with money paid now', bill: b({ payMode: 'Credit', paid: '100', paidTouched: true }), total: 400, credit: 0, got: 100, box: { change: 0, due: 300, over: false } },
    { name: 'cash handed over', bill: b({ paid: '500', paidTouched: true }), total: 133, credit: 0, got: 500, box: { change: 367, due: 0, over: false } },
    { name: 'UPI over the total gives no change', bill: b({ payMode: 'UPI', paid: '500', paidTouched: true }), total: 133, credit: 0, got: 500, box: { change: 0, due: 0, over: false } },
    { name: 'typed text with commas', bill: b({ paid: '1,000', paidTouched: true }), total: 1200, credit: 0, got: 1000, box: { change: 0, due: 200, over: false } },
    { name: 'split parts', bill: b({ payMode: 'Split', paid: '9', paidTouched: true, splits: { Cash: '300', UPI: '200', Card: '' } }), total: 500, credit: 0, got: 500, box: { change: 0, due: 0, over: false } },
    { name: 'split parts short', bill: b({ payMode: 'Split', splits: { Cash: '100', UPI: '', Card: '50' } }), total: 500, credit: 0, got: 150, box: { change: 0, due: 350, over: false } },
    { name: 'split parts more than the total', bill: b({ payMode: 'Split', splits: { Cash: '400', UPI: '200', Card: '' } }), total: 500, credit: 0, got: 600, box: { change: 0, due: 0, over: true } },
  ];
  for (const c of cases) {
    assert.equal(received(c.bill, c.total, c.credit), c.got, c.name);
    assert.deepEqual(changeDue(c.bill, c.total, c.credit), c.box, c.name);
  }
});

test('held bills: labels, the last 8, and resuming swaps with the current bill', () => {
  assert.equal(heldLabel('Ravi Kumar', 1234.5), 'Ravi Kumar · ₹1,235');
  assert.equal(heldLabel('', 99.4), 'Walk-in · ₹99');

  let list = [];
  for (let i = 1; i <= 9; i++) list = pushHeld(list, { label: `b${i}`, bill: { n: i, lines: [{}] } });
  assert.equal(list.length, HELD_MAX);
  assert.deepEqual(list.map((h) => h.label), ['b2', 'b3', 'b4', 'b5', 'b6', 'b7', 'b8', 'b9'], 'the ninth pushes out the oldest');

  const current = { n: 'now', lines: [{ pid: 'x' }] };
  const r = resumeFrom(list, 0, current, 'now');
  assert.equal(r.bill.n, 2, 'even the oldest can be resumed when the list is full');
  assert.deepEqual(r.list.map((h) => h.label), ['b3', 'b4', 'b5', 'b6', 'b7', 'b8', 'b9', 'now']);
  const empty = resumeFrom(list, 3, { lines: [] }, 'nothing');
  assert.deepEqual(empty.list.map((h) => h.label), ['b2', 'b3', 'b4', 'b6', 'b7', 'b8', 'b9'], 'an empty current bill is not held');
  assert.equal(resumeFrom(list, 8, current, 'x'), null, 'a stale button');
});
