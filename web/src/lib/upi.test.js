import { test } from 'node:test';
import assert from 'node:assert/strict';
import { upiLink, billUpiLink } from './upi.js';

test('the UPI collection link: payee, shop name, amount with two decimals, INR and the bill note, all URL-encoded', () => {
  const cases = [
    [{ upiId: 'shop@upi', shopName: 'Shop' }, 123.45, 'upi://pay?pa=shop%40upi&pn=Shop&am=123.45&cu=INR&tn=Bill%20Shop'],
    [{ upiId: 'ramesh.stores@okaxis', shopName: 'Ramesh & Sons' }, 250, 'upi://pay?pa=ramesh.stores%40okaxis&pn=Ramesh%20%26%20Sons&am=250.00&cu=INR&tn=Bill%20Ramesh%20%26%20Sons'],
    [{ upiId: 'a@b', shopName: 'दुकान' }, 0.1 + 0.2, 'upi://pay?pa=a%40b&pn=%E0%A4%A6%E0%A5%81%E0%A4%95%E0%A4%BE%E0%A4%A8&am=0.30&cu=INR&tn=Bill%20%E0%A4%A6%E0%A5%81%E0%A4%95%E0%A4%BE%E0%A4%A8'],
  ];
  for (const [settings, amount, want] of cases) assert.equal(billUpiLink(settings, amount), want);
});

test('upiLink leaves out an amount of 0 and an empty note; a typed amount is read as a number', () => {
  assert.equal(upiLink({ pa: 'shop@upi', pn: 'Shop' }), 'upi://pay?pa=shop%40upi&pn=Shop&cu=INR');
  assert.equal(upiLink({ pa: 'shop@upi', pn: 'Shop', am: '1,250.5', tn: '' }), 'upi://pay?pa=shop%40upi&pn=Shop&am=1250.50&cu=INR');
  assert.equal(upiLink({ pa: 'shop@upi', pn: 'Shop', am: 0 }), 'upi://pay?pa=shop%40upi&pn=Shop&cu=INR');
  assert.equal(upiLink({ pa: 'x@y', pn: 'A?B=C', tn: 'Order #12' }), 'upi://pay?pa=x%40y&pn=A%3FB%3DC&cu=INR&tn=Order%20%2312');
});
