// Ctrl+K: one search box over screens, items, customers and bills. This module
// owns the dialog's list; the search itself is jump-search.js.

import { S } from '../core/state.js';
import { access, can } from '../core/access.js';
import { visibleScreens, mayOpen } from '../core/nav-rules.js';
import { modal, dialogOpen } from '../core/modal.js';
import { registerAction, runAction } from '../core/registry.js';
import { go } from '../core/shell.js';
import { esc } from '../lib/text.js';
import { money, qfmt, num } from '../lib/money.js';
import { jumpResults } from './jump-search.js';
import { trText } from '../i18n/dom.js';

let open = false;

function rowHtml(r, i, on) {
  const cls = `jump-row${i === on ? ' on' : ''}`;
  if (r.kind === 'screen') return `<li class="${cls}" data-i="${i}" role="option"><span class="jump-kind">Screen</span><span>${esc(r.label)}</span></li>`;
  if (r.kind === 'product') {
    const p = r.item;
    const stock = p.trackStock === false ? '' : ` · <span>${esc(`Stock ${qfmt(num(p.stock))}`)}</span>`;
    return `<li class="${cls}" data-i="${i}" role="option"><span class="jump-kind">Item</span><span data-notr>${esc(p.name)}</span><span class="jump-side">${esc(money(p.retail))}${stock}</span></li>`;
  }
  if (r.kind === 'customer') {
    const c = r.item;
    const owes = num(c.balance) > 0 ? `<span>${esc(`Owes ${money(c.balance)}`)}</span>` : '';
    return `<li class="${cls}" data-i="${i}" role="option"><span class="jump-kind">Customer</span><span data-notr>${esc(c.name)}</span><span class="jump-side">${owes}</span></li>`;
  }
  const b = r.item;
  return `<li class="${cls}" data-i="${i}" role="option"><span class="jump-kind">Bill</span><span data-notr>${esc(b.no)}</span><span class="jump-side" data-notr>${esc(b.customer?.name || '')} · ${esc(money(b.total))}</span></li>`;
}

function choose(r) {
  if (r.kind === 'screen') return go(r.view);
  if (r.kind === 'product') {
    if (can('bill')) {
      go('bill');
      runAction('addToCart', r.item);
    } else {
      go('products');
      runAction('filterProducts', r.item.name);
    }
    return;
  }
  if (r.kind === 'customer') {
    go('customers');
    runAction('openCustomer', r.item.id);
    return;
  }
  go('invoices');
  runAction('openInvoice', r.item.id);
}

export function quickJump() {
  if (open || dialogOpen()) return;
  open = true;
  const mayBills = mayOpen('invoices', access());
  /** @type {any[]|null} */
  let bills = null;
  let results = [];
  let on = 0;
  let seq = 0;
  modal({
    title: 'Go to…',
    body: `<input class="jump-input" type="search" placeholder="Screen, item, customer or bill number" aria-label="Search" autocomplete="off" spellcheck="false">
<ul class="jump-list" role="listbox"></ul>`,
    onClose: () => {
      open = false;
    },
    onMount(el, close) {
      const input = /** @type {HTMLInputElement} */ (el.querySelector('.jump-input'));
      const list = /** @type {HTMLElement} */ (el.querySelector('.jump-list'));
      const draw = () => {
        list.innerHTML = results.length ? results.map((r, i) => rowHtml(r, i, on)).join('') : '<li class="muted">Nothing found</li>';
        list.querySelector('.on')?.scrollIntoView({ block: 'nearest' });
      };
      const search = () => {
        const my = ++seq;
        const text = input.value;
        const run = () => {
          if (my !== seq) return; // a later keystroke has its own answer
          const screens = visibleScreens(access()).map((s) => ({ ...s, alt: trText(s.label) || '' }));
          results = jumpResults(text, { screens, products: S.products, customers: S.customers, bills, mayBills });
          on = 0;
          draw();
        };
        run();
        if (/\d/.test(text) && mayBills && bills === null) {
          S.store.query('invoices', { orderBy: ['createdAt', 'desc'], limit: 400 }).then(
            (list) => {
              bills = list;
              run();
            },
            () => {
              bills = [];
            },
          );
        }
      };
      input.addEventListener('input', search);
      input.addEventListener('keydown', (e) => {
        if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
          e.preventDefault();
          if (!results.length) return;
          on = (on + (e.key === 'ArrowDown' ? 1 : results.length - 1)) % results.length;
          draw();
        } else if (e.key === 'Enter') {
          e.preventDefault();
          const r = results[on];
          if (r) {
            close();
            choose(r);
          }
        }
      });
      list.addEventListener('click', (e) => {
        const li = /** @type {HTMLElement} */ (e.target).closest('[data-i]');
        if (!li) return;
        close();
        choose(results[Number(li.dataset.i)]);
      });
      search();
    },
  });
}

registerAction('quickJump', quickJump);
