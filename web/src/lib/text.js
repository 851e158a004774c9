// Escaping for text that goes into the page's HTML templates.

const ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };

/**
 * Makes any value safe to place in HTML text or in a quoted attribute.
 * null and undefined give empty text; other values are written with String().
 * @param {unknown} v
 * @returns {string}
 */
export function esc(v) {
  if (v === null || v === undefined) return '';
  return String(v).replace(/[&<>"']/g, (c) => ENTITIES[c]);
}
