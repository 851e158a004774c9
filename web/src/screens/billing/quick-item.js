// An item for this bill only (`quickItem`): typed by a person who may set
// rates, added as a line without a product.

import { can, denied } from '../../core/access.js';
import { modal } from '../../core/modal.js';
import { num, r2 } from '../../lib/money.js';
import { GST_RATES, DEFAULT_GST, DEFAULT_UNIT } from '../../lib/gst.js';

/**
 * The "+ Item not in list" dialog: name, quantity, rate and GST rate of an
 * item sold once, never saved as a product and without stock.
 * @param {(line: Record<string, any>) => void} add  gets the cart line
 */
export function quickItem(add) {
  if (!can('bill.rate')) return denied('bill.rate');
  const rates = GST_RATES.map((g) => `<option value="${g}"${g === DEFAULT_GST ? ' selected' : ''}>${g}%</option>`).join('');
  modal({
    title: 'Item for this bill only',
    body: `<label class="field"><span>Item name</span><input data-q="name" autocomplete="off"></label>
<div class="field-row"><label class="field"><span>Quantity</span><input data-q="qty" value="1" inputmode="decimal"></label>
<label class="field"><span>Rate ₹</span><input data-q="rate" inputmode="decimal"></label>
<label class="field"><span>GST</span><select data-q="gst">${rates}</select></label></div>
<p class="form-msg bad" data-msg></p>`,
    foot: '<button type="button" class="btn ghost" data-act="cancel">Cancel</button><button type="button" class="btn primary" data-act="ok">Add to bill</button>',
    onMount(el, close) {
      const v = (k) => /** @type {HTMLInputElement} */ (el.querySelector(`[data-q=${k}]`)).value;
      const ok = () => {
        const name = v('name').trim();
        if (!name) {
          el.querySelector('[data-msg]').textContent = 'Enter item name';
          return;
        }
        const qty = num(v('qty')) > 0 ? r2(num(v('qty'))) : 1;
        close();
        add({ pid: '', name, hsn: '', unit: DEFAULT_UNIT, factor: 1, gst: num(v('gst')), rate: r2(num(v('rate'))), cost: 0, qty, disc: '', rateEdited: true });
      };
      el.querySelector('[data-act=ok]').addEventListener('click', ok);
      el.querySelector('[data-act=cancel]').addEventListener('click', close);
      el.addEventListener('keydown', (e) => {
        if (e.key === 'Enter' && /** @type {HTMLElement} */ (e.target).tagName === 'INPUT') {
          e.preventDefault();
          ok();
        }
      });
    },
  });
}
