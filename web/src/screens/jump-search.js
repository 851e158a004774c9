// What the quick jump finds for a typed text. Pure over the lists it is given.

export const MAX_RESULTS = 24;
export const MAX_PRODUCTS = 8;
export const MAX_CUSTOMERS = 6;
export const MAX_BILLS = 6;

/** @param {string} text */
export const words = (text) => String(text || '').toLowerCase().split(/\s+/).filter(Boolean);

/** Every word occurs somewhere in one of the fields. */
const matches = (ws, fields) => {
  const hay = fields.filter((f) => f != null && f !== '').join(' \u0001 ').toLowerCase();
  return ws.every((w) => hay.includes(w));
};

/**
 * @param {string} text
 * @param {{screens: {view: string, label: string, alt?: string}[], products: any[], customers: any[],
 *   bills: any[]|null, mayBills: boolean}} src  bills: the latest 400, or null while loading
 */
export function jumpResults(text, src) {
  const ws = words(text);
  const out = [];
  // alt: the label in the screen language, so a Hindi screen is found by its Hindi name too
  for (const s of src.screens) if (!ws.length || matches(ws, [s.label, s.alt])) out.push({ kind: 'screen', view: s.view, label: s.label });
  if (!ws.length) return out.slice(0, MAX_RESULTS);
  let n = 0;
  for (const p of src.products) {
    if (n >= MAX_PRODUCTS) break;
    if (p.active === false) continue;
    const codes = [p.name, p.barcode, p.sku, ...(Array.isArray(p.altCodes) ? p.altCodes : [])];
    if (matches(ws, codes)) {
      out.push({ kind: 'product', item: p });
      n++;
    }
  }
  n = 0;
  for (const c of src.customers) {
    if (n >= MAX_CUSTOMERS) break;
    if (matches(ws, [c.name, c.phone, c.gstin])) {
      out.push({ kind: 'customer', item: c });
      n++;
    }
  }
  const t = String(text).trim().toLowerCase();
  if (/\d/.test(t) && src.mayBills && src.bills) {
    n = 0;
    for (const b of src.bills) {
      if (n >= MAX_BILLS) break;
      if (String(b.no || '').toLowerCase().includes(t)) {
        out.push({ kind: 'bill', item: b });
        n++;
      }
    }
  }
  return out.slice(0, MAX_RESULTS);
}
