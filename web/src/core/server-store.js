// The data adapter against the main computer: every operation is one call of
// the document API, and watches re-read when the event stream names their
// collection. Reads answer in the order they were asked, so a slow answer never
// overwrites a newer one on screen.

import { createBatcher, BATCH_MS } from './batcher.js';
import { queryAll } from './store-ops.js';

const enc = encodeURIComponent;

/**
 * @param {object} o
 * @param {(path: string, body?: any) => Promise<any>} o.api
 * @param {() => any} o.openEvents  opens the event stream (an EventSource or alike)
 * @param {(state: 'error'|'open') => void} [o.onStream]  'open' only after an error
 * @param {{setTimeout: typeof setTimeout, clearTimeout: typeof clearTimeout}} [o.timers]
 * @param {number} [o.reopenMs]  wait before reopening a stream the browser gave up on
 */
export function createServerStore({ api, openEvents, onStream = () => {}, timers = globalThis, reopenMs = 3000 }) {
  /** @type {Set<{c: string, read: () => Promise<any>, cb: Function, err?: Function, seq: number, stopped: boolean}>} */
  const watches = new Set();
  let es = null;
  let hadError = false;
  let reopenTimer = null;
  let closed = false;

  const refresh = (w) => {
    const my = ++w.seq;
    w.read().then(
      (v) => {
        if (!w.stopped && my === w.seq) w.cb(v);
      },
      (e) => {
        if (!w.stopped && my === w.seq && w.err) w.err(e);
      },
    );
  };

  const batcher = createBatcher(
    (cols) => {
      for (const w of watches) if (cols.has(w.c)) refresh(w);
    },
    BATCH_MS,
    timers,
  );

  const open = () => {
    if (closed) return;
    es = openEvents();
    es.onmessage = (ev) => {
      let m;
      try {
        m = JSON.parse(ev.data);
      } catch {
        return;
      }
      if (m && typeof m.c === 'string') batcher.add(m.c);
    };
    es.onopen = () => {
      if (!hadError) return;
      hadError = false;
      onStream('open');
      for (const w of watches) refresh(w);
    };
    es.onerror = () => {
      hadError = true;
      onStream('error');
      // The browser retries a dropped stream by itself; an answer it cannot use
      // (the program restarting answers nothing, then an error page) ends it for good.
      if (es.readyState === 2 && reopenTimer === null) {
        reopenTimer = timers.setTimeout(() => {
          reopenTimer = null;
          es.close();
          open();
        }, reopenMs);
      }
    };
  };

  const add = (w) => {
    watches.add(w);
    refresh(w);
    return () => {
      w.stopped = true;
      watches.delete(w);
    };
  };

  const store = {
    mode: 'server',
    pageSize: 5000,
    async get(c, i) {
      const r = await api(`doc?c=${enc(c)}&i=${enc(i)}`);
      return r && r.exists ? { ...r.doc, id: i } : null;
    },
    async put(c, i, d) {
      await api('put', { c, i, d });
    },
    async patch(c, i, d) {
      await api('patch', { c, i, d });
    },
    async remove(c, i) {
      await api('del', { c, i });
    },
    async query(c, q = {}) {
      return api('query', { c, where: q.where || [], orderBy: q.orderBy || [], limit: q.limit || 0 });
    },
    queryAll(c, opts) {
      return queryAll(store, c, opts);
    },
    watch(c, q, cb, err) {
      return add({ c, read: () => store.query(c, q), cb, err, seq: 0, stopped: false });
    },
    watchDoc(c, i, cb, err) {
      return add({ c, read: () => store.get(c, i), cb, err, seq: 0, stopped: false });
    },
    async nextCounter(k) {
      return (await api('counter', { k })).n;
    },
    async inc(c, i, f, n) {
      return (await api('inc', { c, i, f, n })).v;
    },
    /** Starts the event stream; watches work before it, they just don't hear changes. */
    start() {
      if (!es) open();
    },
    close() {
      closed = true;
      batcher.stop();
      if (reopenTimer !== null) timers.clearTimeout(reopenTimer);
      if (es) es.close();
    },
  };
  return store;
}
