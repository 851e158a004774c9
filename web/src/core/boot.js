// Start-up: find out where the page runs, sign in, open the watches and show
// the first screen.

import { S, session } from './state.js';
import { api, OFFLINE_MSG } from './api.js';
import { pref, setPref, deviceId } from './prefs.js';
import { createServerStore } from './server-store.js';
import { createLocalStore } from './local-store.js';
import { openWatches, NOT_REACHED } from './watches.js';
import { mountFrame, go, refreshChrome, softRender, firstView } from './shell.js';
import { installKeys } from './keyboard.js';
import { applyZoom } from './zoom.js';
import { startVersionWatch } from './version-watch.js';
import { readDraft } from './draft.js';
import { registerAction, runAction, hasAction } from './registry.js';
import { esc } from '../lib/text.js';
import { applySavedLang } from '../i18n/dom.js';
import { serverGate, signInShown } from '../screens/gate.js';
import { runDisplay } from '../screens/display.js';

const PING_WAIT_MS = 4000;
const FIRST_ANSWERS_MS = 10000;
const SAMPLE_AFTER_MS = 1200;

/** Served by the program: an HTTP page whose /api/ping says so. */
async function detectServer() {
  if (location.protocol !== 'http:' && location.protocol !== 'https:') return false;
  const ctl = typeof AbortController === 'function' ? new AbortController() : null;
  const t = ctl ? setTimeout(() => ctl.abort(), PING_WAIT_MS) : null;
  try {
    const r = await fetch('/api/ping', { cache: 'no-store', signal: ctl ? ctl.signal : undefined });
    const j = await r.json();
    return !!j && j.app === 'parvelok';
  } catch {
    return false;
  } finally {
    if (t) clearTimeout(t);
  }
}

function cantStart(message) {
  const app = /** @type {HTMLElement} */ (document.getElementById('app'));
  app.innerHTML = `<div class="gate"><div class="gate-card"><h1>Can't start</h1><p class="form-msg bad">${esc(message)}</p>
<button type="button" class="btn primary" data-act="retry">Try again</button></div></div>`;
  app.querySelector('[data-act=retry]').addEventListener('click', () => location.reload());
}

function localStorageOrNull() {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export async function logout() {
  try {
    await api('logout', {});
  } catch {
    // the token is dropped here either way
  }
  session.token = '';
  setPref('zr.token', '');
  location.reload();
}

export async function boot() {
  if (location.href.endsWith('#display')) {
    applySavedLang();
    runDisplay();
    return;
  }
  applyZoom();
  applySavedLang(); // before sign-in, so the gate speaks the counter's language too
  installKeys({ go, onSignIn: signInShown });
  let justSignedIn = false;
  if (await detectServer()) {
    S.mode = 'server';
    session.token = pref('zr.token', '') || '';
    try {
      justSignedIn = (await serverGate()).justSignedIn;
    } catch (e) {
      cantStart(e && e.message ? e.message : OFFLINE_MSG);
      return;
    }
    const device = deviceId();
    S.store = createServerStore({
      api,
      openEvents: () => new EventSource(`/api/events?t=${encodeURIComponent(session.token)}&d=${encodeURIComponent(device)}`),
      onStream: (state) => {
        S.syncErr = state === 'error' ? 'Reconnecting to the main computer…' : '';
        refreshChrome();
      },
    });
    S.store.start();
  } else {
    S.mode = 'local';
    S.store = createLocalStore(localStorageOrNull());
  }
  document.body.classList.add(`mode-${S.mode}`);
  S.bill = readDraft();
  registerAction('switchUser', logout);

  mountFrame();
  setTimeout(() => {
    if (!S.synced && !S.syncErr) {
      S.syncErr = NOT_REACHED;
      refreshChrome();
    }
  }, FIRST_ANSWERS_MS);
  openWatches({ changed: softRender, settingsChanged: refreshChrome });

  go(firstView(justSignedIn));

  if (S.mode === 'server') {
    runAction('printerWatch');
    startVersionWatch();
    // The sample shop's loader comes with the settings screens; until a page
    // has it, the wish stays stored so the shop fills on the first page that can.
    if (pref('zr.demo', false) && hasAction('loadSample')) {
      setPref('zr.demo', false);
      setTimeout(() => runAction('loadSample'), SAMPLE_AFTER_MS);
    }
  }
}
