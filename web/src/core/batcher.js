// Gathers change messages for a short while so a burst of writes (a bill
// touches the invoice, several products and a customer) costs each watch one
// re-read instead of one per message.

export const BATCH_MS = 120;

/**
 * @param {(keys: Set<string>) => void} flush  called once per batch with the keys gathered
 * @param {number} [delay]  ms after the first pending key
 * @param {{setTimeout: typeof setTimeout, clearTimeout: typeof clearTimeout}} [timers]
 */
export function createBatcher(flush, delay = BATCH_MS, timers = globalThis) {
  let pending = new Set();
  let timer = null;
  const fire = () => {
    timer = null;
    const keys = pending;
    pending = new Set();
    flush(keys);
  };
  return {
    /** @param {string} key */
    add(key) {
      pending.add(key);
      if (timer === null) timer = timers.setTimeout(fire, delay);
    },
    stop() {
      if (timer !== null) timers.clearTimeout(timer);
      timer = null;
      pending = new Set();
    },
  };
}
