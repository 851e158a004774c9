// Puts the screen language on the page: translates what is there, watches for
// what screens add later, and can put every English text back.

import { translate } from './lang.js';
import { pref, setPref } from '../core/prefs.js';

const SKIP = '.iv, .lb, script, style, textarea, [data-notr]';
const HAS_LETTER = /[A-Za-z]/;
const PRUNE_AT = 4000;

let lang = 'en';
let observer = null;
/** Text nodes we changed: node → {orig, shown}. */
let changed = new Map();
/** Elements whose placeholder or tool tip we changed. */
let attrs = new Set();

export const currentLang = () => lang;

/** The translation of a text in the current language, or null. */
export function trText(text) {
  if (lang === 'en') return null;
  return translate(String(text).replace(/\s+/g, ' ').trim(), lang);
}

function skipped(el) {
  return !!(el && el.closest && el.closest(SKIP));
}

function doText(node) {
  const seen = changed.get(node);
  const now = node.data;
  if (seen && seen.shown === now) return; // our own translation
  if (!HAS_LETTER.test(now)) return;
  if (skipped(node.parentElement)) return;
  const core = now.replace(/\s+/g, ' ').trim();
  const t = translate(core, lang);
  if (t == null) {
    if (seen) changed.delete(node);
    return;
  }
  const lead = now.match(/^\s*/)[0];
  const trail = now.match(/\s*$/)[0];
  const shown = lead + t + trail;
  changed.set(node, { orig: now, shown });
  node.data = shown;
}

function doAttrs(el) {
  for (const [attr, keep] of [
    ['placeholder', 'ph'],
    ['title', 'ti'],
  ]) {
    if (!el.hasAttribute(attr)) continue;
    const cur = el.getAttribute(attr);
    const mine = el.dataset[`${keep}Shown`];
    if (mine !== undefined && mine === cur) continue;
    const t = translate(cur.replace(/\s+/g, ' ').trim(), lang);
    if (t == null) continue;
    el.dataset[keep] = cur;
    el.dataset[`${keep}Shown`] = t;
    el.setAttribute(attr, t);
    attrs.add(el);
  }
}

/** Translates a subtree in the current language. */
export function translateTree(root) {
  if (lang === 'en' || !root) return;
  if (root.nodeType === 3) {
    doText(root);
    return;
  }
  if (root.nodeType !== 1 || skipped(root)) return;
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
    acceptNode: (n) => (n.nodeType === 1 && /** @type {Element} */ (n).matches(SKIP) ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  doAttrs(root);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (n.nodeType === 3) doText(n);
    else doAttrs(/** @type {HTMLElement} */ (n));
  }
  if (changed.size > PRUNE_AT) prune();
}

function prune() {
  for (const n of changed.keys()) if (!n.isConnected) changed.delete(n);
  for (const el of attrs) if (!el.isConnected) attrs.delete(el);
}

function restore() {
  for (const [node, rec] of changed) if (node.data === rec.shown) node.data = rec.orig;
  changed = new Map();
  for (const el of attrs) {
    for (const [attr, keep] of [
      ['placeholder', 'ph'],
      ['title', 'ti'],
    ]) {
      if (el.dataset[keep] !== undefined && el.getAttribute(attr) === el.dataset[`${keep}Shown`]) el.setAttribute(attr, el.dataset[keep]);
      delete el.dataset[keep];
      delete el.dataset[`${keep}Shown`];
    }
  }
  attrs = new Set();
}

function observe() {
  observer = new MutationObserver((records) => {
    for (const r of records) {
      if (r.type === 'characterData') doText(r.target);
      else if (r.type === 'attributes') doAttrs(/** @type {HTMLElement} */ (r.target));
      else for (const n of r.addedNodes) translateTree(n);
    }
  });
  observer.observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true, attributeFilter: ['placeholder', 'title'] });
}

/** @param {string} l  'en', 'hi' or 'gu' */
export function setLang(l) {
  const next = l === 'hi' || l === 'gu' ? l : 'en';
  setPref('zr.lang', next);
  document.documentElement.lang = next;
  if (observer) observer.disconnect();
  observer = null;
  restore();
  lang = next;
  if (lang === 'en') return;
  translateTree(document.body);
  observe();
}

/** Applies the language this browser chose last time. */
export function applySavedLang() {
  const l = pref('zr.lang', 'en');
  if (l === 'hi' || l === 'gu') setLang(l);
}
