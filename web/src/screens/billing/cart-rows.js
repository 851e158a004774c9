// The cart table: one row per line with its unit, notes and fields. Pure
// templates from the model the screen builds; every value escaped.

import { esc } from '../../lib/text.js';
import { inr } from '../../lib/money.js';

/**
 * @typedef {object} RowModel
 * @property {number} i
 * @property {string} name
 * @property {boolean} free
 * @property {string} unit
 * @property {{name: string, factor: number}[]} units   more than one: a unit picker
 * @property {number} factor
 * @property {string} hsn
 * @property {string} challan
 * @property {string} stock      stock warning
 * @property {string} last       last rate note
 * @property {string} qty
 * @property {string} rate
 * @property {string} disc
 * @property {string} auto       automatic offer percent ("" when none)
 * @property {string} gst
 * @property {number} amount
 * @property {boolean} qtyLocked
 * @property {boolean} rateLocked
 */

const field = (key, i, value, locked, extra = '') =>
  `<input class="cell-in ${key}" data-f="${key}" data-i="${i}" data-k="${key}:${i}" value="${esc(value)}" inputmode="decimal" autocomplete="off"${locked ? ' readonly tabindex="-1"' : ''}${extra} aria-label="${esc(key)}">`;

function unitCell(r) {
  if (r.units.length < 2 || r.free) return `<span class="unit">${esc(r.unit)}</span>`;
  const opts = r.units.map((u) => `<option value="${esc(u.factor)}"${u.factor === r.factor ? ' selected' : ''}>${esc(u.name)}</option>`).join('');
  return `<select class="unit-pick" data-f="unit" data-i="${r.i}" data-k="unit:${r.i}" aria-label="Unit">${opts}</select>`;
}

/** @param {RowModel} r */
export function rowHtml(r) {
  const notes = [
    r.hsn ? `<span class="tag">${esc(`HSN ${r.hsn}`)}</span>` : '',
    r.challan ? `<span class="tag challan">${esc(`Challan ${r.challan}`)}</span>` : '',
    `<span class="warn" data-warn="${r.i}">${esc(r.stock)}</span>`,
    r.last ? `<span class="last">${esc(r.last)}</span>` : '',
  ].join('');
  const disc = field('disc', r.i, r.disc, r.rateLocked, r.auto ? ` placeholder="${esc(`${r.auto} auto`)}"` : '');
  return `<tr class="line${r.free ? ' free' : ''}" data-row="${r.i}">
<td class="n">${r.i + 1}</td>
<td class="item"><div class="item-name"><span data-notr>${esc(r.name)}</span>${r.free ? ' <b class="free-tag">FREE</b>' : ''}</div><div class="item-notes">${unitCell(r)}${notes}</div></td>
<td class="q">${field('qty', r.i, r.qty, r.qtyLocked)}</td>
<td class="r">${field('rate', r.i, r.rate, r.rateLocked)}</td>
<td class="d">${disc}</td>
<td class="g">${esc(r.gst)}%</td>
<td class="amt" data-amt="${r.i}">${esc(inr.format(r.amount))}</td>
<td class="x">${r.free ? '' : `<button type="button" class="del" data-act="remove" data-i="${r.i}" title="Remove" aria-label="Remove">×</button>`}</td>
</tr>`;
}

/**
 * The whole cart from the rows' markup (rowHtml of each line), so a screen
 * that keeps the rows can compare them and replace only those that changed.
 * @param {string[]} rows
 */
export function cartHtml(rows) {
  if (!rows.length) return '<div class="cart-empty">Scan or search an item to start the bill.</div>';
  return `<table class="cart">
<colgroup><col class="c-n"><col class="c-item"><col class="c-q"><col class="c-r"><col class="c-d"><col class="c-g"><col class="c-amt"><col class="c-x"></colgroup>
<thead><tr><th>#</th><th>Item</th><th>Qty</th><th>Rate</th><th>Disc %</th><th>GST</th><th class="num">Amount</th><th></th></tr></thead>
<tbody>${rows.join('')}</tbody>
</table>`;
}
