// Quick-add buttons: up to 12 favourite products (settings `favs`) one tap
// away, and the dialog owners and managers pick them in.

import { esc } from '../../lib/text.js';
import { money } from '../../lib/money.js';
import { priceFor } from '../../lib/pricing.js';
import { modal } from '../../core/modal.js';
import { toast } from '../../core/toast.js';
import { S } from '../../core/state.js';

export const MAX_FAVS = 12;
const EDITOR_ROWS = 200;

/**
 * The favourite products, in the shop's order, hidden and deleted ones skipped.
 * @param {unknown} favs  settings `favs`
 * @param {(id: string) => any} productOf
 */
export function favProducts(favs, productOf) {
  const out = [];
  for (const id of Array.isArray(favs) ? favs : []) {
    const p = productOf(id);
    if (p && p.active !== false) out.push(p);
    if (out.length === MAX_FAVS) break;
  }
  return out;
}

/** A price on a button: whole rupees lose their ".00". */
export const shortMoney = (n) => money(n).replace(/\.00$/, '');

/** @param {{items: Record<string, any>[], mode: 'retail'|'wholesale', canEdit: boolean}} m */
export function quickHtml(m) {
  const items = m.items
    .map((p) => `<button type="button" class="btn quick" data-act="quick" data-pid="${esc(p.id)}"><span data-notr>${esc(p.name)}</span><b>${esc(shortMoney(priceFor(p, m.mode)))}</b></button>`)
    .join('');
  const edit = m.canEdit ? `<button type="button" class="btn small ghost" data-act="quick-edit" title="Choose quick-add items">${m.items.length ? '✎' : '+ Quick-add items'}</button>` : '';
  return items + edit;
}

/**
 * The editor's list: picked products first (in their order), then the rest
 * by name, those matching the search, at most 200.
 * @param {Record<string, any>[]} products  ordered by name
 * @param {string[]} picked
 * @param {string} query
 */
export function editorList(products, picked, query) {
  const q = String(query || '').trim().toLowerCase();
  const match = (p) => !q || String(p.name ?? '').toLowerCase().includes(q);
  const byId = new Map((products || []).map((p) => [String(p.id), p]));
  const out = [];
  for (const id of picked) {
    const p = byId.get(id);
    if (p && match(p)) out.push(p);
  }
  const chosen = new Set(picked);
  for (const p of products || []) {
    if (out.length >= EDITOR_ROWS) break;
    if (p.active === false || chosen.has(String(p.id)) || !match(p)) continue;
    out.push(p);
  }
  return out.slice(0, EDITOR_ROWS);
}

/**
 * Opens the editor. `save` stores the list; it answers an error message or "".
 * @param {{products: Record<string, any>[], favs: string[], save: (ids: string[]) => Promise<string>}} o
 */
export function openQuickEditor(o) {
  let picked = o.favs.filter((id) => o.products.some((p) => String(p.id) === id)).slice(0, MAX_FAVS);
  modal({
    title: 'Quick-add items',
    wide: true,
    body: `<input class="jump-input" data-q type="search" placeholder="Search products" aria-label="Search products" autocomplete="off">
<p class="hint" data-count></p><ul class="fav-list" data-list></ul>`,
    foot: `<button type="button" class="btn ghost" data-act="cancel">Cancel</button><button type="button" class="btn primary" data-act="ok">Save</button>`,
    onMount(el, close) {
      const q = /** @type {HTMLInputElement} */ (el.querySelector('[data-q]'));
      const list = /** @type {HTMLElement} */ (el.querySelector('[data-list]'));
      const count = /** @type {HTMLElement} */ (el.querySelector('[data-count]'));
      const draw = () => {
        count.textContent = `${picked.length} of ${MAX_FAVS} picked`;
        list.innerHTML = editorList(o.products, picked, q.value)
          .map((p) => {
            const id = String(p.id);
            return `<li><label class="radio"><input type="checkbox" data-pid="${esc(id)}"${picked.includes(id) ? ' checked' : ''}><span data-notr>${esc(p.name)}</span></label></li>`;
          })
          .join('');
      };
      q.addEventListener('input', draw);
      list.addEventListener('change', (e) => {
        const box = /** @type {HTMLInputElement} */ (e.target);
        const id = box.dataset.pid;
        if (!id) return;
        if (box.checked) {
          if (picked.length >= MAX_FAVS) {
            box.checked = false;
            toast(`Up to ${MAX_FAVS} quick-add items`, true);
            return;
          }
          picked = [...picked, id];
        } else picked = picked.filter((x) => x !== id);
        count.textContent = `${picked.length} of ${MAX_FAVS} picked`;
      });
      el.querySelector('[data-act=cancel]').addEventListener('click', close);
      el.querySelector('[data-act=ok]').addEventListener('click', async () => {
        const err = await o.save(picked);
        if (err) {
          toast(err, true);
          return;
        }
        toast('Quick-add items saved');
        close();
      });
      draw();
    },
  });
}

/**
 * Stores the quick-add list in the shop's settings; answers an error message or "".
 * @param {string[]} ids
 */
export async function saveFavs(ids) {
  try {
    await S.store.patch('meta', 'settings', { favs: ids });
  } catch (e) {
    if (!(e && e.status === 404)) return (e && e.message) || String(e);
    try {
      await S.store.put('meta', 'settings', { favs: ids });
    } catch (e2) {
      return (e2 && e2.message) || String(e2);
    }
  }
  return '';
}
