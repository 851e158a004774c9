import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { createLocalStore, LOCAL_PREFIX } from './local-store.js';
import { createServerStore } from './server-store.js';
import { bump, queryAll } from './store-ops.js';

/** A Storage stand-in: a Map, optionally refusing writes like a full quota. */
function memStorage(init = {}) {
  const m = new Map(Object.entries(init));
  return {
    m,
    full: false,
    getItem: (k) => (m.has(k) ? m.get(k) : null),
    setItem(k, v) {
      if (this.full) throw new Error('QuotaExceededError');
      m.set(k, String(v));
    },
  };
}
const flush = () => new Promise((r) => setImmediate(r));

describe('browser-local store', () => {
  test('documents survive a new page on the same storage', async () => {
    const st = memStorage();
    const a = createLocalStore(st);
    await a.put('products', 'p1', { name: 'Tea', stock: 4, id: 'ignored' });
    await a.patch('products', 'p1', { stock: 5, extra: { x: 1 } });
    const b = createLocalStore(st);
    assert.deepEqual(await b.get('products', 'p1'), { name: 'Tea', stock: 5, extra: { x: 1 }, id: 'p1' });
    assert.deepEqual(JSON.parse(st.m.get(LOCAL_PREFIX + 'products')), { p1: { name: 'Tea', stock: 5, extra: { x: 1 } } });
    await b.remove('products', 'p1');
    assert.equal(await a.get('products', 'p1'), null, 'the other page sees the delete');
  });

  test('patching a missing document fails with 404 and writes nothing', async () => {
    const st = memStorage();
    const s = createLocalStore(st);
    await assert.rejects(s.patch('customers', 'nope', { a: 1 }), (e) => e.status === 404 && e.code === 'missing');
    assert.equal(st.m.size, 0);
  });

  test('a damaged entry or a full storage keeps the page working in memory', async () => {
    const st = memStorage({ [LOCAL_PREFIX + 'products']: '{not json' });
    const s = createLocalStore(st);
    assert.deepEqual(await s.query('products'), []);
    st.full = true;
    await s.put('products', 'p1', { name: 'Soap' });
    assert.equal((await s.get('products', 'p1')).name, 'Soap');
    assert.equal(st.m.get(LOCAL_PREFIX + 'products'), '{not json', 'nothing half-written');
  });

  test('queries use the server rules', async () => {
    const s = createLocalStore(memStorage());
    await s.put('products', 'b', { name: 'B', stock: '5' });
    await s.put('products', 'a', { name: 'A', stock: 5 });
    await s.put('products', 'c', { stock: 1 });
    const q = await s.query('products', { where: [['stock', '==', 5]] });
    assert.deepEqual(q.map((d) => d.id), ['a']);
    const o = await s.query('products', { orderBy: ['name', 'desc'], limit: 2 });
    assert.deepEqual(o.map((d) => d.id), ['b', 'a'], 'documents with a name first, then cut');
  });

  test('watches fire once when opened and once per burst of writes', async () => {
    const s = createLocalStore(memStorage());
    const seen = [];
    const docSeen = [];
    const stop = s.watch('products', { orderBy: ['name'] }, (list) => seen.push(list.map((d) => d.name)));
    s.watchDoc('meta', 'settings', (d) => docSeen.push(d));
    await flush();
    assert.deepEqual(seen, [[]]);
    assert.deepEqual(docSeen, [null]);
    await Promise.all([s.put('products', 'p1', { name: 'Tea' }), s.put('products', 'p2', { name: 'Atta' }), s.put('customers', 'c1', {})]);
    await flush();
    assert.deepEqual(seen, [[], ['Atta', 'Tea']], 'two writes, one re-read; customers do not wake it');
    stop();
    await s.put('products', 'p3', { name: 'Dal' });
    await flush();
    assert.equal(seen.length, 2, 'a stopped watch hears nothing');
    assert.equal(docSeen.length, 1);
  });

  test('counters hand out 1, 2, 3 and survive a reload', async () => {
    const st = memStorage();
    const a = createLocalStore(st);
    assert.deepEqual([await a.nextCounter('fy2526'), await a.nextCounter('fy2526'), await a.nextCounter('cnfy2526')], [1, 2, 1]);
    assert.equal(await createLocalStore(st).nextCounter('fy2526'), 3);
  });
});

