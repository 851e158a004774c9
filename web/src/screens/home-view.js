// Template of the home screen. Pure: a model in, HTML out.

import { esc } from '../lib/text.js';
import { money, qfmt } from '../lib/money.js';
import { dmy } from '../lib/dates.js';

const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;

/**
 * @typedef {object} HomeModel
 * @property {string} hello  greeting by the hour
 * @property {number} now
 * @property {string} firstName  '' in the preview
 * @property {boolean} ownerCards
 * @property {'wait'|'ok'|string} money  'wait' while adding up, 'ok', else the failure text
 * @property {{bills: number, total: number, diff: number}|null} sales
 * @property {{cash: number, upi: number, card: number}|null} cash
 * @property {{total: number, count: number, late: number}} collect
 * @property {{total: number, count: number}} pay
 * @property {{count: number, total: number}|null} mine
 * @property {{view: string, label: string, icon: string}[]} quick
 * @property {{low: any[], late: any[], held: number, lateShown: boolean}} attention
 * @property {boolean} [lists]  false while products, customers and suppliers are still on their way
 */

function card(title, main, sub, cls = '') {
  return `<div class="stat card ${cls}"><div class="stat-title">${esc(title)}</div><div class="stat-main">${main}</div><div class="stat-sub">${sub}</div></div>`;
}

const waiting = '<span class="muted">Adding up…</span>';

function salesSub(s) {
  const bills = `<span>${esc(plural(s.bills, 'bill', 'bills'))}</span>`;
  if (s.diff === 0) return `${bills} · <span>Same as yesterday</span>`;
  const word = s.diff > 0 ? 'more' : 'less';
  return `${bills} · <span class="${s.diff > 0 ? 'up' : 'down'}">${esc(`${money(Math.abs(s.diff))} ${word} than yesterday`)}</span>`;
}

/** @param {HomeModel} m */
function cardsHtml(m) {
  const failed = m.money !== 'wait' && m.money !== 'ok';
  const moneyMain = (v) => (m.money === 'wait' ? waiting : failed ? '<span class="muted">—</span>' : esc(money(v)));
  if (!m.ownerCards) {
    const mine = m.mine;
    return card(
      'My bills today',
      m.money === 'wait' || !mine ? waiting : esc(money(mine.total)),
      mine ? `<span>${esc(plural(mine.count, 'bill', 'bills'))}</span>` : '',
    );
  }
  const sales = m.sales;
  const cash = m.cash;
  return [
    card("Today's sales", moneyMain(sales?.total), sales ? salesSub(sales) : '', 'sales'),
    card('Cash today', moneyMain(cash?.cash), cash ? `<span>${esc(`UPI ${money(cash.upi)}`)}</span> · <span>${esc(`Card ${money(cash.card)}`)}</span>` : '', 'cash'),
    card(
      'To collect',
      m.lists === false ? waiting : esc(money(m.collect.total)),
      `<span>${esc(plural(m.collect.count, 'customer', 'customers'))}</span>${m.collect.late ? ` · <span class="down">${esc(`${m.collect.late} over 30 days`)}</span>` : ''}`,
      'collect',
    ),
    card('To pay suppliers', m.lists === false ? waiting : esc(money(m.pay.total)), `<span>${esc(plural(m.pay.count, 'supplier', 'suppliers'))}</span>`, 'pay'),
  ].join('');
}

/** @param {HomeModel} m */
function attentionHtml(m) {
  const a = m.attention;
  const parts = [];
  if (a.low.length) {
    const items = a.low
      .slice(0, 6)
      .map((p) => `<li><span data-notr>${esc(p.name)}</span> <span class="muted">${esc(`${qfmt(p.stock)} left · low at ${qfmt(p.minStock)}`)}</span></li>`)
      .join('');
    parts.push(`<div class="att"><div class="att-head">⚠️ <span>${esc(plural(a.low.length, 'product at or below low stock', 'products at or below low stock'))}</span></div><ul>${items}</ul>${a.low.length > 6 ? `<div class="muted">${esc(`and ${a.low.length - 6} more`)}</div>` : ''}</div>`);
  }
  if (a.lateShown && a.late.length) {
    const items = a.late
      .slice(0, 6)
      .map((c) => `<li><span data-notr>${esc(c.name)}</span> <b>${esc(money(c.balance))}</b> <span class="muted">${esc(`${c.days} days`)}</span></li>`)
      .join('');
    parts.push(`<div class="att"><div class="att-head">⏳ <span>${esc(plural(a.late.length, 'customer owes for over 30 days', 'customers owe for over 30 days'))}</span></div><ul>${items}</ul>${a.late.length > 6 ? `<div class="muted">${esc(`and ${a.late.length - 6} more`)}</div>` : ''}</div>`);
  }
  if (a.held) {
    parts.push(`<div class="att"><div class="att-head">⏸️ <span>${esc(plural(a.held, 'bill on hold on this counter', 'bills on hold on this counter'))}</span></div></div>`);
  }
  return parts.length ? parts.join('') : '<p class="all-good">✅ <span>All good</span></p>';
}

/** @param {HomeModel} m */
export function homeHtml(m) {
  const quick = m.quick
    .map((q) => `<button type="button" class="quick-btn" data-go="${esc(q.view)}"><span aria-hidden="true">${esc(q.icon)}</span><span>${esc(q.label)}</span></button>`)
    .join('');
  const failed = m.money !== 'wait' && m.money !== 'ok';
  // data-ready tells scripts (and tests) that every figure on the screen is in
  const ready = m.money !== 'wait' && m.lists !== false;
  return `<section class="home" data-ready="${ready}">
<div class="home-top">
<div><div class="home-hello">${esc(`${m.hello} · ${dmy(m.now)}`)}</div>
<h1>${m.firstName ? esc(`Welcome back, ${m.firstName}`) : 'Welcome'}</h1></div>
<button type="button" class="btn primary big" data-go="bill">Start billing · F1</button>
</div>
${failed ? `<p class="form-msg bad">${esc(m.money)}</p>` : ''}
<div class="stats">${cardsHtml(m)}</div>
${quick ? `<h2>Quick start</h2><div class="quick">${quick}</div>` : ''}
<h2>Needs attention</h2>
<div class="attention card">${m.lists === false ? waiting : attentionHtml(m)}</div>
</section>`;
}
