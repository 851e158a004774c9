import { test } from 'node:test';
import assert from 'node:assert/strict';
import { amountInWords } from './words.js';

test('amountInWords reads Indian numbering with rupees and paise', () => {
  const cases = [
    [0, 'Rupees Zero Only'],
    [100000, 'Rupees One Lakh Only'],
    [0.05, 'Rupees Zero and Five Paise Only'],
    [12345678.5, 'Rupees One Crore Twenty Three Lakh Forty Five Thousand Six Hundred Seventy Eight and Fifty Paise Only'],
    [21, 'Rupees Twenty One Only'],
    [19, 'Rupees Nineteen Only'],
    [90, 'Rupees Ninety Only'],
    [101, 'Rupees One Hundred One Only'],
    [1000, 'Rupees One Thousand Only'],
    [110011, 'Rupees One Lakh Ten Thousand Eleven Only'],
    [9999999, 'Rupees Ninety Nine Lakh Ninety Nine Thousand Nine Hundred Ninety Nine Only'],
    [20000000, 'Rupees Two Crore Only'],
    [10000000000, 'Rupees One Thousand Crore Only'],
    [125000000000, 'Rupees Twelve Thousand Five Hundred Crore Only'],
    [1.29, 'Rupees One and Twenty Nine Paise Only'], // 0.29 is 28.999… paise in floating point
    [1.005, 'Rupees One and One Paise Only'], // r2 first
    [0.999, 'Rupees One Only'],
    [-250.75, 'Minus Rupees Two Hundred Fifty and Seventy Five Paise Only'],
    [-0.001, 'Rupees Zero Only'],
    ['1,50,000', 'Rupees One Lakh Fifty Thousand Only'],
  ];
  for (const [amount, want] of cases) assert.equal(amountInWords(amount), want, String(amount));
});
