// Touch tiles: big buttons of products by category for a touch screen
// counter. Pure: which chips, which tiles, and their markup.

import { esc } from '../../lib/text.js';
import { money, num, qfmt } from '../../lib/money.js';
import { priceFor } from '../../lib/pricing.js';

export const QUICK_CHIP = '★ Quick add';
export const OTHER_CHIP = 'Other';
export const MAX_TILES = 60;

const live = (p) => p && p.active !== false;
const categoryOf = (p) => String(p.category || '').trim() || OTHER_CHIP;

/** @type {WeakMap<object[], string[]>} */
const chipCache = new WeakMap();

/**
 * The category chips, sorted, with "★ Quick add" first when there are favourites.
 * @param {Record<string, any>[]} products
 * @param {boolean} hasFavs
 */
export function tileChips(products, hasFavs) {
  let cats = chipCache.get(products);
  if (!cats) {
    cats = [...new Set((products || []).filter(live).map(categoryOf))].sort((a, b) => a.localeCompare(b));
    if (products) chipCache.set(products, cats);
  }
  return hasFavs ? [QUICK_CHIP, ...cats] : cats;
}

/**
 * The tiles of a chip: the favourites in their own order, or the active
 * products of a category by name; at most 60.
 * @param {Record<string, any>[]} products  ordered by name
 * @param {string} chip
 * @param {Record<string, any>[]} favs
 */
export function tileProducts(products, chip, favs) {
  if (chip === QUICK_CHIP) return favs.slice(0, MAX_TILES);
  const out = [];
  for (const p of products || []) {
    if (!live(p) || categoryOf(p) !== chip) continue;
    out.push(p);
    if (out.length === MAX_TILES) break;
  }
  return out;
}

/**
 * @param {{chips: string[], chip: string, tiles: Record<string, any>[], mode: 'retail'|'wholesale',
 *   stockOf: (p: any) => number}} m
 */
export function tilesHtml(m) {
  if (!m.chips.length) return '<div class="tiles-empty muted">No products yet.</div>';
  const chips = m.chips
    .map((c) => `<button type="button" class="chip${c === m.chip ? ' on' : ''}" data-act="chip" data-chip="${esc(c)}" aria-pressed="${c === m.chip}">${esc(c)}</button>`)
    .join('');
  const tiles = m.tiles
    .map((p) => {
      const tracked = p.trackStock !== false;
      const stock = m.stockOf(p);
      const out = tracked && stock <= 0;
      return `<button type="button" class="tile${out ? ' out' : ''}" data-act="tile" data-pid="${esc(p.id)}">
<span class="tile-name" data-notr>${esc(p.name)}</span><span class="tile-price">${esc(money(priceFor(p, m.mode)).replace(/\.00$/, ''))}</span>${
        tracked ? `<span class="tile-stock">${esc(out ? 'Out of stock' : `Stock ${qfmt(num(stock))}`)}</span>` : ''
      }</button>`;
    })
    .join('');
  return `<div class="chips" role="group" aria-label="Categories">${chips}</div><div class="tiles">${tiles}</div>`;
}
