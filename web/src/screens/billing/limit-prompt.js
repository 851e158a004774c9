// "Credit limit crossed": the cashier decides whether this customer may owe
// more than the shop allows them.

import { modal } from '../../core/modal.js';
import { esc } from '../../lib/text.js';
import { money } from '../../lib/money.js';

/**
 * @param {{name: string, owes: number, limit: number}} o  the new balance and the limit
 * @returns {Promise<boolean>} true only through "Save anyway"
 */
export function confirmOverLimit(o) {
  return new Promise((resolve) => {
    let yes = false;
    modal({
      title: 'Credit limit crossed',
      body: `<p class="confirm-msg">${esc(o.name)} will owe <b>${esc(money(o.owes))}</b>, above their limit of ${esc(money(o.limit))}. Save anyway?</p>`,
      foot: `<button type="button" class="btn ghost" data-act="no">Cancel</button>
<button type="button" class="btn danger" data-act="ok">Save anyway</button>`,
      onMount(el, close) {
        el.querySelector('[data-act=no]').addEventListener('click', close);
        const ok = /** @type {HTMLElement} */ (el.querySelector('[data-act=ok]'));
        ok.addEventListener('click', () => {
          yes = true;
          close();
        });
        setTimeout(() => ok.focus(), 0);
      },
      onClose: () => resolve(yes),
    });
  });
}
