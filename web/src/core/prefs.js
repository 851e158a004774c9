// This browser's own settings in local storage, JSON-encoded under "zr." keys.
// A browser that refuses storage (a private window) still works for this visit.

import { newDeviceId } from '../lib/ids.js';

const mem = new Map();

/** @param {string} key @param {any} [fallback] */
export function pref(key, fallback = null) {
  try {
    const raw = localStorage.getItem(key);
    if (raw != null) return JSON.parse(raw);
  } catch {
    if (mem.has(key)) return mem.get(key);
  }
  return mem.has(key) ? mem.get(key) : fallback;
}

/** @param {string} key @param {any} value  undefined removes the key */
export function setPref(key, value) {
  if (value === undefined) mem.delete(key);
  else mem.set(key, value);
  try {
    if (value === undefined) localStorage.removeItem(key);
    else localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // kept in memory above
  }
}

/** This browser's device identifier, made once. */
export function deviceId() {
  let d = pref('zr.device', '');
  if (typeof d !== 'string' || !d) {
    d = newDeviceId();
    setPref('zr.device', d);
  }
  return d;
}
