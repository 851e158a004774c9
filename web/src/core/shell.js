// The frame every screen lives in, and moving between screens. This module
// owns the side bar, the banner and the screen area; screens draw only inside
// the element they are handed.

import { S, session } from './state.js';
import { access, feat } from './access.js';
import { resolveView, visibleScreens, screenLabel } from './nav-rules.js';
import { screenOf, runAction, hasAction } from './registry.js';
import { sideHtml, bannerHtml, syncLine, safeLogo } from './frame-view.js';
import { comingHtml } from '../screens/coming.js';
import { currentZoom, setZoom } from './zoom.js';
import { currentLang, setLang } from '../i18n/dom.js';
import { onDialogsClosed } from './modal.js';

let frame = null;
let softTimer = null;
let lastSide = '';
let lastBanner = '';

const $ = (sel) => frame.querySelector(sel);

/** Builds the frame in #app; the side bar and banner follow the state from here on. */
export function mountFrame() {
  const app = document.getElementById('app');
  app.innerHTML = `<div class="frame">
<aside class="side" id="side"></aside>
<main class="main"><div id="banner"></div><div id="view" class="view"></div></main>
</div>`;
  frame = app.firstElementChild;
  $('#side').addEventListener('click', onSideClick);
  $('#side').addEventListener('change', (e) => {
    const t = /** @type {HTMLSelectElement} */ (e.target);
    if (t.dataset.act === 'lang') chooseLang(t.value);
  });
  $('#banner').addEventListener('click', (e) => {
    if (/** @type {HTMLElement} */ (e.target).closest('[data-act=sample]')) runAction('loadSample');
  });
  onDialogsClosed(() => {
    if (S.view === 'bill') focusBillSearch();
  });
  window.addEventListener('hashchange', () => {
    const want = location.hash.slice(1);
    if (want && want !== S.view) go(want);
  });
  refreshChrome();
}

function onSideClick(e) {
  const el = /** @type {HTMLElement} */ (e.target).closest('[data-go],[data-act],[data-zoom]');
  if (!el) return;
  if (el.dataset.go) return go(el.dataset.go);
  if (el.dataset.zoom) {
    setZoom(Number(el.dataset.zoom));
    return refreshSide();
  }
  if (el.dataset.act === 'jump') return runAction('quickJump');
  if (el.dataset.act === 'switch') return runAction('switchUser');
  if (el.dataset.act === 'alerts') {
    go('reports');
    runAction('reportsTab', 'Activity & alerts');
  }
}

function chooseLang(l) {
  if (l === 'en') {
    setLang('en');
    location.reload();
    return;
  }
  setLang(l);
}

const unseenAlerts = () => (session.me && session.me.role === 'owner' && feat('team') ? S.alerts.length : 0);

function refreshSide() {
  if (!frame) return;
  const side = $('#side');
  const m = {
    shopName: S.settings.shopName || 'Your Shop',
    logo: safeLogo(S.settings.logo),
    screens: visibleScreens(access()),
    view: S.view,
    me: session.me,
    alerts: unseenAlerts(),
    zoom: currentZoom(),
    lang: currentLang(),
    sync: syncLine(S),
  };
  const html = sideHtml(m);
  if (html === lastSide) return; // unchanged: keep focus and scroll
  lastSide = html;
  side.innerHTML = html;
}

function refreshBanner() {
  if (!frame) return;
  const html = bannerHtml({ mode: S.mode, syncErr: S.syncErr, noProducts: S.loaded.products && !S.products.length, canSample: hasAction('loadSample') });
  if (html === lastBanner) return;
  lastBanner = html;
  $('#banner').innerHTML = html;
}

/** Window title: the shop's name and the product. */
export function setTitle() {
  document.title = `${S.settings.shopName || 'Your Shop'} · Parvelok`;
}

/** Side bar, banner and title, after settings, sync state or alerts changed. */
export function refreshChrome() {
  refreshSide();
  refreshBanner();
  setTitle();
}

/** Switches screens; unknown or forbidden names become the bill screen. */
export function go(view) {
  const v = resolveView(String(view || ''), access());
  const prev = S.view;
  if (prev && prev !== v) screenOf(prev)?.leave?.();
  S.view = v;
  if (location.hash.slice(1) !== v) history.replaceState(null, '', `#${v}`);
  render();
}

/** Draws the current screen whole. */
export function render() {
  if (!frame) return;
  clearTimeout(softTimer);
  softTimer = null;
  refreshChrome();
  const main = /** @type {HTMLElement} */ ($('#view'));
  const screen = screenOf(S.view);
  main.dataset.view = S.view;
  if (screen) screen.render(main);
  else main.innerHTML = comingHtml(screenLabel(S.view));
  main.scrollTop = 0;
  screen?.enter?.();
  if (S.view === 'bill') focusBillSearch();
}

function focusBillSearch() {
  const search = /** @type {HTMLElement|null} */ (document.querySelector('#view [data-bill-search]'));
  if (search) search.focus();
}

/**
 * Redraws after a data change, 30 ms after the last one, only as much as the
 * screen allows: a person typing in a form must not lose their place.
 */
export function softRender() {
  if (!frame) return;
  refreshChrome();
  clearTimeout(softTimer);
  softTimer = setTimeout(() => {
    softTimer = null;
    const screen = screenOf(S.view);
    if (!screen) return;
    const soft = screen.soft ?? 'whole';
    const main = /** @type {HTMLElement} */ ($('#view'));
    if (soft === 'never') return;
    if (soft === 'whole') screen.render(main);
    else soft(main);
  }, 30);
}

/** The screen to show first: home right after a login, else the address, else billing. */
export function firstView(justSignedIn) {
  if (justSignedIn) return 'home';
  return location.hash.slice(1) || 'bill';
}

