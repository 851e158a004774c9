import { test } from 'node:test';
import assert from 'node:assert/strict';
import { uid, batchId, newUserId, newProductId, newCustomerId, newPaymentId, newOfferId, newDeviceId } from './ids.js';

test('uid is the time in base 36 followed by six random base-36 characters', () => {
  const now = Date.UTC(2025, 5, 1, 10, 0);
  const head = now.toString(36);
  const id = uid(now);
  assert.match(id, /^[0-9a-z]+$/);
  assert.equal(id.slice(0, head.length), head);
  assert.equal(id.length, head.length + 6);
  assert.match(uid(), new RegExp(`^[0-9a-z]{${Date.now().toString(36).length + 6}}$`));
});

test('uids made in the same millisecond still differ', () => {
  const now = Date.now();
  const ids = new Set(Array.from({ length: 200 }, () => uid(now)));
  assert.equal(ids.size, 200);
});

test('record identifiers carry their collection prefix', () => {
  const cases = [
    [newUserId, /^u[0-9a-z]{14,}$/],
    [newProductId, /^p[0-9a-z]{14,}$/],
    [newCustomerId, /^c[0-9a-z]{14,}$/],
    [newPaymentId, /^pay[0-9a-z]{14,}$/],
    [newOfferId, /^of[0-9a-z]{14,}$/],
    [newDeviceId, /^d[0-9a-z]{28,}$/],
  ];
  for (const [make, shape] of cases) assert.match(make(), shape, make.name);
});

test('batch identifiers keep only plain characters of the batch number', () => {
  const cases = [
    [['p1', 'B12'], 'p1_B12'],
    [['p1', 'a.b_c-D9'], 'p1_a.b_c-D9'],
    [['p1', 'B 12/3'], 'p1_B-12-3'],
    [['p1', 'LOT#5 (new)'], 'p1_LOT-5--new-'],
    [['p1', 'बैच1'], 'p1_---1'],
    [['p1', ''], 'p1_'],
  ];
  for (const [[pid, b], want] of cases) assert.equal(batchId(pid, b), want, `batchId(${pid}, ${b})`);
});
