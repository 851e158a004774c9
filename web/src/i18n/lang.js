// Screen language: the page is written in English; these tables give each
// text in Hindi and Gujarati. A text is looked up whole, then against the
// patterns for texts that carry numbers or names, else it stays English.

import { HI, HI_MORE } from './hi.js';
import { GU, GU_MORE } from './gu.js';
import { LANG_PAT } from './patterns.js';

/** @type {{hi: Record<string, string>, gu: Record<string, string>}} */
export const LANG = { hi: { ...HI }, gu: { ...GU } };

/** Screen texts beyond the common ones; merged in where the first table has no entry. */
export const LANG_MORE = { hi: HI_MORE, gu: GU_MORE };

for (const l of /** @type {const} */ (['hi', 'gu'])) {
  for (const [k, v] of Object.entries(LANG_MORE[l])) if (!(k in LANG[l])) LANG[l][k] = v;
}

export { LANG_PAT };

/**
 * @param {string} text  whitespace already collapsed and trimmed
 * @param {string} lang  'hi' or 'gu'
 * @returns {string|null}
 */
export function translate(text, lang) {
  const dict = LANG[lang];
  if (!dict) return null;
  const hit = dict[text];
  if (hit !== undefined) return hit;
  for (const p of LANG_PAT) {
    const m = p.re.exec(text);
    if (!m) continue;
    const r = p[lang];
    if (typeof r === 'function') return r(m, (t) => translate(t, lang) ?? t);
    return text.replace(p.re, r);
  }
  return null;
}
