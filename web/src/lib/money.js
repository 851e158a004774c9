// Rupee amounts: the one rounding rule every stored amount goes through, reading
// numbers out of forms and documents, and the shop's way of writing money
// (Indian digit grouping: 12,34,567.89).

/**
 * Reads a number out of a form field or a document: commas are dropped, the
 * leading decimal number is taken, and anything that is not finite counts as 0.
 * @param {unknown} v
 * @returns {number}
 */
export function num(v) {
  if (typeof v === 'number') return Number.isFinite(v) ? v : 0;
  const n = parseFloat(String(v).replace(/,/g, ''));
  return Number.isFinite(n) ? n : 0;
}

/**
 * Rounds to paise. The epsilon makes amounts such as 1.005, stored as
 * 1.00499999…, round up the way a person expects; Math.round sends halves
 * towards plus infinity. Text is read with `num` first, so no NaN is ever stored.
 * @param {unknown} n
 * @returns {number}
 */
export function r2(n) {
  const v = typeof n === 'number' ? n : num(n);
  if (!Number.isFinite(v)) return 0;
  // "+ 0" turns -0 into 0, so a refund of nothing never prints as "-0.00".
  return Math.round((v + Number.EPSILON) * 100) / 100 + 0;
}

/** Puts Indian separators into a run of digits: 1234567 → 12,34,567. */
function groupIndian(digits) {
  if (digits.length <= 3) return digits;
  const head = digits.slice(0, -3).replace(/\B(?=(\d{2})+$)/g, ',');
  return `${head},${digits.slice(-3)}`;
}

/** The number part of `money`: r2-rounded, Indian grouping, exactly two decimals. */
export const inr = Object.freeze({
  /**
   * @param {unknown} n
   * @returns {string}
   */
  format(n) {
    const v = r2(n);
    const abs = Math.abs(v);
    if (abs >= 1e21) return String(v); // toFixed switches to exponent form here
    const [whole, paise] = abs.toFixed(2).split('.');
    return `${v < 0 ? '-' : ''}${groupIndian(whole)}.${paise}`;
  },
});

/**
 * "₹" and the amount with two decimals: money(1234567.5) → "₹12,34,567.50".
 * @param {unknown} n
 * @returns {string}
 */
export function money(n) {
  return `₹${inr.format(n)}`;
}

/**
 * "₹" and the amount in whole rupees: money0(1234567.5) → "₹12,34,568".
 * @param {unknown} n
 * @returns {string}
 */
export function money0(n) {
  // r2 first, so a sum such as 2.4999999999 that means 2.50 rounds to 3.
  const v = Math.round(r2(n)) + 0;
  const abs = Math.abs(v);
  if (abs >= 1e21) return `₹${v}`;
  return `₹${v < 0 ? '-' : ''}${groupIndian(String(abs))}`;
}

/**
 * A quantity or rate as a plain number, rounded to two decimals without
 * trailing zeros: 1.50 → "1.5", 2 → "2".
 * @param {unknown} n
 * @returns {string}
 */
export function qfmt(n) {
  return String(r2(n));
}
