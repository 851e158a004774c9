// The bill's search box: a leading quantity ("3*" before a name or a scan)
// and the suggestions shown while typing. It runs on every keystroke over
// every product of the shop, so each product's searchable text is lowered
// once per product list, and only the best 12 are kept while walking.

/** Suggestions shown at most. */
export const MAX_SUGGESTIONS = 12;

const LEADING = /^\s*(\d+(?:\.\d+)?|\.\d+)\s*\*\s*(.*)$/s;

/**
 * Splits "3*tea" or "2 * 8901234567890" into the quantity and the rest; text
 * without a leading quantity (or with one of 0) counts 1.
 * @param {string} text
 * @returns {{qty: number, rest: string, given: boolean}}  rest is trimmed
 */
export function leadingQty(text) {
  const s = String(text ?? '');
  const m = LEADING.exec(s);
  if (m) {
    const q = Number(m[1]);
    if (q > 0) return { qty: q, rest: m[2].trim(), given: true };
  }
  return { qty: 1, rest: s.trim(), given: false };
}

const low = (v) => String(v ?? '').toLowerCase();

/** @type {WeakMap<object[], {p: any, hay: string, name: string, sku: string, barcode: string}[]>} */
const indexes = new WeakMap();

function searchIndex(products) {
  let ix = indexes.get(products);
  if (ix) return ix;
  ix = [];
  for (const p of products || []) {
    if (!p || p.active === false) continue;
    const name = low(p.name);
    const sku = low(p.sku).trim();
    const barcode = low(p.barcode).trim();
    ix.push({ p, hay: `${name}\n${sku}\n${barcode}`, name, sku, barcode });
  }
  if (products) indexes.set(products, ix);
  return ix;
}

/**
 * Builds the search index of a product list ahead of the first keystroke
 * (the page calls it when a new list arrives and the counter is idle).
 * @param {Record<string, any>[]} products
 */
export function warmSearch(products) {
  searchIndex(products);
}

/** Higher score first, then name; the name's own spelling settles equal lower-case names. */
function before(a, b) {
  if (a.score !== b.score) return a.score > b.score;
  if (a.e.name !== b.e.name) return a.e.name < b.e.name;
  return String(a.e.p.name) < String(b.e.p.name);
}

/**
 * Active products whose name, item code and barcode together hold every word
 * of the query, ignoring case. An exact barcode or item code scores 100, a
 * name starting with the query 50; best first, then by name; at most 12.
 * @param {string} text  the query (without a leading quantity)
 * @param {Record<string, any>[]} products
 * @returns {Record<string, any>[]}
 */
export function matchProducts(text, products) {
  const q = low(text).trim();
  if (!q) return [];
  const words = q.split(/\s+/);
  /** @type {{e: any, score: number}[]} */
  const top = [];
  for (const e of searchIndex(products)) {
    let all = true;
    for (const w of words) {
      if (!e.hay.includes(w)) {
        all = false;
        break;
      }
    }
    if (!all) continue;
    const score = q === e.barcode || q === e.sku ? 100 : e.name.startsWith(q) ? 50 : 0;
    const c = { e, score };
    if (top.length === MAX_SUGGESTIONS && !before(c, top[top.length - 1])) continue;
    let i = top.length;
    while (i > 0 && before(c, top[i - 1])) i--;
    top.splice(i, 0, c);
    if (top.length > MAX_SUGGESTIONS) top.pop();
  }
  return top.map((c) => c.e.p);
}
