import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cartMessage } from './customer-display.js';

const res = {
  total: 1234.5,
  lines: [
    { name: 'Tea', qty: 2, unit: 'pcs', total: 570 },
    { name: 'Tea', qty: 1, unit: 'pcs', total: 0, free: true },
    { name: 'Dal', qty: 1.25, unit: 'kg', total: 175 },
  ],
};

test('the customer sees the lines, the total and, for UPI bills of a shop with a UPI address, a payment code', () => {
  const shop = { shopName: 'Shah & Sons', upiId: 'shah@upi' };
  const m = cartMessage({ payMode: 'UPI' }, res, shop);
  assert.deepEqual(m, {
    type: 'cart',
    shop: 'Shah & Sons',
    lines: [
      { name: 'Tea', qty: '2 pcs', total: 570 },
      { name: 'Tea (FREE)', qty: '1 pcs', total: 0 },
      { name: 'Dal', qty: '1.25 kg', total: 175 },
    ],
    total: 1234.5,
    payMode: 'UPI',
    upi: 'upi://pay?pa=shah%40upi&pn=Shah%20%26%20Sons&am=1234.50&cu=INR',
  });
  assert.equal(cartMessage({ payMode: 'Cash' }, res, shop).upi, '', 'cash');
  assert.equal(cartMessage({ payMode: 'UPI' }, res, { shopName: 'X', upiId: '' }).upi, '', 'no UPI address');
  assert.equal(cartMessage({ payMode: 'UPI' }, { total: 0, lines: [] }, shop).upi, '', 'nothing to pay');
});
