// The shop-wide settings document (`meta` / "settings"): defaults for the keys
// every shop has, and readers for the optional keys that stay absent until set.

import { num } from './money.js';

/**
 * What a key absent from the stored settings means. The page always works on
 * these defaults overlaid with the stored document (`withDefaults`).
 */
export const DEFAULT_SETTINGS = Object.freeze({
  shopName: 'Your Shop',
  address: '',
  phone: '',
  email: '',
  gstin: '',
  state: '24',
  gstOn: true,
  inclRetail: true,
  inclWholesale: false,
  roundOff: true,
  prefix: 'INV',
  paper: 'a4',
  upiId: '',
  bankDetails: '',
  terms: 'Goods once sold will not be taken back.\nSubject to local jurisdiction.',
  thankYou: 'Thank you for your business!',
});

/**
 * The stored settings over the defaults. A key stored as null or left out takes
 * its default; anything else stored wins, including "" and false.
 * @param {Record<string, unknown>|null|undefined} stored
 * @returns {Record<string, any>}
 */
export function withDefaults(stored) {
  const out = { ...DEFAULT_SETTINGS };
  for (const [k, v] of Object.entries(stored ?? {})) if (v !== null && v !== undefined) out[k] = v;
  return out;
}

const IV_OPT = Object.freeze({ logo: true, hsn: true, taxsum: true, bank: true, words: true, sign: true });

const isWhole = (v) => typeof v === 'number' && Number.isInteger(v);
const isNum = (v) => typeof v === 'number' && Number.isFinite(v);

/**
 * Optional keys: their meaning while absent, and what a stored value must be
 * to count (an older or hand-edited document may hold anything).
 * @type {Record<string, {absent: any, ok: (v: any) => boolean}>}
 */
const OPTIONAL = {
  industry: { absent: 'general', ok: (v) => typeof v === 'string' && v !== '' },
  off: { absent: [], ok: Array.isArray },
  upiAsk: { absent: true, ok: (v) => typeof v === 'boolean' },
  billLinks: { absent: true, ok: (v) => typeof v === 'boolean' },
  billLang: { absent: 'en', ok: (v) => ['en', 'gu', 'hi', 'en-gu', 'en-hi'].includes(v) },
  autoPrint: { absent: false, ok: (v) => typeof v === 'boolean' },
  a4Layout: { absent: 'classic', ok: (v) => ['classic', 'modern', 'two'].includes(v) },
  expiryDays: { absent: 30, ok: (v) => isNum(v) && v >= 1 },
  city: { absent: '', ok: (v) => typeof v === 'string' },
  pincode: { absent: '', ok: (v) => typeof v === 'string' && /^\d{6}$/.test(v) },
  creditDays: { absent: 0, ok: (v) => isWhole(v) && v >= 0 },
  alertDisc: { absent: 15, ok: (v) => isNum(v) && v >= 1 },
  discPinPct: { absent: 0, ok: (v) => isNum(v) && v >= 0 && v <= 100 },
  reorderDays: { absent: 15, ok: (v) => isWhole(v) && v >= 1 && v <= 120 },
  locations: { absent: [], ok: Array.isArray },
  favs: { absent: [], ok: Array.isArray },
  demo: { absent: false, ok: (v) => typeof v === 'boolean' },
};

/**
 * An optional setting's value, or its meaning-while-absent when it is absent or
 * not a value that key can hold. `ivOpt` comes back whole, with unset parts on.
 * @param {Record<string, any>} settings
 * @param {string} key
 * @returns {any}
 */
export function optSetting(settings, key) {
  const v = settings?.[key];
  if (key === 'ivOpt') return { ...IV_OPT, ...(v && typeof v === 'object' ? v : {}) };
  const rule = OPTIONAL[key];
  if (!rule) return v;
  return v !== undefined && v !== null && rule.ok(v) ? v : rule.absent;
}

/**
 * Loyalty points as billing uses them: one point per `per` rupees (at least 1,
 * 100 when empty), each point worth `value` rupees (1 when empty), usable
 * from `min` points.
 * @param {Record<string, any>} settings
 * @returns {{on: boolean, per: number, value: number, min: number}}
 */
export function loyaltyRule(settings) {
  const l = settings?.loyalty ?? {};
  const empty = (v) => v === undefined || v === null || v === '';
  return {
    on: l.on === true,
    per: empty(l.per) ? 100 : Math.max(1, num(l.per)),
    value: empty(l.value) ? 1 : num(l.value),
    min: num(l.min),
  };
}

/**
 * Weighing-scale label reading: `prefix` digits only, at most 3, "21" when
 * empty; `len` 4, 5 or 6, else 5; `kind` "weight" (grams) or "price" (paise).
 * @param {Record<string, any>} settings
 * @returns {{on: boolean, prefix: string, len: number, kind: 'weight'|'price'}}
 */
export function scaleRule(settings) {
  const s = settings?.scale ?? {};
  const prefix = String(s.prefix ?? '').replace(/\D/g, '').slice(0, 3) || '21';
  const len = [4, 5, 6].includes(num(s.len)) ? num(s.len) : 5;
  return { on: s.on === true, prefix, len, kind: s.kind === 'price' ? 'price' : 'weight' };
}
