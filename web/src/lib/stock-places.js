// Where the shop keeps its goods: the places named in the settings, a
// product's stock at each, and which places this computer sells from.
//
// `branch` below is the branch state the server reports ({mode, here, remote});
// null or a state with an empty mode means no branch link.

import { num, r2 } from './money.js';

/**
 * The stock places, trimmed, blanks dropped, in the order typed; the first is the shop.
 * @param {Record<string, any>} settings
 * @returns {string[]}
 */
export function locs(settings) {
  const list = Array.isArray(settings?.locations) ? settings.locations : [];
  return list.map((n) => (typeof n === 'string' ? n.trim() : '')).filter(Boolean);
}

/** Whether per-place stock is kept: two or more places. */
export function multiLoc(settings) {
  return locs(settings).length >= 2;
}

const linked = (branch) => !!(branch && branch.mode);
const names = (v) => (Array.isArray(v) ? v.filter((n) => typeof n === 'string') : []);

/**
 * A product's stock at a place. A product that has never had per-place stock
 * keeps all of it at the first place. With one place or none, the overall stock.
 * @param {Record<string, any>|null|undefined} p
 * @param {string} loc
 * @param {Record<string, any>} settings
 * @returns {number}
 */
export function stockAt(p, loc, settings) {
  if (!p) return 0;
  const places = locs(settings);
  if (places.length < 2) return num(p.stock);
  if (p.stockAt && typeof p.stockAt === 'object') return num(p.stockAt[loc]);
  return loc === places[0] ? num(p.stock) : 0;
}

/**
 * The places this computer serves: with a branch link, this branch's places
 * that the shop's list names (all places when it names none of them).
 * @param {Record<string, any>} settings
 * @param {Record<string, any>|null} [branch]
 * @returns {string[]}
 */
export function hereLocs(settings, branch) {
  const all = locs(settings);
  if (!linked(branch)) return all;
  const here = new Set(names(branch.here));
  const mine = all.filter((l) => here.has(l));
  return mine.length ? mine : all;
}

/**
 * Whether a place belongs to another branch.
 * @param {string} loc
 * @param {Record<string, any>|null} [branch]
 */
export function isRemoteLoc(loc, branch) {
  if (!linked(branch)) return false;
  return names(branch.remote).includes(loc) && !names(branch.here).includes(loc);
}

/**
 * The place this browser sells from: the one it remembers when this computer
 * serves it, else the first place it serves; "" with a single place.
 * @param {Record<string, any>} settings
 * @param {Record<string, any>|null} [branch]
 * @param {string|null} [saved]  the remembered place (browser storage "zr.loc")
 * @returns {string}
 */
export function myLoc(settings, branch, saved) {
  if (!multiLoc(settings)) return '';
  const served = hereLocs(settings, branch);
  if (saved && served.includes(saved)) return saved;
  return served[0] || '';
}

/**
 * Stock that can be sold here: with a branch link the sum over the places this
 * computer serves, else the overall stock.
 * @param {Record<string, any>|null|undefined} p
 * @param {Record<string, any>} settings
 * @param {Record<string, any>|null} [branch]
 * @returns {number}
 */
export function stkHere(p, settings, branch) {
  if (!p) return 0;
  if (!linked(branch)) return num(p.stock);
  const served = hereLocs(settings, branch);
  if (served.length === 0) return num(p.stock);
  let sum = 0;
  for (const l of served) sum += stockAt(p, l, settings);
  return r2(sum);
}
