// The summary beside the cart: totals, exchange, coupon, salesman, points,
// the payment and the save buttons. A pure template over the model the
// screen builds.

import { esc } from '../../lib/text.js';
import { money, qfmt } from '../../lib/money.js';

/**
 * @typedef {object} SummaryModel
 * @property {number} count
 * @property {number} qty
 * @property {number} gross
 * @property {number} billDisc
 * @property {{n: number, value: number}|null} points
 * @property {{name: string, amount: number}[]} offers
 * @property {number} taxable
 * @property {boolean} gstOn
 * @property {boolean} igst
 * @property {number} cgst
 * @property {number} sgst
 * @property {number} igstAmt
 * @property {number} roundOff
 * @property {number} total
 * @property {{cn: string, credit: number, collect: number, back: number}|null} exchange
 * @property {{value: string, err: string, off: number}|null} coupon
 * @property {{value: string, options: {id: string, name: string}[]}|null} salesman
 * @property {{value: string, held: number}|null} pointsField
 * @property {string[]} modes
 * @property {string} payMode
 * @property {{parts: {mode: string, value: string}[], sum: number, over: boolean}|null} split
 * @property {string} receivedLabel
 * @property {string} received
 * @property {{change: number, due: number}} box
 * @property {number[]} notes
 * @property {boolean} udhaarHint
 * @property {boolean} saving
 * @property {boolean} empty
 * @property {string} quoteLabel      "" hides it
 * @property {boolean} challan
 */

const row = (label, value, cls = '') => `<div class="sum-row${cls ? ` ${cls}` : ''}"><span>${esc(label)}</span><b>${esc(value)}</b></div>`;

const minus = (n) => `− ${money(n)}`;

function totalsHtml(m) {
  const out = [row(`${m.count} ${m.count === 1 ? 'item' : 'items'} · qty ${qfmt(m.qty)}`, money(m.gross), 'muted-row')];
  if (m.billDisc > 0) out.push(row('Bill discount', minus(m.billDisc)));
  if (m.points) out.push(row(`Points used (${m.points.n})`, minus(m.points.value)));
  for (const o of m.offers) out.push(row(o.name, o.amount > 0 ? minus(o.amount) : '', 'offer'));
  out.push(row('Taxable value', money(m.taxable)));
  if (m.gstOn) {
    if (m.igst) out.push(row('IGST', money(m.igstAmt)));
    else out.push(row('CGST', money(m.cgst)), row('SGST', money(m.sgst)));
  }
  if (m.roundOff !== 0) out.push(row('Round off', `${m.roundOff > 0 ? '+ ' : '− '}${money(Math.abs(m.roundOff))}`));
  out.push(`<div class="sum-total"><span>Total</span><b data-total>${esc(money(m.total))}</b></div>`);
  if (m.exchange) {
    const x = m.exchange;
    out.push(row(`Exchange: ${x.cn} returned`, minus(x.credit), 'exchange'));
    out.push(x.back > 0 ? row('Give back to customer', money(x.back), 'big') : row('To collect now', money(x.collect), 'big'));
    out.push('<button type="button" class="link-btn" data-act="remove-exchange">Remove exchange</button>');
  }
  return out.join('');
}

function extrasHtml(m) {
  const out = [];
  if (m.coupon) {
    const c = m.coupon;
    const note = c.err ? `<span class="bad-note">${esc(c.err)}</span>` : c.off > 0 ? `<span class="good-note">${esc(`Saves ${money(c.off)}`)}</span>` : '';
    out.push(`<label class="sum-field"><span>Coupon</span><input data-f="coupon" data-k="coupon" value="${esc(c.value)}" autocomplete="off" spellcheck="false"></label>${note}`);
  }
  if (m.salesman) {
    const opts = [`<option value="">—</option>`, ...m.salesman.options.map((u) => `<option value="${esc(u.id)}"${u.id === m.salesman.value ? ' selected' : ''}>${esc(u.name)}</option>`)].join('');
    out.push(`<label class="sum-field"><span>Salesman</span><select data-f="salesman" data-k="salesman">${opts}</select></label>`);
  }
  if (m.pointsField) {
    out.push(`<label class="sum-field"><span>${esc(`Redeem points (has ${qfmt(m.pointsField.held)})`)}</span><input data-f="points" data-k="points" value="${esc(m.pointsField.value)}" inputmode="numeric" autocomplete="off"></label>`);
  }
  return out.join('');
}

function payHtml(m) {
  const modes = m.modes
    .map((md) => `<button type="button" class="pay-btn${md === m.payMode ? ' on' : ''}" data-act="pay" data-mode="${esc(md)}" aria-pressed="${md === m.payMode}">${esc(md)}</button>`)
    .join('');
  const out = [`<div class="pay-modes" role="group" aria-label="Payment">${modes}</div>`];
  if (m.split) {
    const parts = m.split.parts
      .map((p) => `<label class="sum-field split"><span>${esc(p.mode)} ₹</span><input data-f="split" data-mode="${esc(p.mode)}" data-k="split:${esc(p.mode)}" value="${esc(p.value)}" inputmode="decimal" autocomplete="off"></label>`)
      .join('');
    out.push(`<div class="splits">${parts}</div>`);
    out.push(`<div class="recv-row"><div class="sum-field"><span>Received ₹</span><b class="recv-sum">${esc(money(m.split.sum))}</b></div>${m.split.over ? '<div class="pay-box bad">More than the total</div>' : boxHtml(m.box)}</div>`);
  } else {
    out.push(`<div class="recv-row"><label class="sum-field"><span>${esc(m.receivedLabel)}</span><input data-f="paid" data-k="paid" data-received value="${esc(m.received)}" inputmode="decimal" autocomplete="off"></label>${boxHtml(m.box)}</div>`);
  }
  if (m.notes.length) {
    out.push(`<div class="notes">${m.notes.map((n) => `<button type="button" class="btn small note" data-act="note" data-amt="${esc(n)}">${esc(money(n).replace(/\.00$/, ''))}</button>`).join('')}</div>`);
  }
  if (m.udhaarHint) out.push('<p class="hint warn-hint">Pick a customer to keep an unpaid balance (udhaar).</p>');
  return out.join('');
}

function boxHtml(box) {
  if (box.change > 0) return `<div class="pay-box change"><span>Return change</span><b>${esc(money(box.change))}</b></div>`;
  if (box.due > 0) return `<div class="pay-box due"><span>Balance due</span><b>${esc(money(box.due))}</b></div>`;
  return '<div class="pay-box"></div>';
}

/** @param {SummaryModel} m */
export function summaryHtml(m) {
  const buttons = [
    `<button type="button" class="btn primary big save-btn" data-act="save"${m.saving || m.empty ? ' disabled' : ''}>${esc(m.saving ? 'Saving…' : 'Save bill  (F9)')}</button>`,
    m.quoteLabel ? `<button type="button" class="btn" data-act="quote"${m.empty ? ' disabled' : ''}>${esc(m.quoteLabel)}</button>` : '',
    m.challan ? `<button type="button" class="btn" data-act="challan"${m.empty ? ' disabled' : ''}>Delivery challan</button>` : '',
  ].join('');
  return `<div class="sum-totals">${totalsHtml(m)}</div>${extrasHtml(m)}${payHtml(m)}<div class="sum-actions">${buttons}</div>`;
}
