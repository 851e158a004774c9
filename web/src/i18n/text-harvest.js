// For the translation tests: the texts a piece of our markup shows a person,
// as the screen language meets them, and which of them a language lacks.

import { translate } from './lang.js';

const unesc = (s) => s.replace(/&#39;/g, "'").replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');

/**
 * Visible texts and translatable attributes (placeholder, title) of our
 * markup, leaving out what is marked data-notr. Each text node on its own,
 * whitespace collapsed, as the page's observer looks them up.
 * @param {string} html
 * @returns {string[]}
 */
export function texts(html) {
  const out = [];
  let h = html.replace(/<svg[\s\S]*?<\/svg>/g, ' ');
  for (let i = 0; i < 3; i++) h = h.replace(/<(\w+)\b[^>]*\sdata-notr\b[^>]*>[^<]*<\/\1>/g, ' ');
  h = h.replace(/<select\b[^>]*\sdata-notr\b[^>]*>[\s\S]*?<\/select>/g, ' ');
  for (const m of h.matchAll(/\s(?:placeholder|title)="([^"]*)"/g)) out.push(m[1]);
  for (const part of h.replace(/<[^>]*>/g, '\u0000').split('\u0000')) out.push(part);
  return out.map((t) => unesc(t).replace(/\s+/g, ' ').trim()).filter((t) => /[A-Za-z]{2,}/.test(t));
}

/**
 * The texts of a list that have no rendering in a language.
 * @param {string[]} list
 * @param {'hi'|'gu'} lang
 */
export const missingIn = (list, lang) => [...new Set(list)].filter((t) => translate(t, lang) == null);