describe('bump', () => {
  test('adds with paise rounding, nested places, and leaves missing documents alone', async () => {
    const s = createLocalStore(memStorage());
    await s.put('products', 'p1', { stock: 0, stockAt: { Shop: 2, Godown: 7 } });
    for (let i = 0; i < 3; i++) await bump(s, 'products', 'p1', 'stock', 0.1);
    await bump(s, 'products', 'p1', 'stockAt.Shop', -1.25);
    await bump(s, 'products', 'p1', 'stockAt.New', 1);
    await bump(s, 'products', 'gone', 'stock', 1);
    const d = await s.get('products', 'p1');
    assert.equal(d.stock, 0.3);
    assert.deepEqual(d.stockAt, { Shop: 0.75, Godown: 7, New: 1 });
    assert.equal(await s.get('products', 'gone'), null);
  });

  test('uses the atomic add where there is one; 404 is quiet, other errors are not', async () => {
    const calls = [];
    const fail = (status) => Object.assign(new Error('x'), { status });
    const st = {
      inc: async (c, i, f, n) => {
        calls.push([c, i, f, n]);
        if (i === 'gone') throw fail(404);
        if (i === 'down') throw fail(0);
        return 1;
      },
      get: async () => assert.fail('must not read back'),
    };
    await bump(st, 'customers', 'c1', 'balance', 250);
    await bump(st, 'customers', 'c1', 'balance', 0);
    await bump(st, 'customers', 'gone', 'balance', 5);
    await assert.rejects(bump(st, 'customers', 'down', 'balance', 5), (e) => e.status === 0);
    assert.deepEqual(calls.map((c) => c[1]), ['c1', 'gone', 'down'], 'a zero change calls nothing');
  });
});

describe('queryAll', () => {
  const seeded = (n, stamp) => {
    const docs = {};
    for (let i = 0; i < n; i++) docs[`i${String(i).padStart(5, '0')}`] = { createdAt: stamp(i), total: i };
    return createLocalStore(memStorage({ [LOCAL_PREFIX + 'invoices']: JSON.stringify(docs) }));
  };

  test('reads past the page size across shared time stamps without repeats', async () => {
    // 2,500 bills, seven per millisecond: page ends fall inside groups of one time stamp
    const s = seeded(2500, (i) => 1000 + Math.floor(i / 7));
    const all = await queryAll(s, 'invoices');
    assert.equal(all.length, 2500);
    assert.equal(new Set(all.map((d) => d.id)).size, 2500);
    const part = await queryAll(s, 'invoices', { from: 1010, to: 1200, where: [['total', '>=', 150]] });
    // stamps 1010..1199 hold bills 70..1399; of those, 150..1399 pass the condition
    assert.deepEqual([part.length, part[0].total, part.at(-1).total], [1250, 150, 1399]);
  });

  test('stops instead of looping when one time stamp fills a whole page', async () => {
    const s = seeded(1200, () => 5);
    const all = await queryAll(s, 'invoices');
    assert.equal(all.length, 1000);
  });
});

