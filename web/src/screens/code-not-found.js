// "Code not found": a scanned or typed code that no product has. It can
// become a new product (the product form, when the products screen provides
// it) or be linked to an existing product as its barcode or an extra one.

import { S } from '../core/state.js';
import { modal } from '../core/modal.js';
import { toast } from '../core/toast.js';
import { can, denied } from '../core/access.js';
import { hasAction, runAction } from '../core/registry.js';
import { esc } from '../lib/text.js';
import { matchProducts } from '../lib/product-search.js';

const LINK_ROWS = 8;

/**
 * What a new product starts with: the code as its barcode when it is 1 to 40
 * printable ASCII characters, else as its name (first 80 characters).
 * @param {string} code
 * @returns {{barcode: string}|{name: string}}
 */
export function newProductSeed(code) {
  const c = String(code ?? '');
  return /^[\x20-\x7e]{1,40}$/.test(c) ? { barcode: c } : { name: c.slice(0, 80) };
}

/**
 * The change that links a code to a product: its barcode when it has none,
 * else one more alternative barcode (never twice).
 * @param {Record<string, any>} product
 * @param {string} code
 * @returns {Record<string, any>|null}  fields to patch; null when it has the code already
 */
export function linkPatch(product, code) {
  if (!String(product.barcode || '').trim()) return { barcode: code };
  const alt = Array.isArray(product.altCodes) ? product.altCodes : [];
  const k = code.toLowerCase();
  if (String(product.barcode).trim().toLowerCase() === k || alt.some((a) => String(a).trim().toLowerCase() === k)) return null;
  return { altCodes: [...alt, code] };
}

/**
 * Opens the dialog.
 * @param {string} code
 * @param {(product: Record<string, any>) => void} after  gets the new or linked product
 */
export function unknownCode(code, after) {
  const mayAdd = can('products.edit') && hasAction('productForm');
  modal({
    title: 'Code not found',
    body: `<p class="confirm-msg">${esc(`No product has the code ${code}.`)}</p>
${mayAdd ? '<button type="button" class="btn primary" data-act="add">+ Add as new product</button>' : ''}
<label class="field link-find"><span>Or link it to a product</span><input type="search" data-find data-scan-into autocomplete="off" placeholder="Search products"></label>
<ul class="link-list" data-list></ul>`,
    onMount(el, close) {
      const find = /** @type {HTMLInputElement} */ (el.querySelector('[data-find]'));
      const list = /** @type {HTMLElement} */ (el.querySelector('[data-list]'));
      let shown = [];
      const draw = () => {
        shown = matchProducts(find.value, S.products).slice(0, LINK_ROWS);
        list.innerHTML = shown
          .map((p, i) => `<li class="link-row"><span data-notr>${esc(p.name)}</span><button type="button" class="btn small" data-link="${i}">Link</button></li>`)
          .join('');
      };
      find.addEventListener('input', draw);
      list.addEventListener('click', async (e) => {
        const b = /** @type {HTMLElement} */ (e.target).closest('[data-link]');
        if (!b) return;
        if (!can('products.edit')) return denied('products.edit');
        const p = shown[Number(b.dataset.link)];
        if (!p) return;
        const patch = linkPatch(p, code);
        try {
          if (patch) await S.store.patch('products', p.id, patch);
        } catch (err) {
          toast(err && err.message ? err.message : String(err), true);
          return;
        }
        toast(`Code linked to ${p.name ?? ''}`);
        close();
        after({ ...p, ...(patch || {}) });
      });
      el.querySelector('[data-act=add]')?.addEventListener('click', () => {
        close();
        runAction('productForm', { ...newProductSeed(code), after });
      });
    },
  });
}
