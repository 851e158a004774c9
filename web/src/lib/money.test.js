import { test } from 'node:test';
import assert from 'node:assert/strict';
import { r2, num, money, money0, inr, qfmt } from './money.js';

test('r2 rounds to paise, halves towards plus infinity', () => {
  const cases = [
    [1.005, 1.01], // stored as 1.00499999…: the epsilon lifts it
    [2.675, 2.68],
    [1.004, 1],
    [0.125, 0.13],
    [-0.125, -0.12], // a half goes up, not away from zero
    [-1.005, -1],
    [-1.006, -1.01],
    [0.1 + 0.2, 0.3],
    [999.995, 1000],
    [1234567.891, 1234567.89],
    [42, 42],
  ];
  for (const [input, want] of cases) assert.equal(r2(input), want, `r2(${input})`);
});

test('r2 reads text through num and never yields NaN or -0', () => {
  const cases = [
    ['1,234.567', 1234.57],
    ['  12.5 ', 12.5],
    ['abc', 0],
    ['', 0],
    [null, 0],
    [undefined, 0],
    [NaN, 0],
    [Infinity, 0],
    [{}, 0],
  ];
  for (const [input, want] of cases) assert.equal(r2(input), want, `r2(${JSON.stringify(input)})`);
  assert.ok(Object.is(r2(-0.001), 0), 'a tiny negative rounds to +0');
  assert.ok(Object.is(r2(-0), 0));
});

test('num drops commas, takes the leading number, and 0 for anything else', () => {
  const cases = [
    ['1,234.5', 1234.5],
    ['1,00,000', 100000],
    ['-1,000', -1000],
    ['12abc', 12],
    [' 7.25 ', 7.25],
    ['.5', 0.5],
    ['word', 0],
    ['', 0],
    ['₹100', 0],
    ['Infinity', 0],
    [null, 0],
    [undefined, 0],
    [true, 0],
    [NaN, 0],
    [-Infinity, 0],
    [3.25, 3.25],
  ];
  for (const [input, want] of cases) assert.equal(num(input), want, `num(${JSON.stringify(input)})`);
});

test('money writes rupees with Indian grouping and two decimals', () => {
  const cases = [
    [0, '₹0.00'],
    [5, '₹5.00'],
    [100, '₹100.00'],
    [999.5, '₹999.50'],
    [1000, '₹1,000.00'],
    [99999.99, '₹99,999.99'],
    [100000, '₹1,00,000.00'],
    [1234567.5, '₹12,34,567.50'],
    [12345678.9, '₹1,23,45,678.90'],
    [1000000000, '₹1,00,00,00,000.00'],
    [999.995, '₹1,000.00'], // rounding carries into a new group
    [1.005, '₹1.01'],
    [-1234.5, '₹-1,234.50'],
    [-0.001, '₹0.00'],
    ['2,500', '₹2,500.00'],
    ['junk', '₹0.00'],
  ];
  for (const [input, want] of cases) {
    assert.equal(money(input), want, `money(${input})`);
    assert.equal(inr.format(input), want.slice(1), `inr.format(${input})`);
  }
});

test('money0 writes whole rupees with Indian grouping', () => {
  const cases = [
    [0, '₹0'],
    [0.49, '₹0'],
    [2.5, '₹3'],
    [-2.5, '₹-2'],
    [-0.4, '₹0'],
    [1234567.5, '₹12,34,568'],
    [99999.5, '₹1,00,000'],
    [2.4999999999, '₹3'], // a sum that means 2.50
  ];
  for (const [input, want] of cases) assert.equal(money0(input), want, `money0(${input})`);
});

test('qfmt gives a plain rounded number without trailing zeros', () => {
  const cases = [
    [1.5, '1.5'],
    [2, '2'],
    [2.675, '2.68'],
    [0.1 + 0.2, '0.3'],
    [1234567, '1234567'],
    ['1,000', '1000'],
    [-0.001, '0'],
    [-3.1, '-3.1'],
  ];
  for (const [input, want] of cases) assert.equal(qfmt(input), want, `qfmt(${input})`);
});
