// Who the bill is for: the picker (walk-in first, then customers of the bill's
// type, then the others), what choosing one does to the bill's type, and the
// facts shown below the picker. DOM-free.

import { esc } from '../../lib/text.js';
import { num, money, qfmt } from '../../lib/money.js';
import { stateLabel } from '../../lib/gst.js';

export const WALK_IN_LABEL = 'Walk-in customer';

const isWholesale = (c) => c?.type === 'wholesale';

/** @type {WeakMap<object[], Record<string, any[]>>} */
const groupsCache = new WeakMap();

/**
 * Customers in picker order for a bill type: that type's customers by name,
 * then the others by name.
 * @param {Record<string, any>[]} customers
 * @param {'retail'|'wholesale'} mode
 */
export function pickerOrder(customers, mode) {
  let cached = groupsCache.get(customers);
  if (!cached) {
    cached = {};
    groupsCache.set(customers, cached);
  }
  if (cached[mode]) return cached[mode];
  const byName = (a, b) => String(a.name ?? '').localeCompare(String(b.name ?? ''));
  const mine = [];
  const others = [];
  for (const c of customers || []) {
    if (!c) continue;
    ((mode === 'wholesale') === isWholesale(c) ? mine : others).push(c);
  }
  cached[mode] = [...mine.sort(byName), ...others.sort(byName)];
  return cached[mode];
}

/** A picker entry: name, phone and "(W)" for wholesale customers. */
export function customerLabel(c) {
  return `${c.name ?? ''}${c.phone ? ` · ${c.phone}` : ''}${isWholesale(c) ? ' (W)' : ''}`;
}

/**
 * What choosing a customer does to the bill's type: a wholesale customer
 * switches a retail bill to wholesale (remembered as automatic); a retail
 * customer or walk-in switches an automatically switched bill back.
 * @param {{mode: string, autoMode?: boolean}} bill
 * @param {Record<string, any>|null} customer
 * @returns {{mode: 'retail'|'wholesale', autoMode: boolean, message: string}|null}  null: no change
 */
export function modeForCustomer(bill, customer) {
  if (customer && isWholesale(customer) && bill.mode !== 'wholesale') {
    return { mode: 'wholesale', autoMode: true, message: `Switched to wholesale prices for ${customer.name ?? ''}` };
  }
  if (bill.mode === 'wholesale' && bill.autoMode && !isWholesale(customer)) return { mode: 'retail', autoMode: false, message: '' };
  return null;
}

/**
 * @param {{options: string, customer: Record<string, any>|null, days: number,
 *   points: boolean, canCollect: boolean, canAdd: boolean}} m
 *   options is the picker's option list, made by optionsHtml
 */
export function customerHtml(m) {
  const c = m.customer;
  const facts = [];
  if (c?.gstin) facts.push(`<span>${esc(`GSTIN ${c.gstin}`)}</span>`);
  if (c?.state) facts.push(`<span>${esc(stateLabel(c.state))}</span>`);
  if (c && m.points) facts.push(`<span>${esc(`Points ${qfmt(num(c.points))}`)}</span>`);
  const owes =
    c && num(c.balance) > 0
      ? `<div class="old-bal"><span>${esc(`Old balance ${money(c.balance)} · ${m.days} days`)}</span>${m.canCollect ? '<button type="button" class="btn small" data-act="collect">Collect</button>' : ''}</div>`
      : '';
  return `<div class="cust-row"><label class="field cust-field"><span>Customer</span><select data-f="customer" data-k="customer" data-customer-pick>${m.options}</select></label>${
    m.canAdd ? '<button type="button" class="btn small" data-act="new-customer">+ New</button>' : ''
  }</div>
<div class="cust-facts">${facts.join('')}</div>${owes}`;
}

/** The picker's options; built apart so a long list is made once per change of customers or choice. */
export function optionsHtml(ordered, chosenId) {
  const parts = [`<option value=""${chosenId ? '' : ' selected'}>${WALK_IN_LABEL}</option>`];
  for (const c of ordered) {
    const id = String(c.id);
    parts.push(`<option value="${esc(id)}"${id === chosenId ? ' selected' : ''}>${esc(customerLabel(c))}</option>`);
  }
  return parts.join('');
}
