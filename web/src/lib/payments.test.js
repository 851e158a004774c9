import { test } from 'node:test';
import assert from 'node:assert/strict';
import { exchangeCredit, toCollect, exchangeChange, manualDiscPct, paidBy, payLabel } from './payments.js';

test('exchange credit: the credit note pays at most the bill; the rest is collected or given back', () => {
  const cases = [
    { amt: 200, total: 500, credit: 200, collect: 300, back: 0 },
    { amt: 200, total: 150, credit: 150, collect: 0, back: 50 },
    { amt: '99.999', total: 500, credit: 100, collect: 400, back: 0 },
  ];
  for (const c of cases) {
    const bill = { exchange: { id: 'r1', cn: 'CN/25-26/0001', amt: c.amt } };
    const credit = exchangeCredit(bill, { total: c.total });
    assert.equal(credit, c.credit);
    assert.equal(toCollect(c.total, credit), c.collect);
    assert.equal(exchangeChange(bill, { total: c.total }), c.back);
  }
  assert.equal(exchangeCredit({ exchange: null }, { total: 500 }), 0);
  assert.equal(exchangeChange({}, { total: 500 }), 0);
});

test('manualDiscPct counts typed line and bill discounts over the paid lines only', () => {
  const cases = [
    { name: 'typed line discount', lines: [{ rate: 100, qty: 2, disc: 20 }], billDisc: '', want: 20 },
    { name: 'bill discount', lines: [{ rate: 100, qty: 2 }], billDisc: '30', want: 15 },
    { name: 'both, discounts clamped to 0-100', lines: [{ rate: 100, qty: 1, disc: 150 }, { rate: 100, qty: 1, disc: -5 }], billDisc: 0, want: 50 },
    { name: 'free lines left out', lines: [{ rate: 100, qty: 1, disc: 10 }, { rate: 0, qty: 5, free: true, disc: 100 }], billDisc: 10, want: 20 },
    { name: 'an automatic offer is not typed', lines: [{ rate: 100, qty: 1, disc: '' }], billDisc: '', want: 0 },
    { name: 'empty bill', lines: [], billDisc: 50, want: 0 },
  ];
  for (const c of cases) assert.equal(manualDiscPct({ lines: c.lines, billDisc: c.billDisc }), c.want, c.name);
});

test('paidBy: how the received money divides into Cash, UPI and Card', () => {
  const cases = [
    { name: 'cash', inv: { payMode: 'Cash', paid: 500 }, want: [['Cash', 500]] },
    { name: 'UPI', inv: { payMode: 'UPI', paid: 120.5 }, want: [['UPI', 120.5]] },
    { name: 'money taken now on a credit bill is cash', inv: { payMode: 'Credit', paid: 100, due: 300 }, want: [['Cash', 100]] },
    { name: 'no mode is cash', inv: { payMode: '', paid: 10 }, want: [['Cash', 10]] },
    { name: 'nothing received', inv: { payMode: 'Credit', paid: 0, due: 400 }, want: [] },
    {
      name: 'split parts, empty ones dropped, credit or blank parts as cash',
      inv: { payMode: 'Split', paid: 600, splits: [{ mode: 'Cash', amt: 300 }, { mode: 'UPI', amt: 200.004 }, { mode: 'Card', amt: 0 }, { mode: 'Credit', amt: 60 }, { mode: '', amt: 40 }] },
      want: [['Cash', 300], ['UPI', 200], ['Cash', 60], ['Cash', 40]],
    },
    { name: 'split without parts: all cash', inv: { payMode: 'Split', paid: 250, splits: [] }, want: [['Cash', 250]] },
    { name: 'split with only empty parts: all cash', inv: { payMode: 'Split', paid: 250, splits: [{ mode: 'UPI', amt: 0 }] }, want: [['Cash', 250]] },
  ];
  for (const c of cases) assert.deepEqual(paidBy(c.inv), c.want, c.name);
});

test('payLabel: exchange, split parts with Indian grouping, credit left', () => {
  const cases = [
    { inv: { payMode: 'Cash' }, want: 'Cash' },
    { inv: { payMode: 'Credit', due: 300 }, want: 'Credit' },
    { inv: { payMode: 'Split', splits: [{ mode: 'Cash', amt: 300 }, { mode: 'UPI', amt: 123456.5 }], due: 0 }, want: 'Cash 300.00 + UPI 1,23,456.50' },
    { inv: { payMode: 'Split', splits: [{ mode: 'Cash', amt: 100 }, { mode: 'Card', amt: 50 }], due: 25 }, want: 'Cash 100.00 + Card 50.00 + Credit' },
    {
      inv: { payMode: 'Split', splits: [{ mode: 'Cash', amt: 200 }, { mode: 'UPI', amt: 300 }], exchange: { cn: 'CN/25-26/0007', amt: 200 } },
      want: 'exchange CN/25-26/0007 · Cash 200.00 + UPI 300.00',
    },
    { inv: { payMode: 'Cash', exchange: { cn: 'CN/25-26/0008', amt: 200 } }, want: 'exchange CN/25-26/0008 · Cash' },
  ];
  for (const c of cases) assert.equal(payLabel(c.inv), c.want);
});
