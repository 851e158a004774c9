import { test } from 'node:test';
import assert from 'node:assert/strict';
import { translate, LANG, LANG_PAT } from './lang.js';
import { texts, missingIn } from './text-harvest.js';
import { setupHtml, whoHtml, resetBody, billsToday } from '../screens/gate-view.js';
import { homeHtml } from '../screens/home-view.js';
import { sideHtml, bannerHtml, syncLine } from '../core/frame-view.js';
import { comingHtml } from '../screens/coming.js';
import { cartHtml, doneHtml, welcomeHtml } from '../screens/display.js';
import { PERMS, OPTIONAL_FEATS, INDUSTRIES, deniedText } from '../core/perms.js';
import { SCREENS } from '../core/nav-rules.js';
import { setupProblem, newPinProblem, greeting } from '../screens/gate-rules.js';
import { NOT_REACHED, stoppedMsg } from '../core/watches.js';

const now = new Date(2025, 11, 16, 9, 30).getTime();
const home = (over) => ({
  hello: 'Good morning',
  now,
  firstName: 'Ramesh',
  ownerCards: true,
  money: 'ok',
  sales: { bills: 12, total: 8450.5, diff: 1200 },
  cash: { cash: 5000, upi: 3000, card: -20 },
  collect: { total: 12000, count: 4, late: 2 },
  pay: { total: 3000, count: 1 },
  mine: { count: 1, total: 20 },
  quick: SCREENS.slice(0, 3),
  attention: { low: [{ name: 'Tea', stock: 1, minStock: 5 }], late: [{ name: 'A', balance: 10, days: 45 }], held: 2, lateShown: true },
  ...over,
});

function everyText() {
  const all = [
    setupHtml({ samplePin: '0042', canRestore: true, msg: 'The two PINs are different', busy: false }),
    whoHtml({ shopName: 'Shop', logo: '', hello: greeting(new Date(now)), now, todayBills: 3, users: [{ id: 'u', name: 'Asha', role: 'cashier' }], picked: 'u', pin: '12', msg: 'Wrong PIN', busy: false, canReset: true }),
    whoHtml({ shopName: '', logo: '', hello: 'Good evening', now, todayBills: 0, users: [], picked: '', pin: '', msg: '', busy: false, canReset: false }),
    resetBody({ ownerName: 'Asha', msg: 'Enter the code', busy: false, mode: 'admin' }),
    homeHtml(home()),
    homeHtml(home({ sales: { bills: 1, total: 5, diff: -5 }, attention: { low: Array(8).fill({ name: 'x', stock: 0, minStock: 1 }), late: [], held: 1, lateShown: true } })),
    homeHtml(home({ ownerCards: false, firstName: '', money: "Could not add up today's money (Error 500)." })),
    homeHtml(home({ sales: { bills: 0, total: 0, diff: 0 }, attention: { low: [], late: [], held: 0, lateShown: false }, money: 'wait' })),
    sideHtml({ shopName: 'S', logo: '', screens: SCREENS, view: 'home', me: { name: 'A', role: 'owner' }, alerts: 3, zoom: 1, lang: 'en', sync: syncLine({ mode: 'server', syncErr: '', synced: true }) }),
    sideHtml({ shopName: 'S', logo: '', screens: SCREENS, view: 'home', me: { name: 'A', role: 'manager' }, alerts: 1, zoom: 1, lang: 'en', sync: syncLine({ mode: 'server', syncErr: '', synced: false }) }),
    bannerHtml({ mode: 'local', syncErr: '', noProducts: true, canSample: true }),
    bannerHtml({ mode: 'server', syncErr: stoppedMsg('offline'), noProducts: false, canSample: false }),
    comingHtml('Reports'),
    cartHtml({ shop: 'S', lines: [{ name: 'x', qty: '1', total: 1 }], total: 1, payMode: 'Cash' }),
    cartHtml({ shop: 'S', lines: [{ name: 'x', qty: '1', total: 1 }], total: 1, payMode: 'UPI', upi: 'upi://pay?pa=a@b&am=1.00&cu=INR' }),
    doneHtml({ total: 10, change: 5 }),
    welcomeHtml('S'),
  ].flatMap(texts);
  return [
    ...all,
    ...PERMS.map((p) => p.label),
    ...PERMS.map((p) => deniedText(p.key)),
    ...OPTIONAL_FEATS.map((p) => p.label),
    ...INDUSTRIES.map((p) => p.label),
    ...SCREENS.map((s) => s.label),
    ...['', '1', 'ab'].map((pin) => setupProblem({ shop: 'a', name: pin ? 'b' : '', pin, pin2: 'x' })),
    newPinProblem('1234', '1235'),
    syncLine({ mode: 'local' }).text,
    syncLine({ mode: 'server', syncErr: '', synced: false }).text,
    NOT_REACHED,
    billsToday(1),
    'Reconnecting to the main computer…',
    'Cannot reach the main computer. Is Parvelok running on it?',
    'Too many wrong PINs. Wait one minute.',
    'New PIN set for Asha. Log in with it.',
    'Parvelok 2.2.0 is ready. It installs by itself tonight — or now (about 1 minute).',
  ].filter((t) => /[A-Za-z]{2,}/.test(t));
}

test('every text of these screens has a Hindi and a Gujarati rendering', () => {
  const list = [...new Set(everyText())];
  assert.ok(list.length > 80, `found ${list.length} texts: the extraction itself works`);
  for (const lang of ['hi', 'gu']) assert.deepEqual(missingIn(list, lang), [], `${lang}: no rendering for these`);
});

test('renderings leave no English words behind except names we keep', () => {
  const keep = /\b(Parvelok|UPI|PIN|F1|QR|WhatsApp)\b/g;
  for (const lang of ['hi', 'gu']) {
    for (const [en, t] of Object.entries(LANG[lang])) {
      assert.ok(!/[A-Za-z]{3,}/.test(t.replace(keep, '')), `${lang}: "${en}" → "${t}"`);
    }
  }
});

test('patterns carry numbers, amounts and names across', () => {
  const cases = [
    ['12 bills', 'hi', '12 बिल'],
    ['1 bill today', 'gu', 'આજે 1 બિલ'],
    ['Welcome back, Ramesh', 'hi', 'फिर से स्वागत है, Ramesh'],
    ['₹1,200.00 more than yesterday', 'gu', 'ગઈકાલ કરતાં ₹1,200.00 વધુ'],
    ['Card ₹-20.00', 'hi', 'कार्ड ₹-20.00'],
    ["You don't have permission: Cancel bills", 'hi', 'आपको इसकी इजाज़त नहीं: बिल रद्द करना'],
    ['Good evening · 16-12-2025', 'gu', 'શુભ સાંજ · 16-12-2025'],
    ['Tea', 'hi', null],
  ];
  for (const [en, lang, want] of cases) assert.equal(translate(en, lang), want, en);
  for (const p of LANG_PAT) assert.ok(p.re.source.startsWith('^') && p.re.source.endsWith('$'), `${p.re} matches whole texts only`);
});
