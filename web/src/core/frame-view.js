// Templates of the frame around every screen: the side bar and the banner.
// Pure functions of a model; shell.js owns the DOM they go into.

import { esc } from '../lib/text.js';

export const ROLE_LABEL = { owner: 'Owner', manager: 'Manager', cashier: 'Cashier', salesman: 'Salesman' };

/** @param {{mode: string, syncErr: string, synced: boolean}} s */
export function syncLine(s) {
  if (s.mode === 'local') return { text: 'Preview — saved in this browser only', kind: 'preview' };
  if (s.syncErr) return { text: s.syncErr, kind: 'bad' };
  if (s.synced) return { text: 'Saved on main computer', kind: 'ok' };
  return { text: 'Connecting…', kind: 'wait' };
}

/** Logos are only shown when they are a picture we can draw safely. */
export const safeLogo = (v) => (typeof v === 'string' && /^data:image\/(png|jpeg|webp|gif);base64,[A-Za-z0-9+/=]+$/.test(v) ? v : '');

/**
 * @param {{shopName: string, logo: string, screens: {view: string, label: string, icon: string}[],
 *   view: string, me: {name: string, role: string}|null, alerts: number, zoom: number, lang: string,
 *   sync: {text: string, kind: string}}} m
 */
export function sideHtml(m) {
  const nav = m.screens
    .map(
      (s) =>
        `<button type="button" class="nav-btn${s.view === m.view ? ' on' : ''}" data-go="${esc(s.view)}"${s.view === m.view ? ' aria-current="page"' : ''}><span class="nav-ic" aria-hidden="true">${esc(s.icon)}</span><span>${esc(s.label)}</span></button>`,
    )
    .join('');
  const who = m.me
    ? `<div class="who"><div class="who-name"><b data-notr>${esc(m.me.name)}</b><span class="who-role">${esc(ROLE_LABEL[m.me.role] || m.me.role)}</span></div>
<button type="button" class="btn small ghost" data-act="switch">Switch</button></div>
${m.alerts > 0 ? `<button type="button" class="btn small alert-btn" data-act="alerts">🔔 ${m.alerts} ${m.alerts === 1 ? 'alert' : 'alerts'}</button>` : ''}`
    : '';
  const zooms = [
    [1, 'Normal text'],
    [1.12, 'Bigger text'],
    [1.25, 'Biggest text'],
  ]
    .map(
      ([z, t], i) =>
        `<button type="button" class="zoom-btn z${i}${m.zoom === z ? ' on' : ''}" data-zoom="${z}" title="${esc(t)}" aria-label="${esc(t)}">A</button>`,
    )
    .join('');
  const langs = [
    ['en', 'English'],
    ['hi', 'हिंदी'],
    ['gu', 'ગુજરાતી'],
  ]
    .map(([k, t]) => `<option value="${k}"${m.lang === k ? ' selected' : ''}>${esc(t)}</option>`)
    .join('');
  return `<div class="brand-row">
${m.logo ? `<img class="brand-logo" src="${esc(m.logo)}" alt="">` : '<span class="brand-mark" aria-hidden="true">₹</span>'}
<div class="brand-text"><div class="shop-name" data-notr>${esc(m.shopName)}</div><div class="product-name" data-notr>Parvelok</div></div>
</div>
<button type="button" class="goto-btn" data-act="jump">🔍 <span>Go to…</span> <kbd data-notr>Ctrl K</kbd></button>
<nav class="nav" aria-label="Screens">${nav}</nav>
<div class="side-foot">
${who}
<div class="prefs-row"><div class="zoom" role="group" aria-label="Text size">${zooms}</div>
<select class="lang-pick" data-act="lang" aria-label="Screen language" data-notr>${langs}</select></div>
<div class="sync ${esc(m.sync.kind)}" role="status">${esc(m.sync.text)}</div>
</div>`;
}

/**
 * @param {{mode: string, syncErr: string, noProducts: boolean, canSample: boolean}} m
 */
export function bannerHtml(m) {
  if (m.mode === 'local') {
    const btn = m.noProducts && m.canSample ? ' <button type="button" class="btn small" data-act="sample">Load a sample shop</button>' : '';
    return `<div class="banner preview">You're viewing a preview: bills are saved in this browser only.${btn}</div>`;
  }
  if (m.syncErr) return `<div class="banner bad">${esc(m.syncErr)}</div>`;
  return '';
}
