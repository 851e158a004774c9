// "Buy X get Y free" schemes: the free lines of a bill are never edited, only
// rebuilt from the paid lines after every change of lines or quantities.

import { num, r2 } from './money.js';
import { DEFAULT_UNIT } from './gst.js';

/**
 * The bill's lines with every scheme free line rebuilt: old free lines go, and
 * after the last paid line of each product with a scheme comes one free line
 * of floor(base units bought / buy) x free base units, when that is above 0.
 * @param {Record<string, any>[]} lines
 * @param {(pid: string) => Record<string, any>|null|undefined} productOf
 * @returns {Record<string, any>[]} a new list; paid lines are the same objects
 */
export function syncFree(lines, productOf) {
  const paid = (lines || []).filter((l) => l && !l.free);
  const bought = new Map();
  const lastAt = new Map();
  paid.forEach((l, i) => {
    if (!l.pid) return;
    bought.set(l.pid, (bought.get(l.pid) || 0) + num(l.qty) * (num(l.factor) || 1));
    lastAt.set(l.pid, i);
  });
  const out = [];
  paid.forEach((l, i) => {
    out.push(l);
    if (!l.pid || lastAt.get(l.pid) !== i) return;
    const p = productOf(l.pid);
    const buy = num(p?.scheme?.buy);
    const free = num(p?.scheme?.free);
    if (buy <= 0 || free <= 0) return;
    // The small allowance keeps 0.3 kg / 0.1 kg from counting as 2.999… lots.
    const qty = Math.floor(r2(bought.get(l.pid)) / buy + 1e-9) * free;
    if (qty <= 0) return;
    out.push({
      pid: l.pid,
      name: p.name ?? l.name,
      hsn: p.hsn ?? '',
      unit: p.unit || DEFAULT_UNIT,
      factor: 1,
      gst: num(p.gst),
      cost: num(p.cost),
      rate: 0,
      qty,
      disc: '',
      free: true,
    });
  });
  return out;
}
