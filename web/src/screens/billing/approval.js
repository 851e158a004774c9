// An owner's or manager's PIN allowing something the person billing may not
// do alone (a discount above the shop's limit). The server checks the PIN;
// the page only learns the approver's name.

import { S } from '../../core/state.js';
import { api } from '../../core/api.js';
import { modal } from '../../core/modal.js';
import { esc } from '../../lib/text.js';

/** Owners and managers who may allow it: active ones, by name. */
export function approvers(users) {
  return (users || [])
    .filter((u) => u && (u.role === 'owner' || u.role === 'manager') && u.active !== false)
    .sort((a, b) => String(a.name ?? '').localeCompare(String(b.name ?? '')));
}

/**
 * Asks for an owner's or manager's PIN.
 * @param {string} reason  shown to both people
 * @returns {Promise<string|null>} the approving person's name; null when the dialog was closed
 */
export function askApproval(reason) {
  return new Promise((resolve) => {
    let answer = null;
    const people = approvers(S.users);
    const options = people.map((u) => `<option value="${esc(u.id)}">${esc(u.name)}${u.role === 'owner' ? '' : ' (manager)'}</option>`).join('');
    modal({
      title: 'Permission needed',
      body: `<p class="confirm-msg">${esc(reason)}</p>
<label class="field"><span>Who allows it</span><select data-who>${options}</select></label>
<label class="field"><span>Their PIN</span><input type="password" data-pin inputmode="numeric" maxlength="8" autocomplete="off"></label>
<p class="form-msg bad" data-msg></p>`,
      foot: `<button type="button" class="btn ghost" data-act="cancel">Cancel</button><button type="button" class="btn primary" data-act="allow">Allow</button>`,
      onMount(el, close) {
        const who = /** @type {HTMLSelectElement} */ (el.querySelector('[data-who]'));
        const pin = /** @type {HTMLInputElement} */ (el.querySelector('[data-pin]'));
        const msg = /** @type {HTMLElement} */ (el.querySelector('[data-msg]'));
        const allow = /** @type {HTMLButtonElement} */ (el.querySelector('[data-act=allow]'));
        let busy = false;
        const submit = async () => {
          if (busy) return;
          busy = true;
          allow.disabled = true;
          try {
            const r = await api('pin-check', { id: who.value, pin: pin.value.replace(/\D/g, '') });
            answer = String(r?.name ?? '');
            close();
          } catch (e) {
            msg.textContent = (e && e.message) || 'Wrong PIN';
            pin.value = '';
            pin.focus();
          } finally {
            busy = false;
            allow.disabled = false;
          }
        };
        pin.addEventListener('input', () => {
          pin.value = pin.value.replace(/\D/g, '').slice(0, 8);
        });
        pin.addEventListener('keydown', (e) => {
          if (e.key === 'Enter') {
            e.preventDefault();
            submit();
          }
        });
        allow.addEventListener('click', submit);
        el.querySelector('[data-act=cancel]').addEventListener('click', close);
        // The picker takes focus first as the first field; the PIN is what is typed.
        setTimeout(() => pin.focus(), 0);
      },
      onClose: () => resolve(answer),
    });
  });
}
