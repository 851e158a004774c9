import { test } from 'node:test';
import assert from 'node:assert/strict';
import { addUpMoney, net } from './day-money.js';

test('money of a day per mode', () => {
  const m = addUpMoney({
    invoices: [
      { total: 500, paid: 500, payMode: 'Split', splits: [{ mode: 'Cash', amt: 300 }, { mode: 'UPI', amt: 200 }] },
      { total: 1000, paid: 400, due: 600, payMode: 'Credit' },
      { total: 250, paid: 250, payMode: 'Card' },
      { total: 999, paid: 999, payMode: 'Cash', status: 'cancelled' },
      { total: 80, paid: 0, due: 80, payMode: 'Credit' },
    ],
    payments: [{ amount: 150, mode: 'Cheque' }, { amount: 50, mode: 'Cash' }],
    returns: [{ total: 120, refundKind: 'Cash' }, { total: 70, refundKind: 'Adjust' }, { total: 30, refundKind: 'UPI' }],
    expenses: [{ amount: 40, mode: 'Cash' }, { amount: 500, mode: 'Bank transfer' }],
    supplierPayments: [{ amount: 1000, mode: 'Cheque' }],
    purchases: [{ paid: 200 }, { paid: 0, payMode: 'UPI' }],
    purchaseReturns: [{ total: 60, refundKind: 'Cash' }, { total: 90, refundKind: 'Adjust' }],
  });
  assert.deepEqual(m.by, {
    Cash: { in: 300 + 400 + 50 + 60, out: 120 + 40 + 200 },
    UPI: { in: 200, out: 30 },
    Card: { in: 250, out: 0 },
    Bank: { in: 150, out: 500 + 1000 },
  });
  assert.equal(m.invs.length, 4, 'cancelled bills are not sales');
  assert.equal(m.salesTotal, 1830);
  assert.equal(m.credit, 680);
  assert.equal(net(m, 'Cash'), 450);
  assert.equal(net(m, 'Online'), 0, 'a mode never seen nets to 0');
});
