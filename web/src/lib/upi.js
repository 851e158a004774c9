// UPI payment addresses ("upi://pay?…") for QR codes that any UPI app scans.

import { num, r2 } from './money.js';

/**
 * A UPI payment address. The amount is written with two decimals and only when
 * above 0; the note only when given. Every value is URL-encoded.
 * @param {{pa: string, pn?: string, am?: unknown, tn?: string}} p
 *   pa payee UPI address, pn payee name, am amount in rupees, tn note
 * @returns {string}
 */
export function upiLink({ pa, pn = '', am, tn = '' }) {
  const enc = (v) => encodeURIComponent(String(v ?? ''));
  let s = `upi://pay?pa=${enc(pa)}&pn=${enc(pn)}`;
  const amount = r2(num(am));
  if (amount > 0) s += `&am=${amount.toFixed(2)}`;
  s += '&cu=INR';
  if (tn) s += `&tn=${enc(tn)}`;
  return s;
}

/**
 * What the UPI collection screen shows as a QR code: the shop as payee, the
 * amount, and "Bill " + shop name as the note.
 * @param {{upiId: string, shopName: string}} settings
 * @param {number} amount
 */
export function billUpiLink(settings, amount) {
  return upiLink({ pa: settings.upiId, pn: settings.shopName, am: amount, tn: `Bill ${settings.shopName}` });
}
