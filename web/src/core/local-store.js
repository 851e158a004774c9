// The data adapter of the preview: each collection is one entry of the
// browser's local storage, "billing.v1." + collection, holding
// {identifier: document}. Queries run here with the server's rules.

import { runQuery, mergeInto, clone } from './query.js';
import { queryAll } from './store-ops.js';
import { num } from '../lib/money.js';

export const LOCAL_PREFIX = 'billing.v1.';

export class StoreError extends Error {
  constructor(status, code, message) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

/**
 * @param {{getItem(k: string): string|null, setItem(k: string, v: string): void}|null} storage
 * @param {{schedule?: (fn: () => void) => void}} [o]  how watch callbacks are deferred
 */
export function createLocalStore(storage, { schedule = (fn) => queueMicrotask(fn) } = {}) {
  /** Parsed collections, with the text they came from so a re-read is cheap. */
  const mem = new Map();
  const watches = new Set();
  let pending = null;

  const read = (c) => {
    const hit = mem.get(c);
    // A write that storage refused lives only here, and is newer than storage.
    if (hit && hit.raw === undefined) return hit.docs;
    let raw;
    try {
      raw = storage ? storage.getItem(LOCAL_PREFIX + c) : null;
    } catch {
      return hit ? hit.docs : {}; // blocked storage (a private window): keep working in memory
    }
    if (hit && hit.raw === raw) return hit.docs;
    let docs = {};
    if (raw != null) {
      try {
        const v = JSON.parse(raw);
        if (v && typeof v === 'object' && !Array.isArray(v)) docs = v;
      } catch {
        return hit ? hit.docs : {};
      }
    }
    mem.set(c, { raw, docs });
    return docs;
  };

  const write = (c, docs) => {
    let raw;
    try {
      raw = JSON.stringify(docs);
      storage.setItem(LOCAL_PREFIX + c, raw);
    } catch {
      raw = undefined; // full or blocked: the change lives in memory until the tab closes
    }
    mem.set(c, { raw, docs });
    changed(c);
  };

  const refresh = (w) => {
    if (w.stopped) return;
    let v;
    try {
      v = w.read();
    } catch (e) {
      if (w.err) w.err(e);
      return;
    }
    w.cb(v);
  };

  // Writes in one turn of the event loop (a bill touches many products) cost
  // each watch one re-read.
  const changed = (c) => {
    if (pending) {
      pending.add(c);
      return;
    }
    pending = new Set([c]);
    schedule(() => {
      const cols = pending;
      pending = null;
      for (const w of watches) if (cols.has(w.c)) refresh(w);
    });
  };

  const add = (w) => {
    watches.add(w);
    schedule(() => refresh(w));
    return () => {
      w.stopped = true;
      watches.delete(w);
    };
  };

  const getSync = (c, i) => {
    const d = read(c)[i];
    return d && typeof d === 'object' ? { ...clone(d), id: i } : null;
  };
  const querySync = (c, q) => runQuery(read(c), q);

  const store = {
    mode: 'local',
    pageSize: 1000,
    async get(c, i) {
      return getSync(c, i);
    },
    async put(c, i, d) {
      const docs = { ...read(c) };
      const copy = clone(d);
      delete copy.id;
      docs[i] = copy;
      write(c, docs);
    },
    async patch(c, i, d) {
      const docs = { ...read(c) };
      if (!docs[i]) throw new StoreError(404, 'missing', 'Record not found');
      const next = mergeInto(clone(docs[i]), d);
      delete next.id;
      docs[i] = next;
      write(c, docs);
    },
    async remove(c, i) {
      const docs = { ...read(c) };
      delete docs[i];
      write(c, docs);
    },
    async query(c, q = {}) {
      return querySync(c, q);
    },
    queryAll(c, opts) {
      return queryAll(store, c, opts);
    },
    watch(c, q, cb, err) {
      return add({ c, read: () => querySync(c, q), cb, err, stopped: false });
    },
    watchDoc(c, i, cb, err) {
      return add({ c, read: () => getSync(c, i), cb, err, stopped: false });
    },
    async nextCounter(k) {
      const docs = { ...read('counters') };
      const n = Math.trunc(num(docs[k]?.n)) + 1;
      docs[k] = { n };
      write('counters', docs);
      return n;
    },
    start() {},
    close() {
      watches.clear();
    },
  };
  return store;
}
