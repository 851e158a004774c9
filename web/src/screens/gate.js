// The sign-in gate in server mode: first setup of the shop and its owner, or
// "Who is billing?" with the PIN pad. Resolves once somebody is signed in.
// This module owns #app until then.

import { api } from '../core/api.js';
import { session } from '../core/state.js';
import { pref, setPref } from '../core/prefs.js';
import { modal, dialogOpen } from '../core/modal.js';
import { toast } from '../core/toast.js';
import { hasAction, runAction } from '../core/registry.js';
import { DEFAULT_SETTINGS } from '../lib/settings.js';
import { industryOff } from '../core/perms.js';
import { setupHtml, whoHtml, dotsHtml, helloHtml, resetBody } from './gate-view.js';
import { setupProblem, newPinProblem, padPush, padBack, greeting, samplePin, preselect, resetTarget } from './gate-rules.js';

let shown = false;

/** Whether the sign-in screen is up (function keys and the quick jump stay off). */
export const signInShown = () => shown;

const root = () => /** @type {HTMLElement} */ (document.getElementById('app'));

/**
 * @returns {Promise<{justSignedIn: boolean}>}
 */
export async function serverGate() {
  const st = await api('state');
  session.state = st;
  if (st.me && session.token) {
    session.me = st.me;
    return { justSignedIn: false };
  }
  if (session.token) {
    // a token the server no longer knows (logged out elsewhere, user removed)
    session.token = '';
    setPref('zr.token', '');
  }
  shown = true;
  document.body.classList.add('signing-in');
  const done = await new Promise((resolve) => (st.setup ? showSetup(st, resolve) : showWho(st, resolve)));
  shown = false;
  document.body.classList.remove('signing-in');
  return done;
}

function signedIn(ans) {
  session.token = ans.token;
  session.me = ans.me;
  setPref('zr.token', ans.token);
  if (ans.me && ans.me.id) setPref('zr.lastUser', ans.me.id);
}

/**
 * The owner exists once setup answered, so a failure here must not stop the
 * start: the shop runs on the defaults and the name can be set in settings.
 */
async function saveFirstSettings(d) {
  try {
    await api('put', { c: 'meta', i: 'settings', d });
  } catch (e) {
    toast(e.message, true);
  }
}

/** Setup: the shop's settings start as the defaults with what the owner chose. */
function showSetup(st, resolve) {
  const m = { samplePin: samplePin(), canRestore: !!st.local && hasAction('cloudRestore'), msg: '', busy: false };
  root().innerHTML = setupHtml(m);
  const f = /** @type {HTMLFormElement} */ (root().querySelector('form'));
  const msg = /** @type {HTMLElement} */ (f.querySelector('.form-msg'));
  const buttons = /** @type {NodeListOf<HTMLButtonElement>} */ (f.querySelectorAll('button'));
  const busy = (on) => {
    m.busy = on;
    for (const b of buttons) b.disabled = on;
    if (on) msg.textContent = '';
  };
  const fail = (text) => {
    busy(false);
    msg.textContent = text;
  };
  f.addEventListener('submit', (e) => {
    e.preventDefault();
    create(f);
  });
  f.querySelector('[data-act=sample]').addEventListener('click', sample);
  f.querySelector('[data-act=restore]')?.addEventListener('click', () => runAction('cloudRestore'));
  /** @type {HTMLInputElement} */ (f.elements.namedItem('shop')).focus();

  async function create(f) {
    const v = Object.fromEntries(new FormData(f));
    const problem = setupProblem({ shop: v.shop, name: v.name, pin: v.pin, pin2: v.pin2 });
    if (problem) return fail(problem);
    busy(true);
    try {
      signedIn(await api('setup', { name: String(v.name).trim(), pin: v.pin }));
    } catch (e) {
      return fail(e.message);
    }
    const industry = String(v.industry || 'general');
    await saveFirstSettings({ ...DEFAULT_SETTINGS, shopName: String(v.shop).trim(), industry, off: industryOff(industry) });
    resolve({ justSignedIn: true });
  }
  async function sample() {
    busy(true);
    try {
      signedIn(await api('setup', { name: 'Owner', pin: m.samplePin }));
    } catch (e) {
      return fail(e.message);
    }
    setPref('zr.demo', true);
    await saveFirstSettings({ ...DEFAULT_SETTINGS, shopName: 'Demo Kirana Store' });
    resolve({ justSignedIn: true });
  }
}

