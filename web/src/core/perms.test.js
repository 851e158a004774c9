import { test } from 'node:test';
import assert from 'node:assert/strict';
import { roleCan, featOn, DEFAULT_PERMS, PERMS, deniedText, industryOff } from './perms.js';
import { resolveView, visibleScreens } from './nav-rules.js';

test('roles fall back to the defaults key by key', () => {
  const stored = { cashier: { 'bill.rate': true, bill: false }, salesman: {} };
  const cases = [
    ['owner may everything', 'owner', undefined, 'accounts', true],
    ['preview (nobody logged in) may everything', null, stored, 'settings', true],
    ['cashier default: no rate change', 'cashier', undefined, 'bill.rate', false],
    ['cashier default: bill', 'cashier', undefined, 'bill', true],
    ['stored yes beats the default no', 'cashier', stored, 'bill.rate', true],
    ['stored no beats the default yes', 'cashier', stored, 'bill', false],
    ['no stored value for the key: default', 'cashier', stored, 'payments', true],
    ['no stored value for bill.rate falls back to no', 'salesman', stored, 'bill.rate', false],
    ['salesman may take quotations', 'salesman', stored, 'quotes', true],
    ['manager default', 'manager', stored, 'reports.profit', true],
    ['unknown role may nothing', 'guest', stored, 'bill', false],
    ['stored text "true" is not yes', 'cashier', { cashier: { reports: 'true' } }, 'reports', false],
  ];
  for (const [name, role, st, key, want] of cases) assert.equal(roleCan(role, st, key), want, name);
});

test('the default table covers every permission for every role', () => {
  for (const role of ['manager', 'cashier', 'salesman']) {
    assert.deepEqual(Object.keys(DEFAULT_PERMS[role]).sort(), PERMS.map((p) => p.key).sort(), role);
  }
  assert.equal(deniedText('bill.cancel'), "You don't have permission: Cancel bills");
});

test('features are on unless switched off; shop types switch some off', () => {
  assert.equal(featOn({}, 'team'), true);
  assert.equal(featOn({ off: ['team'] }, 'team'), false);
  assert.equal(featOn({ off: 'team' }, 'team'), true, 'a broken list switches nothing off');
  assert.deepEqual(industryOff('clothing'), ['scale', 'batch']);
  assert.deepEqual(industryOff('grocery'), []);
  assert.deepEqual(industryOff('nonsense'), []);
  industryOff('pharmacy').push('x');
  assert.deepEqual(industryOff('pharmacy'), ['scale'], 'callers get a copy');
});

const access = (role, server = true, stored) => ({ role, server, can: (k) => roleCan(role, stored, k) });

test('screens open by role, mode and permission', () => {
  const cases = [
    ['cashier: accounts refused even when granted', access('cashier', true, { cashier: { accounts: true } }), 'accounts', 'bill'],
    ['manager: accounts', access('manager'), 'accounts', 'accounts'],
    ['cashier: reports refused', access('cashier'), 'reports', 'bill'],
    ['cashier: cash book through expenses', access('cashier'), 'cash', 'cash'],
    ['salesman: quotes', access('salesman'), 'quotes', 'quotes'],
    ['salesman: bill screen through quotes', access('salesman'), 'bill', 'bill'],
    ['salesman: invoices need bill', access('salesman'), 'invoices', 'bill'],
    ['preview: online needs the server', access(null, false), 'online', 'bill'],
    ['server owner: online', access('owner'), 'online', 'online'],
    ['unknown screen', access('owner'), 'nowhere', 'bill'],
    ['help always', access('salesman'), 'help', 'help'],
    ['no bill and no quotes: home', access('salesman', true, { salesman: { quotes: false } }), 'reports', 'home'],
  ];
  for (const [name, a, view, want] of cases) assert.equal(resolveView(view, a), want, name);
  assert.deepEqual(
    visibleScreens(access('cashier')).map((s) => s.view),
    ['home', 'bill', 'invoices', 'online', 'quotes', 'products', 'inventory', 'customers', 'cash', 'settings', 'help'],
  );
});
