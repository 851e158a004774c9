// Text size for the whole page: three steps, remembered by this browser.

import { pref, setPref } from './prefs.js';

export const ZOOMS = [1, 1.12, 1.25];

/** The stored size; anything unknown counts as 1. */
export function currentZoom() {
  const z = pref('zr.zoom', 1);
  return ZOOMS.includes(z) ? z : 1;
}

export function applyZoom() {
  document.documentElement.style.zoom = String(currentZoom());
}

/** @param {number} z */
export function setZoom(z) {
  setPref('zr.zoom', ZOOMS.includes(z) ? z : 1);
  applyZoom();
}
