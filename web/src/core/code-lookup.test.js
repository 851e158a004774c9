import { test } from 'node:test';
import assert from 'node:assert/strict';
import { S } from './state.js';
import { createLocalStore } from './local-store.js';
import { findElsewhere, keptProduct, KEEP_MAX } from './code-lookup.js';
import { withDefaults } from '../lib/settings.js';

const flush = () => new Promise((r) => setImmediate(r));

/** The browser-local store (in memory), counting the queries and open watches it is given. */
function countingStore() {
  const st = createLocalStore(null);
  const seen = { queries: 0, watches: 0 };
  const query = st.query.bind(st);
  const watchDoc = st.watchDoc.bind(st);
  st.query = (c, q) => {
    seen.queries++;
    return query(c, q);
  };
  st.watchDoc = (c, i, cb, err) => {
    seen.watches++;
    const stop = watchDoc(c, i, cb, err);
    return () => {
      seen.watches--;
      stop();
    };
  };
  return { st, seen };
}

test('a code found in the store is kept, kept fresh, and found again without asking', async () => {
  const { st, seen } = countingStore();
  S.store = st;
  S.settings = withDefaults({ scale: { on: true } });
  await st.put('products', 'pKesar', { name: 'Zafrani Kesar 1g', barcode: '8907000000017', retail: 300 });
  await st.put('products', 'pMoong', { name: 'Zz Moong Dal loose', scaleCode: '456', retail: 120, unit: 'kg' });

  const hit = await findElsewhere('8907000000017');
  assert.equal(hit?.product.id, 'pKesar');
  assert.equal(keptProduct('pKesar')?.retail, 300);
  const asked = seen.queries;
  assert.ok(asked > 0);
  assert.equal((await findElsewhere(' 8907000000017 '))?.product.id, 'pKesar');
  assert.equal(seen.queries, asked, 'the second scan asks nothing');

  // A price changed at another counter reaches the kept copy; a delete forgets it.
  await st.patch('products', 'pKesar', { retail: 320 });
  await flush();
  assert.equal(keptProduct('pKesar')?.retail, 320);
  await st.remove('products', 'pKesar');
  await flush();
  assert.equal(keptProduct('pKesar'), undefined);
  assert.equal(seen.watches, 0, 'its watch is stopped');

  // A scale label reads its weight; with labels left out it is only a code.
  const label = await findElsewhere('2100456007505', { mode: 'retail' });
  assert.deepEqual([label?.product.id, label?.scaleQty], ['pMoong', 0.75]);
  assert.equal(await findElsewhere('2100456007505', { labels: false }), null);
  assert.equal(await findElsewhere('7777000011112'), null);
});

test('the least recently used product goes first once too many are kept', async () => {
  const { st, seen } = countingStore();
  S.store = st;
  S.settings = withDefaults({});
  const code = (i) => `LRU-${String(i).padStart(3, '0')}`;
  for (let i = 0; i <= KEEP_MAX; i++) await st.put('products', `pl${i}`, { name: `Lru ${i}`, sku: code(i), retail: 1 });
  await findElsewhere(code(0));
  await findElsewhere(code(1));
  for (let i = 2; i < KEEP_MAX; i++) await findElsewhere(code(i));
  await findElsewhere(code(0)); // used again: pl1 is now the oldest
  await findElsewhere(code(KEEP_MAX));
  assert.equal(keptProduct('pl1'), undefined);
  assert.equal(keptProduct('pl0')?.sku, code(0));
  assert.equal(keptProduct(`pl${KEEP_MAX}`)?.sku, code(KEEP_MAX));
  assert.equal(seen.watches, KEEP_MAX);
});

test('a store that cannot answer fails the lookup instead of calling the code unknown', async () => {
  const { st } = countingStore();
  S.store = st;
  st.query = async () => {
    throw Object.assign(new Error('Cannot reach the main computer. Is Parvelok running on it?'), { status: 0, code: 'offline' });
  };
  await assert.rejects(findElsewhere('8900000000000'), /Cannot reach the main computer/);
});
