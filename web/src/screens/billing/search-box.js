// The bill's search box: suggestions while typing, arrow keys round the list,
// Escape, and what Enter does (a code, the highlighted suggestion, "Code not
// found", or showing the suggestions). This module owns the box and its list.

import { S } from '../../core/state.js';
import { can } from '../../core/access.js';
import { hasAction } from '../../core/registry.js';
import { leadingQty, matchProducts } from '../../lib/product-search.js';
import { priceFor } from '../../lib/pricing.js';
import { money, num, qfmt } from '../../lib/money.js';
import { suggestHtml } from './bill-view.js';

const HIDE_AFTER_BLUR_MS = 150;
const ADD_LABEL_MAX = 30;

/**
 * @typedef {object} SearchHooks
 * @property {() => void} emptyEnter                       Enter on an empty box
 * @property {(code: string, qty: number) => boolean} addCode  true when the code was known
 * @property {(product: any, qty: number) => void} addProduct
 * @property {(code: string, qty: number) => void} unknown  a code no loaded product has: asked further, else "Code not found"
 * @property {(query: string) => void} addNew              "+ Add … as new product"
 * @property {(p: any) => number} stockOf
 */

/**
 * @param {HTMLInputElement} input
 * @param {HTMLElement} list
 * @param {SearchHooks} hooks
 */
export function wireSearch(input, list, hooks) {
  /** @type {any[]} */
  let found = [];
  let on = 0;
  let query = '';
  let hideTimer = null;

  const hide = () => {
    list.hidden = true;
    list.innerHTML = '';
    input.setAttribute('aria-expanded', 'false');
  };

  const draw = () => {
    const addLabel = !found.length && query && can('products.edit') && hasAction('productForm') ? `+ Add “${query.slice(0, ADD_LABEL_MAX)}” as new product` : '';
    if (!found.length && !addLabel) return hide();
    const mode = S.bill.mode;
    list.innerHTML = suggestHtml({
      list: found.map((p) => {
        const tracked = p.trackStock !== false;
        const stock = hooks.stockOf(p);
        return {
          id: p.id,
          name: p.name ?? '',
          code: p.sku || p.barcode || '',
          stock: tracked ? `Stock ${qfmt(num(stock))}` : '',
          out: tracked && stock <= 0,
          price: money(priceFor(p, mode)),
        };
      }),
      on,
      addLabel,
    });
    list.hidden = false;
    input.setAttribute('aria-expanded', 'true');
  };

  const search = () => {
    query = leadingQty(input.value).rest;
    found = matchProducts(query, S.products);
    on = 0;
    draw();
  };

  const done = () => {
    input.value = '';
    query = '';
    found = [];
    hide();
    input.focus();
  };

  function enter() {
    const { qty, rest } = leadingQty(input.value);
    if (!input.value.trim()) return hooks.emptyEnter();
    if (rest && hooks.addCode(rest, qty)) return done();
    // The list shown belongs to this text unless the text changed without an input event.
    if (leadingQty(input.value).rest !== query) search();
    const pick = found[on];
    if (pick) {
      hooks.addProduct(pick, qty);
      return done();
    }
    if (rest && !/\s/.test(rest) && rest.length >= 4) {
      const code = rest;
      done();
      return hooks.unknown(code, qty);
    }
    search();
  }

  input.addEventListener('input', search);
  input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter') {
      e.preventDefault();
      enter();
    } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      if (!found.length) return;
      e.preventDefault();
      on = (on + (e.key === 'ArrowDown' ? 1 : found.length - 1)) % found.length;
      draw();
      list.querySelector('.on')?.scrollIntoView({ block: 'nearest' });
    } else if (e.key === 'Escape') {
      if (!list.hidden) {
        e.preventDefault();
        hide();
      }
    }
  });
  input.addEventListener('blur', () => {
    clearTimeout(hideTimer);
    hideTimer = setTimeout(hide, HIDE_AFTER_BLUR_MS);
  });
  input.addEventListener('focus', () => clearTimeout(hideTimer));
  // mousedown, not click: the box must not lose focus (and the list) first.
  list.addEventListener('mousedown', (e) => {
    const t = /** @type {HTMLElement} */ (e.target);
    const li = t.closest('[data-i]');
    if (li) {
      e.preventDefault();
      const p = found[Number(/** @type {HTMLElement} */ (li).dataset.i)];
      if (p) hooks.addProduct(p, leadingQty(input.value).qty);
      done();
      return;
    }
    if (t.closest('[data-act=add-new]')) {
      e.preventDefault();
      const q = query;
      done();
      hooks.addNew(q);
    }
  });

  return { hide, refresh: () => (list.hidden ? undefined : draw()) };
}
