import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { locs, multiLoc, stockAt, hereLocs, isRemoteLoc, myLoc, stkHere } from './stock-places.js';
import { ensureLocs, moveStock } from './stock-moves.js';

const two = { locations: [' Shop ', '', 'Godown', '  '] };
const three = { locations: ['Shop', 'Godown', 'Branch B'] };
const branch = { mode: 'main', here: ['Shop', 'Godown', 'Not listed'], remote: ['Branch B', 'Godown'] };

describe('stock place readings', () => {
  test('locs trims and drops blanks; two or more places turn per-place stock on', () => {
    assert.deepEqual(locs(two), ['Shop', 'Godown']);
    assert.equal(multiLoc(two), true);
    for (const s of [{}, { locations: [] }, { locations: ['Shop', ' '] }, { locations: 'Shop,Godown' }]) {
      assert.equal(multiLoc(s), false, JSON.stringify(s));
    }
  });

  test('stockAt: without per-place stock everything is at the first place', () => {
    const old = { stock: 40 };
    const split = { stock: 37, stockAt: { Shop: 40, Godown: -3 } };
    const cases = [
      [old, 'Shop', two, 40],
      [old, 'Godown', two, 0],
      [split, 'Shop', two, 40],
      [split, 'Godown', two, -3],
      [split, 'Elsewhere', two, 0],
      [split, '', {}, 37], // one place: the overall stock
      [null, 'Shop', two, 0],
    ];
    for (const [p, loc, s, want] of cases) assert.equal(stockAt(p, loc, s), want, `${JSON.stringify(p)} at ${loc}`);
  });

  test('hereLocs, isRemoteLoc and myLoc with and without a branch link', () => {
    assert.deepEqual(hereLocs(three, null), ['Shop', 'Godown', 'Branch B']);
    assert.deepEqual(hereLocs(three, { mode: '' }), ['Shop', 'Godown', 'Branch B'], 'not in a group');
    assert.deepEqual(hereLocs(three, branch), ['Shop', 'Godown']);
    assert.deepEqual(hereLocs(three, { mode: 'branch', here: ['Nowhere'] }), ['Shop', 'Godown', 'Branch B'], 'none listed: all');

    assert.equal(isRemoteLoc('Branch B', branch), true);
    assert.equal(isRemoteLoc('Godown', branch), false, 'listed as here too');
    assert.equal(isRemoteLoc('Branch B', null), false);
    assert.equal(isRemoteLoc('Branch B', { mode: '', remote: ['Branch B'] }), false);

    const cases = [
      [three, null, 'Godown', 'Godown'],
      [three, null, 'Gone', 'Shop'],
      [three, null, null, 'Shop'],
      [three, branch, 'Branch B', 'Shop'], // remembered, but another branch's place
      [three, { mode: 'branch', here: ['Branch B'], remote: ['Shop'] }, null, 'Branch B'],
      [{ locations: ['Shop'] }, null, 'Shop', ''],
      [{}, null, 'Shop', ''],
    ];
    for (const [s, b, saved, want] of cases) assert.equal(myLoc(s, b, saved), want, `${JSON.stringify(b)} ${saved}`);
  });

  test('stkHere: the places served here with a branch link, else the overall stock', () => {
    const p = { stock: 100, stockAt: { Shop: 30, Godown: 20.5, 'Branch B': 49.5 } };
    assert.equal(stkHere(p, three, branch), 50.5);
    assert.equal(stkHere(p, three, null), 100);
    assert.equal(stkHere({ stock: 12 }, three, branch), 12, 'no per-place stock yet: all at the first place');
    assert.equal(stkHere(null, three, branch), 0);
  });
});

/**
 * An in-memory adapter in the shape of the server one: get, patch and the
 * store's atomic add (`inc`). Every call is recorded; `gate` lets a test hold
 * a call until it says so, to interleave two counters.
 */
function fakeStore(docs) {
  const calls = [];
  const data = structuredClone(docs);
  const tick = () => new Promise((r) => setImmediate(r));
  return {
    calls,
    data,
    async get(c, id) {
      calls.push(['get', c, id]);
      await tick();
      const d = data[c]?.[id];
      return d ? { id, ...structuredClone(d) } : null;
    },
    async patch(c, id, fields) {
      calls.push(['patch', c, id, structuredClone(fields)]);
      await tick();
      if (!data[c]?.[id]) throw Object.assign(new Error('not found'), { status: 404 });
      Object.assign(data[c][id], structuredClone(fields));
    },
    async put() {
      throw new Error('put must not be used for stock');
    },
    async inc(c, id, field, n) {
      calls.push(['inc', c, id, field, n]);
      await tick();
      const doc = data[c]?.[id];
      if (!doc) throw Object.assign(new Error('not found'), { status: 404 });
      const parts = field.split('.');
      let at = doc;
      for (const k of parts.slice(0, -1)) at = at[k] && typeof at[k] === 'object' ? at[k] : (at[k] = {});
      const last = parts.at(-1);
      at[last] = Math.round(((Number(at[last]) || 0) + n) * 100) / 100;
      return { v: at[last] };
    },
  };
}

