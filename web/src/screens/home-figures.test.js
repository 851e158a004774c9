import { test } from 'node:test';
import assert from 'node:assert/strict';
import { salesCard, cashCard, collectCard, payCard, myBillsCard, lowStock, lateCustomers, DAY_MS } from './home-figures.js';
import { addUpMoney } from '../lib/day-money.js';

const now = Date.UTC(2025, 11, 16, 6);

test('sales and cash cards compare with yesterday and net each mode', () => {
  const today = addUpMoney({
    invoices: [{ total: 700, paid: 700, payMode: 'Cash' }, { total: 300, paid: 300, payMode: 'UPI' }, { total: 50, paid: 50, payMode: 'Cash', status: 'cancelled' }],
    expenses: [{ amount: 100, mode: 'Cash' }],
    returns: [{ total: 20, refundKind: 'UPI' }],
  });
  const yesterday = addUpMoney({ invoices: [{ total: 1250, paid: 1250, payMode: 'Card' }] });
  assert.deepEqual(salesCard(today, yesterday), { bills: 2, total: 1000, diff: -250 });
  assert.deepEqual(cashCard(today), { cash: 600, upi: 280, card: 0 });
});

test('dues: positive balances only, late after 30 days', () => {
  const customers = [
    { name: 'A', balance: 500, balanceSince: now - 31 * DAY_MS },
    { name: 'B', balance: 200.5, balanceSince: now - 29 * DAY_MS },
    { name: 'C', balance: -100, balanceSince: now - 90 * DAY_MS },
    { name: 'D', balance: 0 },
    { name: 'E', balance: 50, balanceSince: now - 60 * DAY_MS },
  ];
  assert.deepEqual(collectCard(customers, now), { total: 750.5, count: 3, late: 2 });
  assert.deepEqual(lateCustomers(customers, now).map((c) => c.name), ['E', 'A']);
  assert.deepEqual(payCard([{ balance: 1000 }, { balance: -50 }, {}]), { total: 1000, count: 1 });
});

test('my bills count only my live bills', () => {
  const invs = [
    { total: 100, by: { id: 'u1' } },
    { total: 40, by: { id: 'u1' }, status: 'cancelled' },
    { total: 70, by: { id: 'u2' } },
    { total: 5, by: null },
  ];
  assert.deepEqual(myBillsCard(invs, 'u1'), { count: 1, total: 100 });
});

test('low stock needs a level, a kept stock and an active product', () => {
  const products = [
    { name: 'at level', stock: 5, minStock: 5 },
    { name: 'below', stock: 0, minStock: 2 },
    { name: 'above', stock: 6, minStock: 5 },
    { name: 'no level', stock: 0, minStock: 0 },
    { name: 'service', stock: 0, minStock: 3, trackStock: false },
    { name: 'hidden', stock: 0, minStock: 3, active: false },
    { name: 'negative', stock: -2, minStock: 1 },
  ];
  assert.deepEqual(lowStock(products).map((p) => p.name), ['at level', 'below', 'negative']);
});
