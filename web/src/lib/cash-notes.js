// Amounts offered as one-tap buttons for the cash a customer hands over.

import { num, r2 } from './money.js';

const STEPS = [10, 50, 100, 500, 2000];

/**
 * The exact total, then the total rounded up to the rupee and to multiples of
 * 10, 50, 100, 500 and 2000, each only when it is more than the total and not
 * already offered; at most five amounts.
 * @param {unknown} total
 * @returns {number[]}
 */
export function cashNotes(total) {
  const t = r2(num(total));
  const out = [t];
  // Rounding up starts from whole rupees, so a total of 133.20 offers 134 first.
  const rupees = Math.ceil(t - 1e-9);
  for (const c of [rupees, ...STEPS.map((s) => Math.ceil(rupees / s) * s)]) {
    if (out.length >= 5) break;
    if (c - t > 0.004 && !out.includes(c)) out.push(c);
  }
  return out;
}
