import { test } from 'node:test';
import assert from 'node:assert/strict';
import { series, billPrefix, counterKey, purchaseOrderNo } from './numbering.js';
import { finYearOf } from './dates.js';

/** The store's counters as the page sees them: each key counts up from 1 on its own. */
function fakeCounters() {
  const n = new Map();
  return (key) => {
    n.set(key, (n.get(key) ?? 0) + 1);
    return n.get(key);
  };
}

/** Numbers a document the way saving does: counter first, then identifier and number. */
function save(next, kind, t, prefix) {
  const s = series(kind, t, prefix);
  const n = next(s.counter);
  return { id: s.id(n), no: s.no(n), seq: n, fy: s.fy.label };
}

test('bills on 31 March and 1 April take numbers from different years, each starting at 0001', () => {
  const next = fakeCounters();
  const march = new Date(2026, 2, 31, 21, 0).getTime();
  const april = new Date(2026, 3, 1, 9, 0).getTime();
  assert.deepEqual(save(next, 'invoice', march, 'INV'), { id: 'fy2526-000001', no: 'INV/25-26/0001', seq: 1, fy: '25-26' });
  assert.deepEqual(save(next, 'invoice', march, 'INV'), { id: 'fy2526-000002', no: 'INV/25-26/0002', seq: 2, fy: '25-26' });
  assert.deepEqual(save(next, 'invoice', april, 'INV'), { id: 'fy2627-000001', no: 'INV/26-27/0001', seq: 1, fy: '26-27' });
  // A bill back-dated into the old year continues the old year's series.
  assert.equal(save(next, 'invoice', march, 'INV').no, 'INV/25-26/0003');
});

test('changing the prefix mid-year continues the same series under the new prefix', () => {
  const next = fakeCounters();
  const t = new Date(2025, 7, 15).getTime();
  assert.equal(save(next, 'invoice', t, 'INV').no, 'INV/25-26/0001');
  assert.equal(save(next, 'invoice', t, 'SHOP').no, 'SHOP/25-26/0002');
  assert.equal(save(next, 'invoice', t, 'SHOP').id, 'fy2526-000003');
});

test('an empty or unusable prefix still numbers bills with INV', () => {
  const cases = [
    ['', 'INV'],
    [null, 'INV'],
    [undefined, 'INV'],
    ['   ', 'INV'],
    ['//', 'INV'],
    ['A/B', 'AB'],
    ['GST\\', 'GST'],
    [' RK ', 'RK'],
  ];
  for (const [prefix, want] of cases) assert.equal(billPrefix(prefix), want, `billPrefix(${JSON.stringify(prefix)})`);
  const t = new Date(2025, 7, 15).getTime();
  assert.equal(series('invoice', t, '').no(1), 'INV/25-26/0001');
});

test('credit notes, quotations and orders keep series of their own', () => {
  const next = fakeCounters();
  const t = new Date(2025, 9, 2).getTime();
  save(next, 'invoice', t, 'INV');
  assert.deepEqual(save(next, 'credit', t), { id: 'cnfy2526-000001', no: 'CN/25-26/0001', seq: 1, fy: '25-26' });
  assert.deepEqual(save(next, 'quote', t), { id: 'qtfy2526-000001', no: 'QT/25-26/0001', seq: 1, fy: '25-26' });
  assert.deepEqual(save(next, 'order', t), { id: 'sofy2526-000001', no: 'SO/25-26/0001', seq: 1, fy: '25-26' });
  assert.deepEqual(save(next, 'quote', t), { id: 'qtfy2526-000002', no: 'QT/25-26/0002', seq: 2, fy: '25-26' });
  assert.equal(series('challan', t), null);
});

test('numbers past 9999 grow longer instead of wrapping', () => {
  const s = series('invoice', new Date(2025, 4, 1).getTime(), 'INV');
  assert.equal(s.no(9999), 'INV/25-26/9999');
  assert.equal(s.no(10000), 'INV/25-26/10000');
  assert.equal(s.id(10000), 'fy2526-010000');
  assert.equal(s.id(1234567), 'fy2526-1234567');
});

test('back-office counter keys carry the year where their numbers restart yearly', () => {
  const fy = finYearOf(2025);
  const cases = [
    [counterKey.challan(fy), 'dcfy2526'],
    [counterKey.debitNote(fy), 'dnfy2526'],
    [counterKey.voucher('jv', fy), 'vchjvfy2526'],
    [counterKey.purchaseOrder(), 'po'],
    [counterKey.barcode(), 'barcodeSeq'],
    [purchaseOrderNo(7), 'PO-0007'],
  ];
  for (const [got, want] of cases) assert.equal(got, want);
});