describe('server store', () => {
  function fakeServer() {
    const calls = [];
    const streams = [];
    let answer = (path) => (path.startsWith('doc') ? { exists: true, doc: { v: calls.length } } : [{ id: 'x', n: calls.length }]);
    const api = async (path, body) => {
      calls.push({ path, body });
      return answer(path, body);
    };
    const openEvents = () => {
      const es = { readyState: 1, closed: false, close() { this.closed = true; } };
      streams.push(es);
      return es;
    };
    return { api, openEvents, calls, streams, setAnswer: (f) => (answer = f) };
  }
  const send = (es, c) => es.onmessage({ data: JSON.stringify({ c, i: 'any' }) });

  test('ten change messages within 100 ms cause one refresh of each watch', async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    const srv = fakeServer();
    const store = createServerStore({ api: srv.api, openEvents: srv.openEvents, timers: globalThis });
    store.start();
    const got = { a: 0, b: 0, doc: 0, other: 0 };
    store.watch('products', { orderBy: ['name'] }, () => got.a++);
    store.watch('products', { where: [['active', '==', true]] }, () => got.b++);
    store.watchDoc('products', 'p1', () => got.doc++);
    store.watch('customers', {}, () => got.other++);
    await flush();
    assert.deepEqual(got, { a: 1, b: 1, doc: 1, other: 1 }, 'each watch reads once when opened');
    const before = srv.calls.length;
    for (let i = 0; i < 10; i++) {
      send(srv.streams[0], 'products');
      t.mock.timers.tick(10);
    }
    await flush();
    assert.equal(srv.calls.length, before, 'nothing read while messages still arrive');
    t.mock.timers.tick(30);
    await flush();
    assert.deepEqual(got, { a: 2, b: 2, doc: 2, other: 1 });
    assert.equal(srv.calls.length, before + 3);
    t.mock.timers.tick(1000);
    await flush();
    assert.deepEqual(got, { a: 2, b: 2, doc: 2, other: 1 }, 'no second refresh for the same burst');
    store.close();
  });

  test('a slow old answer never overwrites a newer one', async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    const srv = fakeServer();
    const resolvers = [];
    const api = (path, body) => new Promise((r) => resolvers.push(() => r([{ id: String(resolvers.length) }])));
    const store = createServerStore({ api, openEvents: srv.openEvents });
    store.start();
    const seen = [];
    store.watch('products', {}, (l) => seen.push(l[0].id));
    send(srv.streams[0], 'products');
    t.mock.timers.tick(120);
    assert.equal(resolvers.length, 2);
    resolvers[1]();
    await flush();
    resolvers[0]();
    await flush();
    assert.deepEqual(seen, ['2']);
    store.close();
  });

  test('a broken stream is reported, reopened, and every watch re-read on return', async (t) => {
    t.mock.timers.enable({ apis: ['setTimeout'] });
    const srv = fakeServer();
    const states = [];
    const store = createServerStore({ api: srv.api, openEvents: srv.openEvents, onStream: (s) => states.push(s), reopenMs: 3000 });
    store.start();
    let n = 0;
    store.watch('products', {}, () => n++);
    store.watch('meta', {}, () => n++);
    await flush();
    const es = srv.streams[0];
    es.readyState = 2; // the browser gave up on this one
    es.onerror();
    assert.deepEqual(states, ['error']);
    t.mock.timers.tick(3000);
    assert.equal(srv.streams.length, 2);
    assert.ok(es.closed);
    srv.streams[1].onopen();
    await flush();
    assert.deepEqual(states, ['error', 'open']);
    assert.equal(n, 4, 'both watches re-read after the stream came back');
    srv.streams[1].onopen();
    await flush();
    assert.equal(n, 4, 'an open without an earlier error re-reads nothing');
    store.close();
  });

  test('operations map onto the document API', async () => {
    const srv = fakeServer();
    srv.setAnswer((path) => {
      if (path.startsWith('doc?c=meta')) return { exists: false };
      if (path.startsWith('doc')) return { exists: true, doc: { name: 'Tea' } };
      if (path === 'counter') return { n: 7 };
      if (path === 'inc') return { v: 3.5 };
      return { ok: true };
    });
    const s = createServerStore({ api: srv.api, openEvents: srv.openEvents });
    assert.deepEqual(await s.get('products', 'a&b'), { name: 'Tea', id: 'a&b' });
    assert.equal(await s.get('meta', 'settings'), null);
    assert.equal(await s.nextCounter('fy2526'), 7);
    assert.equal(await s.inc('products', 'p1', 'stock', -1), 3.5);
    await s.query('products', { orderBy: ['name'], limit: 5 });
    assert.deepEqual(srv.calls.map((c) => c.path), ['doc?c=products&i=a%26b', 'doc?c=meta&i=settings', 'counter', 'inc', 'query']);
    assert.deepEqual(srv.calls[4].body, { c: 'products', where: [], orderBy: ['name'], limit: 5 });
  });
});
