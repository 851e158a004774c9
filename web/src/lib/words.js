// The amount in words printed on invoices, in the Indian system of numbering
// (thousand, lakh, crore): 1,23,45,678.50 reads "Rupees One Crore Twenty Three
// Lakh Forty Five Thousand Six Hundred Seventy Eight and Fifty Paise Only".

import { num, r2 } from './money.js';

const ONES = ['', 'One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight', 'Nine', 'Ten', 'Eleven',
  'Twelve', 'Thirteen', 'Fourteen', 'Fifteen', 'Sixteen', 'Seventeen', 'Eighteen', 'Nineteen'];
const TENS = ['', '', 'Twenty', 'Thirty', 'Forty', 'Fifty', 'Sixty', 'Seventy', 'Eighty', 'Ninety'];

/** 0-99 in words; empty for 0. */
function twoDigits(n) {
  if (n < 20) return ONES[n];
  const unit = ONES[n % 10];
  return TENS[Math.floor(n / 10)] + (unit ? ` ${unit}` : '');
}

/** A whole number in words, Indian grouping; empty for 0. */
function wholeWords(n) {
  const parts = [];
  const crore = Math.floor(n / 10000000);
  const lakh = Math.floor((n % 10000000) / 100000);
  const thousand = Math.floor((n % 100000) / 1000);
  const hundred = Math.floor((n % 1000) / 100);
  const rest = n % 100;
  // Above 99 crore the crores are read by the same rule: One Thousand Crore.
  if (crore) parts.push(`${wholeWords(crore)} Crore`);
  if (lakh) parts.push(`${twoDigits(lakh)} Lakh`);
  if (thousand) parts.push(`${twoDigits(thousand)} Thousand`);
  if (hundred) parts.push(`${ONES[hundred]} Hundred`);
  if (rest) parts.push(twoDigits(rest));
  return parts.join(' ');
}

/**
 * @param {unknown} amount  rupees
 * @returns {string}
 */
export function amountInWords(amount) {
  const v = r2(num(amount));
  const a = Math.abs(v);
  const rupees = Math.floor(a);
  const paise = Math.round((a - rupees) * 100);
  let s = `Rupees ${wholeWords(rupees) || 'Zero'}`;
  if (paise) s += ` and ${twoDigits(paise)} Paise`;
  s += ' Only';
  return v < 0 ? `Minus ${s}` : s;
}
