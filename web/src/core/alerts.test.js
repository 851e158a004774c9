import { test } from 'node:test';
import assert from 'node:assert/strict';
import { raiseAlert, newAlertId } from './alerts.js';
import { S, session } from './state.js';
import { createLocalStore } from './local-store.js';
import { withDefaults } from '../lib/settings.js';

const mem = () => {
  const m = new Map();
  return { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, String(v)) };
};

test('an alert is stored only while the team feature is on, and never fails its caller', async () => {
  session.me = { id: 'u2', name: 'Kiran', role: 'cashier' };
  S.store = createLocalStore(mem());
  S.settings = withDefaults({});
  const before = Date.now();
  await raiseAlert('discount', 'INV/25-26/0001: discount ₹30.00 (15%) by Kiran', 'INV/25-26/0001');
  const [a] = await S.store.query('alerts');
  assert.match(a.id, /^al[0-9a-z]+$/);
  assert.ok(a.at >= before && a.at <= Date.now());
  assert.deepEqual(
    { type: a.type, text: a.text, ref: a.ref, by: a.by, seen: a.seen },
    { type: 'discount', text: 'INV/25-26/0001: discount ₹30.00 (15%) by Kiran', ref: 'INV/25-26/0001', by: { id: 'u2', name: 'Kiran' }, seen: false },
  );

  S.settings = withDefaults({ off: ['team'] });
  await raiseAlert('belowcost', 'not wanted', 'x');
  assert.equal((await S.store.query('alerts')).length, 1);

  S.settings = withDefaults({});
  S.store = { put: async () => Promise.reject(new Error('disk full')) };
  await assert.doesNotReject(raiseAlert('cancel', 'x'));
  assert.match(newAlertId(1_750_000_000_000), /^al[0-9a-z]{8}[0-9a-z]{4}$/);
});
