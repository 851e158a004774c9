// The customer display: a second window (opened by the bill screen on this
// page's address with "#display") that shows the customer their bill in large
// type. It hears the bill screen over a broadcast channel and needs no login.

import { esc } from '../lib/text.js';
import { money } from '../lib/money.js';
import { qr, qrSVG } from '../lib/qr.js';

export const DISPLAY_CHANNEL = 'zr-display';
const DONE_MS = 8000;

/** @param {string} shop */
export function welcomeHtml(shop) {
  return `<div class="cd-welcome">${esc(`Welcome to ${shop || 'our shop'}`)}</div><div class="cd-total"><span>TOTAL</span><b>${esc(money(0))}</b></div>`;
}

/** @param {{shop: string, lines: {name: string, qty: string, total: number}[], total: number, payMode: string, upi?: string}} m */
export function cartHtml(m) {
  if (!m.lines || !m.lines.length) return welcomeHtml(m.shop);
  const rows = m.lines
    .map((l) => `<tr><td>${esc(l.name)}</td><td class="num">${esc(l.qty)}</td><td class="num">${esc(money(l.total))}</td></tr>`)
    .join('');
  let pay = `<div class="cd-pay">${esc(m.payMode || '')}</div>`;
  if (m.upi) {
    const code = qr(m.upi, 'M');
    if (code.ok) pay = `<div class="cd-qr">${qrSVG(code, { px: 260 })}<div>Scan to pay by UPI</div></div>`;
  }
  return `<table class="cd-lines">${rows}</table><div class="cd-total"><span>TOTAL</span><b>${esc(money(m.total))}</b></div>${pay}`;
}

/** @param {{total: number, change: number}} m */
export function doneHtml(m) {
  return `<div class="cd-thanks">Thank you! 🙏</div>${m.change > 0 ? `<div class="cd-change">${esc(`Change: ${money(m.change)}`)}</div>` : ''}`;
}

export function runDisplay() {
  document.body.className = 'customer-display';
  const app = /** @type {HTMLElement} */ (document.getElementById('app'));
  app.innerHTML = '<div class="cd"><div class="cd-shop"></div><div class="cd-body"></div></div>';
  const shopEl = /** @type {HTMLElement} */ (app.querySelector('.cd-shop'));
  const body = /** @type {HTMLElement} */ (app.querySelector('.cd-body'));
  document.title = 'Customer screen';
  if (typeof BroadcastChannel !== 'function') {
    body.innerHTML = `<div class="cd-welcome">This browser cannot show the customer screen.</div>`;
    return;
  }
  let shop = '';
  let back = null;
  body.innerHTML = welcomeHtml(shop);
  const ch = new BroadcastChannel(DISPLAY_CHANNEL);
  ch.onmessage = (e) => {
    const m = e.data || {};
    if (typeof m.shop === 'string') {
      shop = m.shop;
      shopEl.textContent = shop;
    }
    if (m.type === 'cart') {
      // The bill screen redraws (and resends its empty new bill) right after a
      // save; the thanks stay until their time is up or the next bill starts.
      if (back !== null && !(m.lines && m.lines.length)) return;
      clearTimeout(back);
      back = null;
      body.innerHTML = cartHtml(m);
    } else if (m.type === 'done') {
      clearTimeout(back);
      body.innerHTML = doneHtml({ total: Number(m.total) || 0, change: Number(m.change) || 0 });
      back = setTimeout(() => {
        back = null;
        body.innerHTML = welcomeHtml(shop);
      }, DONE_MS);
    }
  };
}
