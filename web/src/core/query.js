// The store's query semantics, done in the page for the browser-local store.
// They follow the server's exactly (types never coerce, documents holding the
// order field come first in both directions, ties go by identifier) so a screen
// gets the same list in preview as against the main computer.

export const MAX_LIMIT = 5000;

/** @param {unknown} v */
const isNum = (v) => typeof v === 'number' && Number.isFinite(v);

/**
 * The text form the server compares values of different kinds by.
 * Numbers use exponent form from 1e+06 up and below 1e-4, like "1e+06".
 * @param {unknown} v
 */
export function textForm(v) {
  if (v == null) return '<nil>';
  if (typeof v === 'string') return v;
  if (typeof v === 'boolean') return v ? 'true' : 'false';
  if (typeof v === 'number') {
    if (v === 0) return '0';
    const exp = Math.floor(Math.log10(Math.abs(v)));
    if (exp < -4 || exp >= 6) {
      const [m, e] = v.toExponential().split('e');
      const n = Number(e);
      return `${m}e${n < 0 ? '-' : '+'}${String(Math.abs(n)).padStart(2, '0')}`;
    }
    return String(v);
  }
  return JSON.stringify(v);
}

/** Byte-order comparison of two texts (UTF-8 order equals code point order). */
function cmpText(a, b) {
  if (a === b) return 0;
  const A = Array.from(a);
  const B = Array.from(b);
  const n = Math.min(A.length, B.length);
  for (let i = 0; i < n; i++) {
    const x = A[i].codePointAt(0);
    const y = B[i].codePointAt(0);
    if (x !== y) return x < y ? -1 : 1;
  }
  return A.length === B.length ? 0 : A.length < B.length ? -1 : 1;
}

/** -1, 0 or 1. Numbers numerically, anything else by its text form. */
export function compare(a, b) {
  if (isNum(a) && isNum(b)) return a < b ? -1 : a > b ? 1 : 0;
  return cmpText(textForm(a), textForm(b));
}

/**
 * Strict equality: 5 and "5" differ; objects and arrays equal nothing. A null
 * member counts as missing, as JSON null reads back on the server.
 */
export function equal(a, b) {
  if (a == null || b == null) return a == null && b == null;
  if (isNum(a)) return isNum(b) && a === b;
  if (typeof a === 'string') return typeof b === 'string' && a === b;
  if (typeof a === 'boolean') return typeof b === 'boolean' && a === b;
  return false;
}

/**
 * @param {unknown} v  the document's value (undefined or null when missing)
 * @param {string} op
 * @param {unknown} want
 */
export function match(v, op, want) {
  switch (op) {
    case '==':
      return equal(v, want);
    case '!=':
      return !equal(v, want);
    case 'array-contains':
      return Array.isArray(v) && v.some((x) => equal(x, want));
    case '<':
    case '<=':
    case '>':
    case '>=': {
      if (v == null) return false;
      const c = compare(v, want);
      return op === '<' ? c < 0 : op === '<=' ? c <= 0 : op === '>' ? c > 0 : c >= 0;
    }
    default:
      return false;
  }
}

/** A limit from 1 to 5000 is kept; anything else means 5000. */
export function effectiveLimit(limit) {
  const n = Math.trunc(Number(limit));
  return Number.isFinite(n) && n >= 1 && n <= MAX_LIMIT ? n : MAX_LIMIT;
}

const has = (d, f) => d[f] !== undefined && d[f] !== null;

/**
 * Runs a query over {identifier: document}; returns copies with `id` set.
 * @param {Record<string, any>} docs
 * @param {{where?: any[][], orderBy?: string[], limit?: number}} [q]
 */
export function runQuery(docs, q = {}) {
  const where = (q.where || []).filter((w) => Array.isArray(w) && w.length === 3);
  const [field, dir] = q.orderBy || [];
  const desc = dir === 'desc';
  const kept = [];
  for (const id of Object.keys(docs || {})) {
    const d = docs[id];
    if (!d || typeof d !== 'object') continue;
    if (where.every(([f, op, v]) => match(d[String(f ?? '')], String(op ?? ''), v))) kept.push([id, d]);
  }
  kept.sort(([ia, a], [ib, b]) => {
    if (field) {
      const ha = has(a, field);
      const hb = has(b, field);
      if (ha !== hb) return ha ? -1 : 1;
      if (ha) {
        const c = compare(a[field], b[field]);
        if (c !== 0) return desc ? -c : c;
      }
    }
    return cmpText(ia, ib);
  });
  return kept.slice(0, effectiveLimit(q.limit)).map(([id, d]) => ({ ...clone(d), id }));
}

/** @template T @param {T} v @returns {T} */
export function clone(v) {
  return v === undefined ? v : JSON.parse(JSON.stringify(v));
}

/**
 * Merges a patch into a document the way the server does: objects merge member
 * by member, anything else (arrays, numbers, null) replaces the old value whole.
 * @param {Record<string, any>} target  changed in place
 * @param {Record<string, any>} patch
 */
export function mergeInto(target, patch) {
  for (const [k, v] of Object.entries(patch || {})) {
    const cur = target[k];
    const isObj = (x) => x !== null && typeof x === 'object' && !Array.isArray(x);
    if (isObj(v) && isObj(cur)) mergeInto(cur, v);
    else target[k] = clone(v);
  }
  return target;
}
