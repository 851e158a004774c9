// The bill screen's side of the customer display: the cart as the customer
// sees it, sent over a broadcast channel to the display window
// (screens/display.js), and opening that window.

import { S } from '../../core/state.js';
import { toast } from '../../core/toast.js';
import { DISPLAY_CHANNEL } from '../display.js';
import { num, qfmt } from '../../lib/money.js';
import { upiLink } from '../../lib/upi.js';

const SEND_CART_AFTER_MS = 800;

let channel = null;

function ch() {
  if (channel) return channel;
  if (typeof BroadcastChannel !== 'function') return null;
  try {
    channel = new BroadcastChannel(DISPLAY_CHANNEL);
  } catch {
    channel = null;
  }
  return channel;
}

/** @param {Record<string, any>} message */
export function sendDisplay(message) {
  const c = ch();
  if (!c) return;
  try {
    c.postMessage(message);
  } catch {
    // a display that is gone misses the message; the bill goes on
  }
}

/**
 * What the customer sees of a bill: each line's name (" (FREE)" for free
 * lines), quantity with unit and total; the total and pay mode; and a UPI
 * payment address for the total when the shop has a UPI address and the bill
 * is paid by UPI.
 * @param {Record<string, any>} bill
 * @param {{lines: Record<string, any>[], total: number}} res  the bill's calculation
 * @param {Record<string, any>} settings
 */
export function cartMessage(bill, res, settings) {
  const shop = String(settings.shopName ?? '');
  const total = num(res.total);
  const upiId = String(settings.upiId || '').trim();
  return {
    type: 'cart',
    shop,
    lines: res.lines.map((l) => ({ name: `${l.name ?? ''}${l.free ? ' (FREE)' : ''}`, qty: `${qfmt(l.qty)} ${l.unit || ''}`.trim(), total: num(l.total) })),
    total,
    payMode: bill.payMode || 'Cash',
    upi: upiId && bill.payMode === 'UPI' && total > 0 ? upiLink({ pa: upiId, pn: shop, am: total }) : '',
  };
}

/** Sends the bill on screen to the display. */
export function displayCart(res) {
  sendDisplay(cartMessage(S.bill, res, S.settings));
}

/**
 * Opens the display window on this page's own address, then sends it the cart.
 * @param {() => void} sendCart
 */
export function openDisplay(sendCart) {
  const url = `${location.href.split('#')[0]}#display`;
  let w = null;
  try {
    w = window.open(url, 'zrdisplay', 'width=1000,height=700');
  } catch {
    w = null;
  }
  if (!w) {
    toast('Allow pop-ups to open the customer screen', true);
    return;
  }
  setTimeout(sendCart, SEND_CART_AFTER_MS);
}
