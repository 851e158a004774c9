// The billing screen's frame and header: pure templates. The parts that
// change with the bill (cart, summary, customer, tiles, quick-add) have
// their own containers and templates, so a change redraws only its part.

import { esc } from '../../lib/text.js';

export const SEARCH_PLACEHOLDER = 'Scan barcode / QR or type item name / code, then Enter  (F2)';

/**
 * @typedef {object} HeadModel
 * @property {string} title
 * @property {'retail'|'wholesale'} mode
 * @property {string} gstNote
 * @property {{label: string}[]} held
 * @property {{list: string[], chosen: string}|null} places
 * @property {boolean} reprint
 * @property {boolean} touch
 */

/** @param {HeadModel} m */
export function headHtml(m) {
  const modeBtn = (mode, label) =>
    `<button type="button" class="seg${m.mode === mode ? ' on' : ''}" data-act="mode" data-mode="${mode}" aria-pressed="${m.mode === mode}">${label}</button>`;
  const held = m.held
    .map((h, i) => `<button type="button" class="btn small held" data-act="resume" data-i="${i}" title="Resume this bill">${esc(h.label)}</button>`)
    .join('');
  const places = m.places
    ? `<label class="place-pick"><span class="sr">Sell from</span><select data-f="place" aria-label="Stock place">${m.places.list
        .map((p) => `<option value="${esc(p)}"${p === m.places.chosen ? ' selected' : ''}>${esc(p)}</option>`)
        .join('')}</select></label>`
    : '';
  return `<div class="head-main"><h1>${esc(m.title)}</h1>
<div class="segs" role="group" aria-label="Bill type">${modeBtn('retail', 'Retail')}${modeBtn('wholesale', 'Wholesale')}</div>
<span class="gst-note">${esc(m.gstNote)}</span></div>
<div class="head-tools">${held}
<button type="button" class="btn small" data-act="display">Customer screen</button>${places}
${m.reprint ? '<button type="button" class="btn small" data-act="reprint">Reprint last bill</button>' : ''}
<button type="button" class="btn small${m.touch ? ' on' : ''}" data-act="touch" aria-pressed="${m.touch}">Touch</button>
<button type="button" class="btn small" data-act="hold">Hold</button>
<button type="button" class="btn small" data-act="clear">Clear</button></div>`;
}

/**
 * @param {{camera: boolean, backdate: string|null, billDisc: string|null}} m
 *   backdate: the bill date when it may be changed; billDisc: the typed bill discount when it may be given
 */
export function shellHtml(m) {
  const date = m.backdate !== null ? `<label class="field"><span>Bill date</span><input type="date" data-f="date" value="${esc(m.backdate)}"></label>` : '';
  const disc =
    m.billDisc !== null
      ? `<label class="field"><span>Bill discount ₹</span><input data-f="billDisc" data-k="billDisc" value="${esc(m.billDisc)}" inputmode="decimal" autocomplete="off"></label>`
      : '';
  return `<section class="bill">
<header class="bill-head" data-part="head"></header>
<div class="bill-cols">
<div class="bill-left">
<div class="search-wrap">
<div class="search-row">
<input class="bill-search" data-bill-search data-scan="own" type="text" placeholder="${esc(SEARCH_PLACEHOLDER)}" autocomplete="off" spellcheck="false" aria-label="Search items" aria-autocomplete="list" aria-controls="bill-suggest">
${m.camera ? `<button type="button" class="btn cam-btn" data-act="camera" title="Scan with the camera" aria-label="Scan with the camera">📷</button><input type="file" accept="image/*" capture="environment" data-camera hidden>` : ''}
</div>
<ul class="suggest" id="bill-suggest" role="listbox" hidden></ul>
</div>
<div class="quick-row" data-part="quick"></div>
<div class="tiles-wrap" data-part="tiles"></div>
<div class="cart-wrap" data-part="cart"></div>
<div class="below-cart"><button type="button" class="link-btn" data-act="item">+ Item not in list</button>
<span class="hint">Tip: type 3* before a scan or an item name to add 3 at once.</span></div>
</div>
<aside class="bill-right">
<div class="cust" data-part="cust"></div>
<div class="bill-extra">${date}${disc}</div>
<div class="summary" data-part="sum"></div>
</aside>
</div>
</section>`;
}

/**
 * @param {{list: {id: string, name: string, code: string, stock: string, out: boolean, price: string}[],
 *   on: number, addLabel: string}} m  addLabel: the "+ Add …" button's text, "" for none
 */
export function suggestHtml(m) {
  const rows = m.list
    .map(
      (s, i) => `<li class="sug${i === m.on ? ' on' : ''}" data-i="${i}" role="option" aria-selected="${i === m.on}">
<span class="sug-name" data-notr>${esc(s.name)}</span><span class="sug-code" data-notr>${esc(s.code)}</span>
<span class="sug-stock${s.out ? ' out' : ''}">${esc(s.stock)}</span><span class="sug-price">${esc(s.price)}</span></li>`,
    )
    .join('');
  const add = m.addLabel ? `<li class="sug-add"><button type="button" class="link-btn" data-act="add-new">${esc(m.addLabel)}</button></li>` : '';
  return rows + add;
}
