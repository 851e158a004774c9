import { test } from 'node:test';
import assert from 'node:assert/strict';
import { planBatches, planReturn, allocateBatches, returnBatches } from './batches.js';
import { createLocalStore } from '../../core/local-store.js';

const b = (id, qty, expiry) => ({ id, batch: id.toUpperCase(), qty, expiry });

test('batches are taken earliest expiry first, undated last, as far as they go', () => {
  const may = b('may', 5, '2026-05-31');
  const mar = b('mar', 3, '2026-03-31');
  const none = b('none', 10, '');
  const cases = [
    { name: 'March, then May, then the undated batch', batches: [may, none, mar], qty: 10, want: 'mar:3@2026-03-31 may:5@2026-05-31 none:2@' },
    { name: 'one batch is enough', batches: [may, none, mar], qty: 2, want: 'mar:2@2026-03-31' },
    { name: 'more than all batches: recorded as far as they go', batches: [may, mar], qty: 20, want: 'mar:3@2026-03-31 may:5@2026-05-31' },
    { name: 'empty and negative batches are skipped', batches: [b('gone', 0, '2020-01-01'), b('neg', -4, '2020-02-01'), may], qty: 1, want: 'may:1@2026-05-31' },
    { name: 'fractions in paise', batches: [b('x', 0.3, '2026-01-01'), b('y', 1, '2026-02-01')], qty: 0.1 + 0.6, want: 'x:0.3@2026-01-01 y:0.4@2026-02-01' },
    { name: 'equal dates keep their order', batches: [b('a', 1, '2026-01-01'), b('b', 1, '2026-01-01')], qty: 2, want: 'a:1@2026-01-01 b:1@2026-01-01' },
    { name: 'nothing to take', batches: [may], qty: 0, want: '' },
  ];
  for (const c of cases) {
    const got = planBatches(c.batches, c.qty)
      .map((r) => `${r.id}:${r.q}@${r.exp}`)
      .join(' ');
    assert.equal(got, c.want, c.name);
  }
  assert.deepEqual(planBatches([mar], 1)[0], { id: 'mar', b: 'MAR', exp: '2026-03-31', q: 1 });
});

test('giving back walks the batches in reverse, each at most what was taken', () => {
  const taken = [
    { id: 'mar', q: 3 },
    { id: 'may', q: 5 },
    { id: 'none', q: 2 },
  ];
  const cases = [
    { qty: 10, want: 'none:2 may:5 mar:3' },
    { qty: 6, want: 'none:2 may:4' },
    { qty: 1.5, want: 'none:1.5' },
    { qty: 50, want: 'none:2 may:5 mar:3' },
    { qty: 0, want: '' },
  ];
  for (const c of cases) {
    assert.equal(
      planReturn(taken, c.qty)
        .map((r) => `${r.id}:${r.q}`)
        .join(' '),
      c.want,
      `give back ${c.qty}`,
    );
  }
});

function memStorage() {
  const m = new Map();
  return { getItem: (k) => (m.has(k) ? m.get(k) : null), setItem: (k, v) => m.set(k, String(v)) };
}

async function shopWithBatches() {
  const db = createLocalStore(memStorage());
  await db.put('batches', 'p1_A', { pid: 'p1', batch: 'A', expiry: '2026-05-01', qty: 4 });
  await db.put('batches', 'p1_B', { pid: 'p1', batch: 'B', expiry: '2026-03-01', qty: 2 });
  await db.put('batches', 'p2_C', { pid: 'p2', batch: 'C', expiry: '2026-01-01', qty: 9 });
  return db;
}
const qtys = async (db) => Object.fromEntries((await db.query('batches', {})).map((d) => [d.id, d.qty]));

test('a sale lowers the batches of its product in the store, and giving back restores them', async () => {
  const db = await shopWithBatches();
  const got = await allocateBatches('p1', 5, db);
  assert.deepEqual(got, {
    ok: true,
    records: [
      { id: 'p1_B', b: 'B', exp: '2026-03-01', q: 2 },
      { id: 'p1_A', b: 'A', exp: '2026-05-01', q: 3 },
    ],
  });
  assert.deepEqual(await qtys(db), { p1_A: 1, p1_B: 0, p2_C: 9 }, 'another product is untouched');
  assert.deepEqual(await returnBatches(got.records, 4, db), { ok: true });
  assert.deepEqual(await qtys(db), { p1_A: 4, p1_B: 1, p2_C: 9 });
});

test('a failed batch write gives back what was already taken; a failed query fails the allocation', async () => {
  const db = await shopWithBatches();
  const failing = {
    ...db,
    query: db.query,
    get: db.get,
    async patch(c, id, d) {
      if (id === 'p1_A') throw new Error('disk full');
      return db.patch(c, id, d);
    },
  };
  assert.deepEqual(await allocateBatches('p1', 5, failing), { ok: false, error: 'disk full' });
  assert.deepEqual(await qtys(db), { p1_A: 4, p1_B: 2, p2_C: 9 }, 'nothing stays taken');

  const down = { query: async () => Promise.reject(new Error('Cannot reach the main computer. Is Parvelok running on it?')) };
  assert.deepEqual(await allocateBatches('p1', 1, down), { ok: false, error: 'Cannot reach the main computer. Is Parvelok running on it?' });
});
