// The owner's alerts raised from the page (a large discount, a sale below
// cost, a cancelled bill…). They exist only while the team feature is on, and
// storing one never gets in the way of the work that raised it.

import { S } from './state.js';
import { feat, meStamp } from './access.js';
import { uid } from '../lib/ids.js';

/** "al" + the time in base 36 + the last four characters of a uid. */
export const newAlertId = (now = Date.now()) => `al${now.toString(36)}${uid(now).slice(-4)}`;

/**
 * @param {string} type  "discount", "belowcost", "cancel", "stock", "price", "return"…
 * @param {string} text  one line for the owner
 * @param {string} [ref] the document number, or ""
 * @returns {Promise<void>}
 */
export async function raiseAlert(type, text, ref = '') {
  if (!feat('team') || !S.store) return;
  const at = Date.now();
  try {
    await S.store.put('alerts', newAlertId(at), { at, type, text, ref: String(ref ?? ''), by: meStamp(), seen: false });
  } catch {
    // an alert that could not be stored is only a missed notice
  }
}
