// Loyalty points on a bill: what redeemed points are worth, how many a
// customer may redeem, and how many a saved bill earns.

import { num, r2 } from './money.js';
import { loyaltyRule } from './settings.js';
import { featOn } from '../core/perms.js';

/** Points count only with the optional feature on and the shop's scheme switched on. */
export function loyaltyOn(settings) {
  return featOn(settings, 'loyalty') && loyaltyRule(settings).on;
}

/**
 * Rupees the bill's typed points are worth.
 * @param {{points?: unknown}} bill
 * @param {Record<string, any>} settings
 */
export function pointsValue(bill, settings) {
  return r2(num(bill?.points) * loyaltyRule(settings).value);
}

/** Whether a customer holds enough points to redeem any (the shop's minimum, 1 when unset). */
export function canRedeem(customer, settings) {
  if (!customer) return false;
  const min = loyaltyRule(settings).min;
  return num(customer.points) >= (min > 0 ? min : 1);
}

/**
 * The points a bill may redeem: typed points cut to whole points, to what the
 * customer holds and to what the bill is worth, so points never pay more than
 * the bill. `total` is the bill's total with `currentValue` (the value of the
 * points now on it) already taken off. When the points were worth more than
 * the bill, the discount was cut to the bill and total + currentValue
 * overstates it; `bare`, the total of the same bill without points, bounds
 * the points then.
 * @param {unknown} typed
 * @param {{customer: Record<string, any>|null, total: number, currentValue: number,
 *          bare?: number, settings: Record<string, any>}} at
 * @returns {number}
 */
export function capPoints(typed, { customer, total, currentValue, bare, settings }) {
  if (!canRedeem(customer, settings)) return 0;
  const value = loyaltyRule(settings).value;
  let n = Math.min(Math.floor(num(typed)), Math.floor(num(customer.points)));
  if (value > 0) {
    n = Math.min(n, Math.floor((num(total) + num(currentValue)) / value + 1e-9));
    if (bare !== undefined) n = Math.min(n, Math.floor(num(bare) / value + 1e-9));
  }
  return Math.max(0, n);
}

/**
 * Points a saved bill earns: one per `per` rupees of its total, only on a
 * bill with a customer and with points on.
 * @param {number} total
 * @param {boolean} hasCustomer
 * @param {Record<string, any>} settings
 */
export function pointsEarned(total, hasCustomer, settings) {
  if (!hasCustomer || !loyaltyOn(settings)) return 0;
  return Math.max(0, Math.floor(num(total) / loyaltyRule(settings).per + 1e-9));
}
