// Dates as the shop sees them: local calendar days, clock times and the Indian
// financial year (April to March). Documents hold times as milliseconds since
// 1970; everything here reads them in the browser's local time zone.

/**
 * n as text, zero-padded on the left to width w: pad(7, 4) → "0007".
 * Longer numbers are left as they are: pad(12345, 4) → "12345".
 * @param {number|string} n
 * @param {number} [w=2]
 * @returns {string}
 */
export function pad(n, w = 2) {
  return String(n).padStart(w, '0');
}

/** A Date for a time, or null when there is no usable time. */
function toDate(t) {
  if (t === null || t === undefined || t === '') return null;
  const d = t instanceof Date ? t : new Date(t);
  return Number.isNaN(d.getTime()) ? null : d;
}

/**
 * Local date as YYYY-MM-DD (the `day` of a document). Empty text when the time is missing.
 * @param {Date|number} [date=new Date()]
 * @returns {string}
 */
export function ymd(date = new Date()) {
  const d = toDate(date);
  if (!d) return '';
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
}

/**
 * Local date as DD-MM-YYYY. Empty text when the time is missing.
 * @param {Date|number} ms
 * @returns {string}
 */
export function dmy(ms) {
  const d = toDate(ms);
  if (!d) return '';
  return `${pad(d.getDate())}-${pad(d.getMonth() + 1)}-${d.getFullYear()}`;
}

/**
 * Local clock time as HH:MM on the 24-hour clock. Empty text when the time is missing.
 * @param {Date|number} ms
 * @returns {string}
 */
export function hm(ms) {
  const d = toDate(ms);
  if (!d) return '';
  return `${pad(d.getHours())}:${pad(d.getMinutes())}`;
}

/**
 * Local midnight of a YYYY-MM-DD day, in milliseconds; NaN for text that is
 * not a real calendar day. (new Date("2025-03-31") would be UTC midnight,
 * which is the wrong day west of Greenwich and the wrong time east of it.)
 * @param {string} day
 * @returns {number}
 */
export function fromYmd(day) {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(day ?? '').trim());
  if (!m) return NaN;
  const [y, mo, d] = [Number(m[1]), Number(m[2]) - 1, Number(m[3])];
  const t = new Date(y, mo, d);
  if (t.getFullYear() !== y || t.getMonth() !== mo || t.getDate() !== d) return NaN;
  return t.getTime();
}

/**
 * @typedef {object} FinYear
 * @property {number} start  calendar year in which the financial year begins (1 April)
 * @property {string} label  "25-26"
 * @property {string} key    "fy2526": counter key and invoice-identifier prefix
 */

/**
 * The financial year a time falls in: April onwards belongs to the year that
 * starts in that calendar year, January to March to the one before.
 * @param {Date|number} [t=Date.now()]
 * @returns {FinYear}
 */
export function finYear(t = Date.now()) {
  const d = toDate(t) ?? new Date();
  const start = d.getMonth() >= 3 ? d.getFullYear() : d.getFullYear() - 1;
  return finYearOf(start);
}

/**
 * The financial year that starts on 1 April of `start`.
 * @param {number} start
 * @returns {FinYear}
 */
export function finYearOf(start) {
  const two = (y) => pad(((y % 100) + 100) % 100);
  const digits = `${two(start)}${two(start + 1)}`;
  return { start, label: `${two(start)}-${two(start + 1)}`, key: `fy${digits}` };
}

/**
 * Label of the financial year of t, such as "25-26".
 * @param {Date|number} [t]
 * @returns {string}
 */
export function fyLabel(t) {
  return finYear(t).label;
}

/**
 * Key of the financial year of t, such as "fy2526".
 * @param {Date|number} [t]
 * @returns {string}
 */
export function fyKey(t) {
  return finYear(t).key;
}

/**
 * The local times bounding a financial year: `from` is 1 April 00:00 of its
 * start year, `to` is 1 April 00:00 of the next (exclusive).
 * @param {FinYear|number} fy  a FinYear or its start year
 * @returns {{from: number, to: number}}
 */
export function fyRange(fy) {
  const start = typeof fy === 'number' ? fy : fy.start;
  return { from: new Date(start, 3, 1).getTime(), to: new Date(start + 1, 3, 1).getTime() };
}