/** "Who is billing?": pick a person, type the PIN on the pad or the keyboard. */
function showWho(st, resolve) {
  const users = Array.isArray(st.users) ? st.users : [];
  const welcome = st.welcome || {};
  const m = {
    shopName: welcome.shopName || '',
    logo: welcome.logo || '',
    hello: '',
    now: Date.now(),
    todayBills: welcome.todayBills || 0,
    users,
    picked: preselect(users, pref('zr.lastUser', '')),
    pin: '',
    msg: '',
    busy: false,
    canReset: !!st.local && users.some((u) => u.role === 'owner'),
  };
  const tickClock = () => {
    m.now = Date.now();
    m.hello = greeting(new Date(m.now));
    const el = root().querySelector('.gate-hello');
    if (el) el.innerHTML = helloHtml(m.hello, m.now);
  };
  tickClock();
  const clock = setInterval(tickClock, 15000);

  const draw = () => {
    root().innerHTML = whoHtml(m);
  };
  const drawPin = () => {
    const dots = root().querySelector('.pin-dots');
    if (dots) dots.innerHTML = dotsHtml(m.pin);
    const go = /** @type {HTMLButtonElement} */ (root().querySelector('[data-key=go]'));
    if (go) go.disabled = m.busy || !m.pin;
  };
  const setMsg = (t) => {
    m.msg = t;
    const el = root().querySelector('.form-msg');
    if (el) el.textContent = t;
  };
  const key = (k) => {
    if (m.busy) return;
    if (k === 'go') return login();
    m.pin = k === 'clear' ? '' : k === 'back' ? padBack(m.pin) : padPush(m.pin, k);
    if (m.msg) setMsg('');
    drawPin();
  };
  async function login() {
    if (!m.picked || !m.pin || m.busy) return;
    m.busy = true;
    drawPin();
    try {
      const ans = await api('login', { id: m.picked, pin: m.pin });
      signedIn(ans);
      finish();
      resolve({ justSignedIn: true });
    } catch (e) {
      m.busy = false;
      m.pin = '';
      drawPin();
      setMsg(e.message);
    }
  }
  const onClick = (e) => {
    const el = /** @type {HTMLElement} */ (e.target).closest('[data-key],[data-user],[data-act]');
    if (!el) return;
    if (el.dataset.key) return key(el.dataset.key);
    if (el.dataset.user) {
      m.picked = el.dataset.user;
      m.pin = '';
      m.msg = '';
      draw();
      return;
    }
    if (el.dataset.act === 'forgot') openReset(users, m.picked);
  };
  const onKey = (e) => {
    if (dialogOpen() || e.ctrlKey || e.metaKey || e.altKey) return;
    const t = /** @type {HTMLElement} */ (e.target);
    if (t && t.closest && t.closest('input, textarea, select, [contenteditable=true]')) return;
    if (/^\d$/.test(e.key)) key(e.key);
    else if (e.key === 'Backspace') key('back');
    else if (e.key === 'Enter') key('go');
    else return;
    e.preventDefault();
  };
  function finish() {
    clearInterval(clock);
    root().removeEventListener('click', onClick);
    document.removeEventListener('keydown', onKey);
  }
  root().addEventListener('click', onClick);
  document.addEventListener('keydown', onKey);
  draw();
}

/** Forgot owner PIN: a new PIN with a recovery code or a code from support. */
function openReset(users, picked) {
  const owner = resetTarget(users, picked);
  if (!owner) return;
  const m = { ownerName: owner.name, msg: '', busy: false, mode: 'admin' };
  modal({
    title: 'Forgot owner PIN?',
    body: resetBody(m),
    foot: '<button type="button" class="btn ghost" data-act="cancel">Cancel</button><button type="button" class="btn primary" data-act="set">Set new PIN</button>',
    onMount(el, close) {
      const f = /** @type {HTMLFormElement} */ (el.querySelector('form'));
      const msg = /** @type {HTMLElement} */ (el.querySelector('.form-msg'));
      const setBtn = /** @type {HTMLButtonElement} */ (el.querySelector('[data-act=set]'));
      el.querySelector('[data-act=cancel]').addEventListener('click', close);
      const submit = async () => {
        if (m.busy) return;
        const v = Object.fromEntries(new FormData(f));
        const code = String(v.code || '').trim();
        const problem = !code ? 'Enter the code' : newPinProblem(v.pin, v.pin2);
        if (problem) {
          msg.textContent = problem;
          return;
        }
        m.busy = true;
        setBtn.disabled = true;
        msg.textContent = '';
        try {
          const ans = await api('pin-reset', { mode: v.mode === 'recovery' ? 'recovery' : 'admin', code, pin: v.pin, userId: owner.id });
          close();
          const name = ans && typeof ans.name === 'string' && ans.name ? ans.name : owner.name;
          const note = document.querySelector('.gate .form-msg');
          if (note) {
            note.classList.remove('bad');
            note.classList.add('good');
            note.textContent = `New PIN set for ${name}. Log in with it.`;
          }
        } catch (e) {
          msg.textContent = e.message;
        } finally {
          m.busy = false;
          setBtn.disabled = false;
        }
      };
      setBtn.addEventListener('click', submit);
      f.addEventListener('submit', (e) => {
        e.preventDefault();
        submit();
      });
      f.addEventListener('keydown', (e) => {
        if (e.key === 'Enter') {
          e.preventDefault();
          submit();
        }
      });
    },
  });
}
