// The UPI collection screen: before a UPI bill is saved, the customer scans the
// shop's payment QR code and the cashier confirms the money arrived. Nothing
// checks the payment; the cashier's word is the receipt.

import { modal } from '../../core/modal.js';
import { S } from '../../core/state.js';
import { can } from '../../core/access.js';
import { esc } from '../../lib/text.js';
import { money } from '../../lib/money.js';
import { billUpiLink } from '../../lib/upi.js';
import { qr, qrSVG } from '../../lib/qr.js';

const QR_PX = 280;
const QUIET_MODULES = 2;

/**
 * The QR code of a payment address as SVG markup, or "" when it cannot be
 * encoded (an absurdly long shop name).
 * @param {string} link
 */
export function upiQrSvg(link) {
  const code = qr(link, 'M');
  return code.ok ? qrSVG(code, { quiet: QUIET_MODULES, px: QR_PX }) : '';
}

/**
 * Shows "Scan to pay by UPI" for an amount.
 * @param {number} amount
 * @param {Record<string, any>|null} customer  the bill's customer; udhaar is offered only with one
 * @returns {Promise<'paid'|'credit'|null>}  null: back to the bill
 */
export function upiCollect(amount, customer) {
  const settings = S.settings;
  const link = billUpiLink({ upiId: String(settings.upiId ?? '').trim(), shopName: String(settings.shopName ?? '') }, amount);
  const udhaar = !!customer && can('credit.give');
  return new Promise((resolve) => {
    let answer = null;
    modal({
      title: 'Scan to pay by UPI',
      body: `<div class="upi-collect">
<div class="upi-amount">${esc(money(amount))}</div>
<div class="upi-qr" data-upi-link="${esc(link)}">${upiQrSvg(link)}</div>
<div class="upi-id">${esc(settings.upiId)}</div>
<p class="muted">Customer scans with any UPI app (GPay, PhonePe, Paytm, BHIM). Press <b>Payment received</b> only after you see the money in your UPI app or hear the sound box.</p>
</div>`,
      foot: `<button type="button" class="btn ghost" data-act="back">Back to bill</button>
${udhaar ? '<button type="button" class="btn" data-act="credit">Not paid — give udhaar</button>' : ''}
<button type="button" class="btn primary" data-act="paid">Payment received — save bill</button>`,
      onMount(el, close) {
        el.addEventListener('click', (e) => {
          const act = /** @type {HTMLElement} */ (e.target).closest('[data-act]')?.getAttribute('data-act');
          if (!act) return;
          answer = act === 'paid' || act === 'credit' ? act : null;
          close();
        });
        // Enter must not confirm money nobody has seen yet: the safe button takes focus.
        setTimeout(() => /** @type {HTMLElement} */ (el.querySelector('[data-act=back]')).focus(), 0);
      },
      onClose: () => resolve(answer),
    });
  });
}
