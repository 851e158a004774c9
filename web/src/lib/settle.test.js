import { test } from 'node:test';
import assert from 'node:assert/strict';
import { settlePayment, approvalReason } from './settle.js';

const pick = (o, keys) => Object.fromEntries(keys.map((k) => [k, o[k]]));
const KEYS = ['payMode', 'splits', 'paid', 'due', 'change', 'cash'];

test('payments of a saved bill: split parts, exchange credit, credit bills, change', () => {
  const cn = (amt) => ({ id: 'r1', cn: 'CN/25-26/0001', amt });
  const cases = [
    {
      name: 'Cash 300 + UPI 200 on a 500 bill stays split',
      bill: { payMode: 'Split', splits: { Cash: '300', UPI: '200', Card: '' } }, total: 500,
      want: { payMode: 'Split', splits: [{ mode: 'Cash', amt: 300 }, { mode: 'UPI', amt: 200 }], paid: 500, due: 0, change: 0, cash: true },
    },
    {
      name: 'Cash 500 alone is a cash bill',
      bill: { payMode: 'Split', splits: { Cash: '500', UPI: '0', Card: '' } }, total: 500,
      want: { payMode: 'Cash', splits: null, paid: 500, due: 0, change: 0, cash: true },
    },
    {
      name: 'a split short of the total leaves the rest due',
      bill: { payMode: 'Split', splits: { UPI: '100', Card: '50' } }, total: 400,
      want: { payMode: 'Split', splits: [{ mode: 'UPI', amt: 100 }, { mode: 'Card', amt: 50 }], paid: 150, due: 250, change: 0, cash: false },
    },
    {
      name: '500 bill, 200 credit note, 300 by UPI',
      bill: { payMode: 'UPI', paid: '300', exchange: cn(200) }, total: 500,
      want: { payMode: 'Split', splits: [{ mode: 'Cash', amt: 200 }, { mode: 'UPI', amt: 300 }], paid: 500, due: 0, change: 0, cash: true },
    },
    {
      name: '150 bill against a 200 credit note: 50 back',
      bill: { payMode: 'Cash', paid: '0', exchange: cn(200) }, total: 150,
      want: { payMode: 'Cash', splits: null, paid: 150, due: 0, change: 50, cash: true },
    },
    {
      name: 'cash bill with exchange: the typed cash is what was left to collect',
      bill: { payMode: 'Cash', paid: '500', exchange: cn(200) }, total: 450,
      want: { payMode: 'Cash', splits: null, paid: 450, due: 0, change: 250, cash: true },
    },
    {
      name: 'split with exchange: the credit joins the cash part',
      bill: { payMode: 'Split', splits: { Cash: '100', Card: '200' }, exchange: cn(200) }, total: 500,
      want: { payMode: 'Split', splits: [{ mode: 'Cash', amt: 300 }, { mode: 'Card', amt: 200 }], paid: 500, due: 0, change: 0, cash: true },
    },
    {
      name: 'credit bill with exchange: only the credit note pays now',
      bill: { payMode: 'Credit', paid: '50', exchange: cn(100) }, total: 400,
      want: { payMode: 'Split', splits: [{ mode: 'Cash', amt: 100 }], paid: 100, due: 300, change: 0, cash: true },
    },
    {
      name: 'credit bill with 100 paid now on 400',
      bill: { payMode: 'Credit', paid: '100' }, total: 400,
      want: { payMode: 'Credit', splits: null, paid: 100, due: 300, change: 0, cash: false },
    },
    {
      name: 'cash handed over above the total is change, not paid',
      bill: { payMode: 'Cash', paid: '2,000' }, total: 1234,
      want: { payMode: 'Cash', splits: null, paid: 1234, due: 0, change: 766, cash: true },
    },
    {
      name: 'UPI short of the total',
      bill: { payMode: 'UPI', paid: '99.999' }, total: 150,
      want: { payMode: 'UPI', splits: null, paid: 100, due: 50, change: 0, cash: false },
    },
  ];
  for (const c of cases) {
    const before = structuredClone(c.bill);
    const got = settlePayment(c.bill, { total: c.total });
    assert.equal(got.ok, true, c.name);
    assert.deepEqual(pick(got, KEYS), c.want, c.name);
    assert.deepEqual(c.bill, before, `${c.name}: the cart is left as typed`);
  }
});

test('split refusals, each with its text', () => {
  const cases = [
    [{ Cash: '-10', UPI: '200' }, 'Split amounts cannot be negative'],
    [{ Cash: '300', UPI: '200.01' }, 'The parts add up to ₹500.01 — more than the bill total ₹500.00'],
    [{ Cash: '', UPI: '0', Card: 'abc' }, 'Enter how much came by each way (Cash, UPI, Card)'],
    [undefined, 'Enter how much came by each way (Cash, UPI, Card)'],
  ];
  for (const [splits, error] of cases) assert.deepEqual(settlePayment({ payMode: 'Split', splits }, { total: 500 }), { ok: false, error });
  assert.equal(settlePayment({ payMode: 'Split', splits: { Cash: '300', UPI: '200.004' } }, { total: 500 }).ok, true, 'a paisa of rounding is allowed');
});

test('a typed discount above the limit needs an owner or manager', () => {
  const s = { discPinPct: 10 };
  assert.equal(approvalReason(20, s, 'cashier'), 'Discount on this bill is 20% — above 10%. The owner or a manager must allow it.');
  assert.equal(approvalReason(12.3456, { discPinPct: 7.5 }, 'salesman'), 'Discount on this bill is 12.35% — above 7.5%. The owner or a manager must allow it.');
  assert.equal(approvalReason(10.0005, s, 'cashier'), '', 'within the allowance');
  assert.equal(approvalReason(20, s, 'manager'), '');
  assert.equal(approvalReason(20, s, 'owner'), '');
  assert.equal(approvalReason(90, {}, 'cashier'), '', 'no limit set');
});
