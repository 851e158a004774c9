// Telling a keyboard-wedge scanner from a person typing. A scanner "types"
// its code in a burst a few milliseconds per key and ends with Enter or Tab;
// nobody types four keys at under 40 ms each by hand. This is the timing
// alone: the page's listener (core/scanner.js) feeds it keys and acts on what
// it answers.

/** Timing limits in milliseconds, and the shortest code taken for a scan. */
export const WEDGE = Object.freeze({ restartMs: 80, avgMs: 40, lastMs: 120, minLen: 4 });

/**
 * @typedef {object} WedgeKey
 * @property {string} key          KeyboardEvent.key
 * @property {number} t            time of the key in ms
 * @property {boolean} [mod]       Ctrl, Alt or Meta held
 * @property {boolean} [composing] inside text composition (an input method)
 * @property {boolean} [blocked]   sign-in screen or a password field: never a scan
 */

/**
 * What a key means for the burst being collected:
 * - 'start': the first key of a burst (the caller notes the focused field and its value),
 * - 'add': another key of the burst,
 * - 'scan': the burst was a scan; `code` is its trimmed text,
 * - 'reset': the burst was dropped,
 * - 'none': the key is ignored (Shift, CapsLock).
 * @typedef {{kind: 'start'|'add'|'reset'|'none'} | {kind: 'scan', code: string}} WedgeStep
 */

export function createWedge() {
  /** @type {{chars: string[], times: number[]}} */
  const st = { chars: [], times: [] };
  const reset = () => {
    st.chars = [];
    st.times = [];
    return /** @type {WedgeStep} */ ({ kind: 'reset' });
  };
  return {
    /** @param {WedgeKey} k @returns {WedgeStep} */
    key(k) {
      if (k.mod || k.composing || k.blocked) return reset();
      if (k.key === 'Shift' || k.key === 'CapsLock') return { kind: 'none' };
      if (k.key.length === 1) {
        const last = st.times[st.times.length - 1];
        if (last !== undefined && k.t - last > WEDGE.restartMs) reset();
        const kind = st.chars.length ? 'add' : 'start';
        st.chars.push(k.key);
        st.times.push(k.t);
        return { kind };
      }
      if ((k.key === 'Enter' || k.key === 'Tab') && st.chars.length >= WEDGE.minLen) {
        const n = st.times.length;
        const avg = (st.times[n - 1] - st.times[0]) / (n - 1);
        const fresh = k.t - st.times[n - 1] < WEDGE.lastMs;
        const code = st.chars.join('').trim();
        reset();
        if (avg < WEDGE.avgMs && fresh && code) return { kind: 'scan', code };
        return { kind: 'reset' };
      }
      return reset();
    },
    /** Characters collected so far (for tests and the listener's restore). */
    get length() {
      return st.chars.length;
    },
  };
}
