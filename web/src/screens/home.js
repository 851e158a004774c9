// The home screen: today's figures for the person signed in, quick starts and
// what needs attention. Data changes do not redraw it (figures would jump
// under the reader); it is worked out afresh each time it is opened.

import { S, session } from '../core/state.js';
import { access, can, myRole } from '../core/access.js';
import { registerScreen } from '../core/registry.js';
import { mayOpen } from '../core/nav-rules.js';
import { go } from '../core/shell.js';
import { pref } from '../core/prefs.js';
import { ymd } from '../lib/dates.js';
import { dayMoney } from '../lib/day-money.js';
import { greeting } from './gate-rules.js';
import { homeHtml } from './home-view.js';
import { salesCard, cashCard, collectCard, payCard, myBillsCard, lowStock, lateCustomers, daysSince } from './home-figures.js';

/** Quick starts, each shown only where its screen opens (and its permission allows). */
const QUICK = [
  { view: 'bill', label: 'New bill', icon: '🧾', need: null },
  { view: 'customers', label: 'Receive payment', icon: '💰', need: 'payments' },
  { view: 'inventory', label: 'Stock in', icon: '📥', need: 'stock' },
  { view: 'invoices', label: 'Find a bill', icon: '🔎', need: null },
  { view: 'cash', label: 'Day-end cash', icon: '💵', need: null },
  { view: 'reports', label: 'Reports', icon: '📊', need: null },
];

let drawId = 0;
/** The screen was drawn before the lists it counts had arrived. */
let early = false;

const listsHere = () => S.loaded.settings && S.loaded.products && S.loaded.customers && S.loaded.suppliers;

const ownerCards = () => {
  const r = myRole();
  return r === null || r === 'owner' || r === 'manager';
};

function model() {
  const now = Date.now();
  const a = access();
  const held = pref('billing.v1.held', []);
  const late = lateCustomers(S.customers, now).map((c) => ({ ...c, days: daysSince(c.balanceSince, now) }));
  return {
    hello: greeting(new Date(now)),
    now,
    firstName: session.me ? String(session.me.name || '').trim().split(/\s+/)[0] : '',
    ownerCards: ownerCards(),
    money: 'wait',
    sales: null,
    cash: null,
    collect: collectCard(S.customers, now),
    pay: payCard(S.suppliers),
    mine: null,
    quick: QUICK.filter((q) => mayOpen(q.view, a) && (!q.need || can(q.need))),
    attention: {
      low: lowStock(S.products),
      late,
      lateShown: ownerCards(),
      held: Array.isArray(held) ? held.length : 0,
    },
  };
}

export function viewHome(main) {
  const id = ++drawId;
  early = !listsHere();
  const m = model();
  m.lists = !early;
  const draw = () => {
    if (id !== drawId || S.view !== 'home') return; // left the screen meanwhile
    main.innerHTML = homeHtml(m);
  };
  draw();
  main.onclick = (e) => {
    const el = /** @type {HTMLElement} */ (e.target).closest('[data-go]');
    if (el) go(el.dataset.go);
  };
  const today = ymd(new Date());
  const yesterdayDate = new Date();
  yesterdayDate.setDate(yesterdayDate.getDate() - 1);
  const work = m.ownerCards
    ? Promise.all([dayMoney(S.store, today), dayMoney(S.store, ymd(yesterdayDate))]).then(([t, y]) => {
        m.sales = salesCard(t, y);
        m.cash = cashCard(t);
      })
    : dayMoney(S.store, today).then((t) => {
        m.mine = myBillsCard(t.invs, session.me ? session.me.id : '');
      });
  work.then(
    () => {
      m.money = 'ok';
      draw();
    },
    (e) => {
      m.money = `Could not add up today's money (${e && e.message ? e.message : 'error'}).`;
      draw();
    },
  );
}

// Data changes leave the screen alone, except the first arrival of the lists
// when it was opened before them (right after start): then it is drawn once more.
registerScreen('home', {
  render: viewHome,
  soft: (main) => {
    if (early && listsHere()) viewHome(main);
  },
});
