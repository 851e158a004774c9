import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkBill, creditOverLimit, upiToCollect } from './save-checks.js';
import { roleCan } from '../../core/perms.js';
import { withDefaults } from '../../lib/settings.js';

const line = (o = {}) => ({ pid: 'p1', name: 'Soap', qty: 1, rate: 100, gst: 18, factor: 1, ...o });
const ctxFor = ({ role = 'cashier', perms, settings = {}, customer = null, server = true } = {}) => {
  const s = withDefaults({ ...settings, perms });
  return { can: (k) => roleCan(role, s.perms, k), role, settings: s, customer, server };
};
const cust = { id: 'c1', name: 'Ravi Patel', balance: 0 };

test('refusals come in their order, each with its own text', () => {
  const noBill = { cashier: { bill: false } };
  const noCredit = { cashier: { 'credit.give': false } };
  const cases = [
    { name: 'no right to bill comes before an empty bill', bill: { lines: [] }, res: { total: 0 }, ctx: { perms: noBill }, want: "You don't have permission: Make bills" },
    { name: 'empty bill', bill: { lines: [] }, res: { total: 0 }, want: 'Add at least one item' },
    { name: 'quantity 0', bill: { lines: [line(), line({ name: 'Tea', qty: 0 })] }, res: { total: 100 }, want: 'Check quantity / rate of “Tea”' },
    { name: 'negative quantity typed as text', bill: { lines: [line({ qty: '-2' })] }, res: { total: 100 }, want: 'Check quantity / rate of “Soap”' },
    { name: 'negative rate', bill: { lines: [line({ rate: -1 })] }, res: { total: 100 }, want: 'Check quantity / rate of “Soap”' },
    {
      name: 'a bad line comes before a coupon error',
      bill: { lines: [line({ qty: 0 })] }, res: { total: 100, couponErr: 'Coupon code not valid' }, want: 'Check quantity / rate of “Soap”',
    },
    { name: 'coupon error', bill: { lines: [line()] }, res: { total: 100, couponErr: 'Coupon has been fully used' }, want: 'Coupon has been fully used — remove the coupon or fix it' },
    { name: 'negative split part', bill: { lines: [line()], payMode: 'Split', splits: { Cash: '-5', UPI: '105' } }, res: { total: 100 }, want: 'Split amounts cannot be negative' },
    {
      name: 'parts above the total',
      bill: { lines: [line()], payMode: 'Split', splits: { Cash: '300', UPI: '300' } }, res: { total: 500 },
      want: 'The parts add up to ₹600.00 — more than the bill total ₹500.00',
    },
    { name: 'no part typed', bill: { lines: [line()], payMode: 'Split', splits: { Cash: '', UPI: '0' } }, res: { total: 500 }, want: 'Enter how much came by each way (Cash, UPI, Card)' },
    {
      name: 'something due on a walk-in bill',
      bill: { lines: [line()], payMode: 'Cash', paid: '50', paidTouched: true }, res: { total: 100 },
      want: 'Select a customer to give credit, or take full payment', focus: 'customer',
    },
    {
      name: 'something due without the right to give credit',
      bill: { lines: [line()], payMode: 'Credit', paid: '0', customerId: 'c1' }, res: { total: 100 }, ctx: { perms: noCredit, customer: cust },
      want: "You don't have permission: Give credit (udhaar)",
    },
    { name: 'nothing to pay', bill: { lines: [line({ rate: 0 })], payMode: 'Cash', paid: '0' }, res: { total: 0 }, want: 'Bill total must be more than zero' },
  ];
  for (const c of cases) {
    const r = checkBill(c.bill, c.res, ctxFor(c.ctx));
    assert.equal(r.ok, false, c.name);
    assert.equal(r.error, c.want, c.name);
    assert.equal(r.focus, c.focus, c.name);
  }
});

test('a free line of quantity 0 does not stop the bill; a split that covers the bill alone becomes that mode', () => {
  const bill = { lines: [line(), line({ free: true, qty: 0, rate: 0 })], payMode: 'Split', splits: { Cash: '', UPI: '100', Card: '' } };
  const r = checkBill(bill, { total: 100 }, ctxFor());
  assert.equal(r.ok, true);
  assert.equal(r.pay.payMode, 'UPI');
  assert.equal(r.pay.paid, 100);
  assert.equal(bill.payMode, 'Split', 'the cart itself is not changed');
});