describe('moveStock', () => {
  test('selling 3 at the second place first writes the per-place record, then adds through the atomic add', async () => {
    const db = fakeStore({ products: { p1: { name: 'Rice', stock: 40 } } });
    const page = { id: 'p1', name: 'Rice', stock: 40 };
    const res = await moveStock(db, 'p1', -3, 'Godown', { settings: two, productOf: () => page });
    assert.deepEqual(res, { ok: true, moved: true });
    assert.deepEqual(db.calls, [
      ['get', 'products', 'p1'],
      ['patch', 'products', 'p1', { stockAt: { Shop: 40 } }],
      ['inc', 'products', 'p1', 'stock', -3],
      ['inc', 'products', 'p1', 'stockAt.Godown', -3],
    ]);
    assert.deepEqual(db.data.products.p1, { name: 'Rice', stock: 37, stockAt: { Shop: 40, Godown: -3 } });
    assert.deepEqual(page.stockAt, { Shop: 40 }, 'the page copy takes the record too');

    db.calls.length = 0;
    await moveStock(db, 'p1', 5, 'Shop', { settings: two, productOf: () => page });
    assert.deepEqual(db.calls, [
      ['inc', 'products', 'p1', 'stock', 5],
      ['inc', 'products', 'p1', 'stockAt.Shop', 5],
    ], 'once the record exists, only additions');
    assert.deepEqual(db.data.products.p1, { name: 'Rice', stock: 42, stockAt: { Shop: 45, Godown: -3 } });
  });

  test('with one place only the overall stock changes; the delta is rounded to paise', async () => {
    for (const settings of [{}, { locations: ['Shop'] }]) {
      const db = fakeStore({ products: { p1: { stock: 10 } } });
      await moveStock(db, 'p1', -2.346, '', { settings, productOf: () => ({ id: 'p1', stock: 10 }) });
      assert.deepEqual(db.calls, [['inc', 'products', 'p1', 'stock', -2.35]]);
      assert.equal(db.data.products.p1.stock, 7.65);
    }
  });

  test('an empty place means this browser\'s place', async () => {
    const db = fakeStore({ products: { p1: { stock: 10, stockAt: { Shop: 4, Godown: 6 } } } });
    const page = { id: 'p1', stock: 10, stockAt: { Shop: 4, Godown: 6 } };
    await moveStock(db, 'p1', -1, '', { settings: two, saved: 'Godown', productOf: () => page });
    assert.deepEqual(db.calls.at(-1), ['inc', 'products', 'p1', 'stockAt.Godown', -1]);
  });

  test('nothing happens for services, an empty product, a zero delta or a product that is gone', async () => {
    const db = fakeStore({ products: { svc: { stock: 0, trackStock: false }, p1: { stock: 5 } } });
    const cases = [
      ['svc', -1, () => ({ id: 'svc', trackStock: false })],
      ['svc', -1, () => null], // not on the page: read from the store, still a service
      ['', -1, () => null],
      ['p1', 0, () => ({ id: 'p1' })],
      ['p1', 0.001, () => ({ id: 'p1' })],
      ['gone', -1, () => null],
    ];
    for (const [pid, delta, productOf] of cases) {
      const res = await moveStock(db, pid, delta, 'Shop', { settings: two, productOf });
      assert.deepEqual(res, { ok: true, moved: false }, `${pid} ${delta}`);
    }
    assert.ok(db.calls.every((c) => c[0] === 'get'), 'only reads');
    assert.deepEqual(db.data.products.svc, { stock: 0, trackStock: false });
  });

  test('a failing store is reported, not thrown', async () => {
    const db = fakeStore({ products: { p1: { stock: 5 } } });
    db.inc = async () => {
      throw new Error('Cannot reach the main computer. Is Parvelok running on it?');
    };
    const res = await moveStock(db, 'p1', -1, '', { settings: {}, productOf: () => ({ id: 'p1' }) });
    assert.deepEqual(res, { ok: false, error: 'Cannot reach the main computer. Is Parvelok running on it?' });
  });

  test('an adapter with its own bump is used as it is', async () => {
    const bumps = [];
    const db = { bump: async (...a) => bumps.push(a), get: async () => null, patch: async () => {} };
    await moveStock(db, 'p1', -2, '', { settings: {}, productOf: () => ({ id: 'p1' }) });
    assert.deepEqual(bumps, [['products', 'p1', 'stock', -2]]);
  });

  test('many concurrent sales of one product all count', async () => {
    const db = fakeStore({ products: { p1: { stock: 100, stockAt: { Shop: 60, Godown: 40 } } } });
    const page = { id: 'p1', stock: 100, stockAt: { Shop: 60, Godown: 40 } };
    const at = { settings: two, productOf: () => page };
    await Promise.all(Array.from({ length: 20 }, (_, i) => moveStock(db, 'p1', -1, i % 2 ? 'Godown' : 'Shop', at)));
    assert.deepEqual(db.data.products.p1, { stock: 80, stockAt: { Shop: 50, Godown: 30 } });
    assert.ok(db.calls.every((c) => c[0] === 'inc'), 'never read and written back');
  });
});

test('ensureLocs keeps a record another counter made, and leaves single-place shops alone', async () => {
  const db = fakeStore({ products: { p1: { stock: 9, stockAt: { Shop: 4, Godown: 5 } } } });
  const stale = { id: 'p1', stock: 9 };
  assert.deepEqual(await ensureLocs(db, 'p1', { settings: two, product: stale }), { ok: true });
  assert.deepEqual(db.calls, [['get', 'products', 'p1']], 'no write over the other counter\'s record');
  assert.deepEqual(stale.stockAt, { Shop: 4, Godown: 5 });

  const one = fakeStore({ products: { p1: { stock: 9 } } });
  await ensureLocs(one, 'p1', { settings: { locations: ['Shop'] }, product: { id: 'p1' } });
  assert.deepEqual(one.calls, []);
});
