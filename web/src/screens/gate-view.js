// Templates of the sign-in screens. Pure: state in, HTML out, every value escaped.

import { esc } from '../lib/text.js';
import { INDUSTRIES } from '../core/perms.js';
import { ROLE_LABEL, safeLogo } from '../core/frame-view.js';
import { padDots } from './gate-rules.js';
import { dmy, hm } from '../lib/dates.js';

/**
 * @param {{samplePin: string, canRestore: boolean, msg: string, busy: boolean}} m
 */
export function setupHtml(m) {
  const types = INDUSTRIES.map((i) => `<option value="${esc(i.key)}">${esc(i.label)}</option>`).join('');
  return `<div class="gate"><form class="gate-card setup" autocomplete="off" novalidate>
<div class="gate-brand"><span class="brand-mark big" aria-hidden="true">₹</span><span class="product-name" data-notr>Parvelok</span></div>
<h1>Welcome! Let's set up your shop</h1>
<label class="field"><span>Shop name</span><input name="shop" maxlength="80" placeholder="e.g. Shree Ganesh Kirana" autocomplete="organization"></label>
<label class="field"><span>Your name (owner)</span><input name="name" maxlength="60" placeholder="e.g. Ramesh Patel" autocomplete="name"></label>
<label class="field"><span>Type of shop</span><select name="industry">${types}</select></label>
<div class="field-row">
<label class="field"><span>PIN (4 to 8 digits)</span><input name="pin" type="password" inputmode="numeric" maxlength="8" autocomplete="new-password"></label>
<label class="field"><span>PIN again</span><input name="pin2" type="password" inputmode="numeric" maxlength="8" autocomplete="new-password"></label>
</div>
<p class="hint">You will type this PIN every time you start billing. Staff get their own PINs later.</p>
<p class="form-msg bad" role="alert">${esc(m.msg)}</p>
<button type="submit" class="btn primary big"${m.busy ? ' disabled' : ''}>Create my shop</button>
<div class="or"><span>or</span></div>
<button type="button" class="btn ghost" data-act="sample"${m.busy ? ' disabled' : ''}>Try a sample shop first · PIN ${esc(m.samplePin)}</button>
${m.canRestore ? `<button type="button" class="btn ghost" data-act="restore"${m.busy ? ' disabled' : ''}>Restore from online backup</button>` : ''}
</form></div>`;
}

/** @param {string} name */
const initial = (name) => esc((Array.from(String(name || '?').trim())[0] || '?').toUpperCase());

/**
 * @param {{shopName: string, logo: string, hello: string, now: number, todayBills: number,
 *   users: {id: string, name: string, role: string}[], picked: string, pin: string, msg: string,
 *   busy: boolean, canReset: boolean}} m
 */
export function whoHtml(m) {
  const logo = safeLogo(m.logo);
  const users = m.users
    .map(
      (u) => `<button type="button" class="user-btn${u.id === m.picked ? ' on' : ''}" data-user="${esc(u.id)}" aria-pressed="${u.id === m.picked}">
<span class="user-ic" aria-hidden="true" data-notr>${initial(u.name)}</span><span class="user-name" data-notr>${esc(u.name)}</span><span class="user-role">${esc(ROLE_LABEL[u.role] || u.role)}</span></button>`,
    )
    .join('');
  const keys = ['1', '2', '3', '4', '5', '6', '7', '8', '9', 'clear', '0', 'go']
    .map((k) => {
      if (k === 'clear') return '<button type="button" class="pad-key soft" data-key="clear">Clear</button>';
      if (k === 'go') return `<button type="button" class="pad-key go" data-key="go"${m.busy || !m.pin ? ' disabled' : ''}>Login</button>`;
      return `<button type="button" class="pad-key" data-key="${k}">${k}</button>`;
    })
    .join('');
  return `<div class="gate"><div class="gate-card who-card">
<div class="gate-head">
${logo ? `<img class="gate-logo" src="${esc(logo)}" alt="">` : '<span class="brand-mark big" aria-hidden="true">₹</span>'}
<div><div class="gate-shop" data-notr>${esc(m.shopName || 'Parvelok')}</div>
<div class="gate-hello">${helloHtml(m.hello, m.now)}</div>
<div class="gate-bills">${billsToday(m.todayBills)}</div></div>
</div>
<h1>Who is billing?</h1>
<div class="users">${users || '<p class="muted">No active staff. Ask the owner to switch your login back on.</p>'}</div>
<div class="pin-dots" aria-label="PIN">${dotsHtml(m.pin)}</div>
<div class="pad">${keys}</div>
<p class="form-msg bad" role="alert">${esc(m.msg)}</p>
${m.canReset ? '<button type="button" class="link-btn" data-act="forgot">Forgot owner PIN?</button>' : ''}
</div></div>`;
}

export function helloHtml(hello, now) {
  return `${esc(hello)} · ${esc(dmy(now))} · ${esc(hm(now))}`;
}

export function billsToday(n) {
  const c = Number(n) || 0;
  return c === 0 ? 'No bills yet today' : `${c} ${c === 1 ? 'bill' : 'bills'} today`;
}

export function dotsHtml(pin) {
  const { filled, empty } = padDots(pin);
  return '<span class="dot on"></span>'.repeat(filled) + '<span class="dot"></span>'.repeat(empty);
}

/** @param {{ownerName: string, msg: string, busy: boolean, mode: string}} m */
export function resetBody(m) {
  return `<form class="reset-form" autocomplete="off" novalidate>
<p><span>New PIN for:</span> <b data-notr>${esc(m.ownerName)}</b></p>
<p>You need one of these codes:</p>
<label class="radio"><input type="radio" name="mode" value="recovery"${m.mode === 'recovery' ? ' checked' : ''}> Recovery code of the online backup</label>
<label class="radio"><input type="radio" name="mode" value="admin"${m.mode === 'admin' ? ' checked' : ''}> One-time code from Parvelok support</label>
<label class="field"><span>Code</span><input name="code" maxlength="200" autocomplete="off" spellcheck="false"></label>
<div class="field-row">
<label class="field"><span>New PIN (4 to 8 digits)</span><input name="pin" type="password" inputmode="numeric" maxlength="8" autocomplete="new-password"></label>
<label class="field"><span>New PIN again</span><input name="pin2" type="password" inputmode="numeric" maxlength="8" autocomplete="new-password"></label>
</div>
<p class="form-msg bad" role="alert">${esc(m.msg)}</p>
</form>`;
}