test('a typed discount above the limit needs a PIN from a cashier, only against the main computer', () => {
  // 20 % typed on one line of a 500 bill; the shop's limit is 10 %.
  const bill = { lines: [line({ rate: 500, disc: 20 })], payMode: 'Cash', paid: '400' };
  const res = { total: 400 };
  const cases = [
    { role: 'cashier', server: true, want: 'Discount on this bill is 20% — above 10%. The owner or a manager must allow it.' },
    { role: 'salesman', server: true, perms: { salesman: { bill: true } }, want: 'Discount on this bill is 20% — above 10%. The owner or a manager must allow it.' },
    { role: 'manager', server: true, want: '' },
    { role: 'owner', server: true, want: '' },
    { role: null, server: false, want: '' },
  ];
  for (const c of cases) {
    const r = checkBill(bill, res, ctxFor({ ...c, settings: { discPinPct: 10 } }));
    assert.equal(r.ok, true, c.role);
    assert.equal(r.approval, c.want, `${c.role}`);
  }
  // The bill discount counts too, the percent to paise; a discount exactly at the limit needs nothing.
  const billDisc = { lines: [line({ rate: 300 })], billDisc: '37.5', payMode: 'Cash', paid: '262.5' };
  assert.equal(checkBill(billDisc, { total: 262.5 }, ctxFor({ settings: { discPinPct: 10 } })).approval, 'Discount on this bill is 12.5% — above 10%. The owner or a manager must allow it.');
  const atLimit = { lines: [line({ rate: 500, disc: 10 })], payMode: 'Cash', paid: '450' };
  assert.equal(checkBill(atLimit, { total: 450 }, ctxFor({ settings: { discPinPct: 10 } })).approval, '');
  // An automatic 20 % offer lives only in the calculation; the cart line has no typed discount.
  const auto = { lines: [line({ rate: 500 })], payMode: 'Cash', paid: '400' };
  assert.equal(checkBill(auto, { total: 400 }, ctxFor({ settings: { discPinPct: 10 } })).approval, '');
});

test('until the cashier types it, the received amount follows the bill', () => {
  const ex = { id: 'r1', cn: 'CN/25-26/0001', amt: 200 };
  const cases = [
    { name: 'cash, untouched: the total', bill: { payMode: 'Cash', paid: '12' }, want: { paid: 500, due: 0 } },
    { name: 'cash, typed short', bill: { payMode: 'Cash', paid: '450', paidTouched: true }, customer: cust, want: { paid: 450, due: 50 } },
    { name: 'credit, untouched: nothing now', bill: { payMode: 'Credit', paid: '500' }, customer: cust, want: { paid: 0, due: 500 } },
    { name: 'UPI with an exchange: what is left to collect', bill: { payMode: 'UPI', paid: '', exchange: ex }, want: { paid: 500, due: 0 } },
    { name: 'split: always its parts', bill: { payMode: 'Split', splits: { Cash: '100', UPI: '' }, paid: '500' }, customer: cust, want: { paid: 100, due: 400 } },
  ];
  for (const c of cases) {
    const r = checkBill({ lines: [line({ rate: 500 })], ...c.bill, customerId: c.customer ? 'c1' : '' }, { total: 500 }, ctxFor({ customer: c.customer }));
    assert.equal(r.ok, true, c.name);
    assert.deepEqual({ paid: r.pay.paid, due: r.pay.due }, c.want, c.name);
  }
});

test('credit limit: crossed only when the new balance goes above it', () => {
  const c = (balance, creditLimit) => ({ name: 'Ravi', balance, creditLimit });
  assert.deepEqual(creditOverLimit(c(800, 1000), 300), { name: 'Ravi', owes: 1100, limit: 1000 });
  assert.equal(creditOverLimit(c(700, 1000), 300), null, 'exactly at the limit');
  assert.equal(creditOverLimit(c(5000, ''), 300), null, 'no limit set');
  assert.equal(creditOverLimit(c(5000, 1000), 0), null, 'nothing new owed');
  assert.equal(creditOverLimit(null, 300), null);
  const r = checkBill({ lines: [line({ rate: 400 })], payMode: 'Credit', paid: '100', paidTouched: true, customerId: 'c1' }, { total: 400 }, ctxFor({ customer: { ...cust, balance: 800, creditLimit: 1000 } }));
  assert.deepEqual(r.overLimit, { name: 'Ravi Patel', owes: 1100, limit: 1000 });
});

test('the UPI screen asks for a split UPI part or a UPI bill paid now', () => {
  const shop = { upiId: 'shah@upi', shopName: 'Shah Stores' };
  const cases = [
    { name: 'UPI bill', pay: { payMode: 'UPI', paid: 250 }, settings: shop, want: { amount: 250, split: false } },
    { name: 'split with UPI', pay: { payMode: 'Split', paid: 500, splits: [{ mode: 'Cash', amt: 300 }, { mode: 'UPI', amt: 200 }] }, settings: shop, want: { amount: 200, split: true } },
    { name: 'split without UPI', pay: { payMode: 'Split', paid: 500, splits: [{ mode: 'Cash', amt: 300 }, { mode: 'Card', amt: 200 }] }, settings: shop, want: null },
    { name: 'UPI bill with nothing paid now', pay: { payMode: 'UPI', paid: 0 }, settings: shop, want: null },
    { name: 'cash bill', pay: { payMode: 'Cash', paid: 250 }, settings: shop, want: null },
    { name: 'no UPI address', pay: { payMode: 'UPI', paid: 250 }, settings: { upiId: ' ' }, want: null },
    { name: 'switched off', pay: { payMode: 'UPI', paid: 250 }, settings: { ...shop, upiAsk: false }, want: null },
  ];
  for (const c of cases) assert.deepEqual(upiToCollect(c.pay, c.settings), c.want, c.name);
  // A UPI bill exchanged against a credit note is saved as a split: the UPI part is what the screen asks.
  const ex = checkBill(
    { lines: [line({ rate: 500 })], payMode: 'UPI', paid: '300', exchange: { id: 'r1', cn: 'CN/25-26/0001', amt: 200 } },
    { total: 500 },
    ctxFor({ settings: shop }),
  );
  assert.deepEqual(ex.upi, { amount: 300, split: true });
});
